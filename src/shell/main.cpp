#include <string>
#include <vector>

#include "console/folder.h"
#include "console/posix_disk.h"
#include "console/terminal.h"
#include "play/state.h"
#include "shell/driver.h"
#include "shell/linux_options.h"
#include "shell/settings.h"

namespace {

int PlayIn(Terminal& terminal, const CommandLine& line) {
  for (const std::string& folder : line.folders) {
    std::string reason = EnterFolder(folder);
    if (!reason.empty())
      return UsageError("vorlan: cannot use folder " + folder + ": " + reason, terminal);
  }
  PosixDisk disk(".");
  State state(terminal, disk);
  return RunVorlan(state, line.params);
}

}  // namespace

int main(int argc, char** argv) {
  Terminal terminal;
  CommandLine line = ReadCommandLine(argc, argv);
  int code = 0;
  if (auto done = LinuxOptions(line, terminal))
    code = *done;
  else
    code = PlayIn(terminal, line);
  terminal.Flush();
  RestoreTerminal();
  return code;
}
