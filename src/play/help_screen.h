// The command help screen, and the frame it shares with the help box.
#pragma once

#include <string>
#include <string_view>

struct State;

void SeeCOMMAND(State& s);

// A frame 59 characters wide in the double-line box characters of code
// page 437, with 57 characters of text between the verticals.
std::string FrameTop();
std::string FrameBottom();
std::string FrameLine(std::string_view text);

// Lines 2 and 3 of both help screens.
extern const char* const kCreditLine;
extern const char* const kContactLine;
