#pragma once

#include <string>
#include <vector>

struct State;

// The words of a command line, split at blanks and control characters.
std::vector<std::string> SplitParams(int argc, char** argv);
// The words of one argument, appended to words.
void AppendWords(const char* arg, std::vector<std::string>& words);

// The switches "/?", "/START" or "/Start", "/Debug" and "/P" room.
void CheckParams(State& s, const std::vector<std::string>& params);

// The help box, then its tune, then the end of the run.
void ShowUsage(State& s);
