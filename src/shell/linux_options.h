// What a Linux user expects of a terminal program beyond the switches of
// the command line: --help, -h and --version, which touch no file.
#pragma once

#include <optional>
#include <string>
#include <vector>

class Console;

// The exit code when one of these options was given (its text written),
// else nothing: the run goes on.
std::optional<int> LinuxOptions(const std::vector<std::string>& params, Console& con);
