#include <string>
#include <vector>

#include "console/posix_disk.h"
#include "console/terminal.h"
#include "play/state.h"
#include "shell/command_line.h"
#include "shell/driver.h"
#include "shell/linux_options.h"
#include "shell/settings.h"

int main(int argc, char** argv) {
  Terminal terminal;
  PosixDisk disk(".");
  State state(terminal, disk);
  Settings run;
  std::vector<std::string> params = SplitParams(argc, argv);
  int code = 0;
  if (auto done = LinuxOptions(params, terminal))
    code = *done;
  else
    code = RunVorlan(state, run, params);
  // A read that failed ended the input; the run has saved as at its end.
  if (const auto& failed = terminal.InputFailure(); failed && code == 0) {
    terminal.ReportError(failed->error);
    code = failed->code;
  }
  terminal.Flush();
  RestoreTerminal();
  return code;
}
