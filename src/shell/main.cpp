#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/folder.h"
#include "console/posix_disk.h"
#include "console/terminal.h"
#include "play/state.h"
#include "shell/driver.h"
#include "shell/linux_options.h"
#include "shell/settings.h"
#include "shell/title_line.h"

namespace {

int PlayIn(Terminal& terminal, const CommandLine& line, std::optional<DateTime> now) {
  for (const std::string& folder : line.folders) {
    std::string reason = EnterFolder(folder);
    if (!reason.empty())
      return UsageError("vorlan: cannot use folder " + folder + ": " + reason, terminal);
  }
  PosixDisk disk(".");
  State state(terminal, disk);
  Settings run;
  run.FixedNow = now;
  return RunVorlan(state, run, line.params);
}

}  // namespace

int main(int argc, char** argv) {
  Terminal terminal;
  CommandLine line = ReadCommandLine(argc, argv);
  int code = 0;
  // The clock is fixed before anything is read, so that a bad value
  // stops the run before it touches the world.
  const char* now = std::getenv("VORLAN_NOW");
  std::optional<DateTime> fixed_now = now ? ParseNow(now) : std::nullopt;
  if (auto done = LinuxOptions(line, terminal))
    code = *done;
  else if (now && !fixed_now)
    code = UsageError(std::string("vorlan: VORLAN_NOW is \"") + now +
                          "\", not a date and time such as \"2026-12-24 09:30:00\"",
                      terminal);
  else
    code = PlayIn(terminal, line, fixed_now);
  terminal.Flush();
  RestoreTerminal();
  return code;
}
