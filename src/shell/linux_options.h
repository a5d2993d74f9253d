// What a Linux user expects of a terminal program beyond the switches of
// the command line: --help, -h and --version, which touch no file; -C DIR;
// and a refusal of any other word that begins with "-".
#pragma once

#include <optional>
#include <string>
#include <vector>

class Console;

struct CommandLine {
  enum class Action { kPlay, kHelp, kVersion, kUsageError };
  Action action = Action::kPlay;
  std::vector<std::string> params;   // the words the "/" switches are read from
  std::vector<std::string> folders;  // each -C DIR in order, each relative to the one before
  std::string error;                 // with kUsageError: what was wrong, one line
};

// Reads argv once. A "--" word ends the options: every word after it is a
// parameter, even one that begins with "-".
CommandLine ReadCommandLine(int argc, char** argv);

// The exit code when the run ends here (its text written: help and version
// on standard output, a usage error on standard error), else nothing.
std::optional<int> LinuxOptions(const CommandLine& line, Console& con);

// A usage error of the command line: the message, the usage line, code 2.
int UsageError(const std::string& message, Console& con);
