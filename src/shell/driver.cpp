#include "shell/driver.h"

#include "console/run_end.h"
#include "console/signals.h"
#include "play/play_loop.h"
#include "play/state.h"
#include "shell/command_line.h"
#include "shell/log.h"
#include "shell/settings.h"
#include "world/items.h"

namespace {

int MainSequence(State& s, const std::vector<std::string>& params) {
  s.io.Debug = false;
  Initialize(s);
  CheckParams(s, params);
  CheckallFiles(s);
  GetConfig(s);
  GetItems(s.io, s.world);
  PlayLoop(s);
  PutConfig(s);
  int log_error = MakeLogFile(s);
  int items_error = PutItems(s.io, s.world);
  // A signal that came during the saves let them finish; the caller still
  // learns that the run was signalled, as after one that ended the play.
  CheckSignals();
  if (s.play.EndSignal) throw RunEnd::Signalled(s.play.EndSignal);
  return log_error ? log_error : items_error;
}

}  // namespace

int RunVorlan(State& s, const std::vector<std::string>& params) {
  try {
    int code = 0;
    try {
      code = MainSequence(s, params);
    } catch (const RunEnd& end) {
      if (!end.via_usage) throw;
    }
    ShowUsage(s);
    return code;
  } catch (const RunEnd& end) {
    if (!end.error.empty()) s.io.con.ReportError(end.error);
    return end.code;
  } catch (const EndOfInput&) {
    return 0;
  }
}
