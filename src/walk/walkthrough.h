// A walkthrough file: the lines a player types, each followed by checks of
// what it produced. One item a line:
//   > TEXT     typed (a command, an answer, or a key: its first character;
//              a bare ">" is Enter)
//   TEXT       the input's output contains TEXT
//   !TEXT      ... does not contain TEXT
//   @NAME      the player now stands in room NAME (letter case ignored)
//   =N         the run has ended with exit code N
//   # ...      a comment; blank lines are ignored
//   start NAME as the first item: the run starts in room NAME
// Checks before the first input check the screens shown before it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct WalkCheck {
  enum class Kind { kContains, kLacks, kRoom, kExitCode };
  Kind kind = Kind::kContains;
  std::string text;     // code page 437: the text, or the room's name
  int code = 0;         // for kExitCode
  int line = 0;         // in the file, from 1
  std::string written;  // the line as the file has it
};

struct WalkStep {
  int line = 0;         // of the ">" line; 0 for what shows before the first input
  std::string input;    // code page 437, as typed
  std::string written;  // the input as the file has it
  std::vector<WalkCheck> checks;
};

struct Walkthrough {
  std::optional<std::string> start;  // code page 437
  int start_line = 0;
  // steps[0] is the start, before anything is typed; one step per input
  // after it.
  std::vector<WalkStep> steps;
};

struct WalkProblem {
  int line = 0;
  std::string reason;
};

// Reads a walkthrough's text; what is wrong with it, at its first fault.
std::optional<WalkProblem> ParseWalkthrough(std::string_view text, Walkthrough& out);
