#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "console/posix/folder.h"
#include "console/posix/posix_disk.h"
#include "console/posix/std_streams.h"
#include "console/posix/terminal.h"
#include "console/run_end.h"
#include "console/text.h"
#include "play/state.h"
#include "shell/driver.h"
#include "shell/linux_options.h"
#include "shell/settings.h"
#include "shell/title_line.h"

namespace {
constexpr int kHeapOverflow = 203;

int PlayIn(Terminal& terminal, const CommandLine& line, std::optional<DateTime> now) {
  for (const std::string& folder : line.folders) {
    std::string reason = EnterFolder(folder);
    if (!reason.empty()) {
      std::string message = "vorlan: cannot use folder ";
      message += VisibleEscapes(folder);
      message += ": ";
      message += reason;
      return UsageError(message, terminal);
    }
  }
  PosixDisk disk(".");
  State state(terminal, disk);
  state.settings.FixedNow = now;
  try {
    terminal.OpenSoundFile();
    return RunVorlan(state, line.params);
  } catch (const std::bad_alloc&) {
    // Out of memory: the run ends as at any other run-time error, nothing
    // saved, the terminal as it was. The unwinding has given the memory back.
    terminal.ReportError(RunEnd::Runtime(kHeapOverflow, std::string(state.io.procedure)).error);
    return kHeapOverflow;
  }
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardStreams();
  Terminal terminal;
  int code = 0;
  try {
    CommandLine line = ReadCommandLine(argc, argv);
    // The clock is fixed before anything is read, so that a bad value
    // stops the run before it touches the world.
    const char* now = std::getenv("VORLAN_NOW");
    std::optional<DateTime> fixed_now = now ? ParseNow(now) : std::nullopt;
    if (auto done = LinuxOptions(line, terminal))
      code = *done;
    else if (now && !fixed_now)
      code = UsageError(std::string("vorlan: VORLAN_NOW is \"") + VisibleEscapes(now) +
                            "\", not a date and time such as \"2026-12-24 09:30:00\"",
                        terminal);
    else
      code = PlayIn(terminal, line, fixed_now);
  } catch (const std::bad_alloc&) {
    terminal.ReportError(RunEnd::Runtime(kHeapOverflow, "main").error);
    code = kHeapOverflow;
  }
  // A read that failed ended the input; the run has saved as at its end.
  if (const auto& failed = terminal.InputFailure(); failed && code == 0) {
    terminal.ReportError(failed->error);
    code = failed->code;
  }
  terminal.Flush();
  RestoreTerminal();
  return code;
}
