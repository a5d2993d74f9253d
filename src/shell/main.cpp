#include <cstdlib>
#include <string>
#include <vector>

#include "console/posix_disk.h"
#include "console/terminal.h"
#include "play/state.h"
#include "shell/command_line.h"
#include "shell/driver.h"
#include "shell/linux_options.h"
#include "shell/settings.h"
#include "shell/title_line.h"

int main(int argc, char** argv) {
  Terminal terminal;
  PosixDisk disk(".");
  State state(terminal, disk);
  Settings run;
  std::vector<std::string> params = SplitParams(argc, argv);
  int code = 0;
  const char* now = std::getenv("VORLAN_NOW");
  if (now) run.FixedNow = ParseNow(now);
  if (auto done = LinuxOptions(params, terminal)) {
    code = *done;
  } else if (now && !run.FixedNow) {
    terminal.ReportError(std::string("vorlan: VORLAN_NOW is \"") + now +
                         "\", not a date and time such as \"2026-12-24 09:30:00\"");
    code = 2;
  } else {
    code = RunVorlan(state, run, params);
  }
  terminal.Flush();
  RestoreTerminal();
  return code;
}
