#include <new>
#include <string>
#include <vector>

#include "console/folder.h"
#include "console/posix_disk.h"
#include "console/run_end.h"
#include "console/std_streams.h"
#include "console/terminal.h"
#include "play/state.h"
#include "shell/driver.h"
#include "shell/linux_options.h"
#include "shell/settings.h"

namespace {
constexpr int kHeapOverflow = 203;

int PlayIn(Terminal& terminal, const CommandLine& line) {
  for (const std::string& folder : line.folders) {
    std::string reason = EnterFolder(folder);
    if (!reason.empty()) {
      std::string message = "vorlan: cannot use folder ";
      message += folder;
      message += ": ";
      message += reason;
      return UsageError(message, terminal);
    }
  }
  PosixDisk disk(".");
  State state(terminal, disk);
  Settings run;
  try {
    terminal.OpenSoundFile();
    return RunVorlan(state, run, line.params);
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
    if (auto done = LinuxOptions(line, terminal))
      code = *done;
    else
      code = PlayIn(terminal, line);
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
