#include <new>
#include <string>
#include <vector>

#include "console/posix_disk.h"
#include "console/run_end.h"
#include "console/std_streams.h"
#include "console/terminal.h"
#include "play/state.h"
#include "shell/command_line.h"
#include "shell/driver.h"
#include "shell/linux_options.h"
#include "shell/settings.h"

namespace {
constexpr int kHeapOverflow = 203;
}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardStreams();
  Terminal terminal;
  PosixDisk disk(".");
  State state(terminal, disk);
  Settings run;
  int code = 0;
  try {
    std::vector<std::string> params = SplitParams(argc, argv);
    if (auto done = LinuxOptions(params, terminal)) {
      code = *done;
    } else {
      terminal.OpenSoundFile();
      code = RunVorlan(state, run, params);
    }
  } catch (const std::bad_alloc&) {
    // Out of memory: the run ends as at any other run-time error, nothing
    // saved, the terminal as it was. The unwinding has given the memory back.
    code = kHeapOverflow;
    terminal.ReportError(RunEnd::Runtime(kHeapOverflow, std::string(state.io.procedure)).error);
  }
  terminal.Flush();
  RestoreTerminal();
  return code;
}
