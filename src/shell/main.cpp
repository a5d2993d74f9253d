#include <string>
#include <vector>

#include "console/posix_disk.h"
#include "console/terminal.h"
#include "play/state.h"
#include "shell/command_line.h"
#include "shell/driver.h"
#include "shell/settings.h"

int main(int argc, char** argv) {
  Terminal terminal;
  PosixDisk disk(".");
  State state(terminal, disk);
  Settings run;
  int code = RunVorlan(state, run, SplitParams(argc, argv));
  terminal.Flush();
  RestoreTerminal();
  return code;
}
