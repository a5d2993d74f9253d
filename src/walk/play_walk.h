// One walkthrough played over its own copy of a world held in memory, with
// the fixed clock, no waits and no sound, in this process.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/memory_disk.h"
#include "walk/walkthrough.h"

// The clock of every walkthrough, as the title line and the log show it.
inline constexpr const char* kWalkClock = "2026-12-24 09:30:00";

struct WalkFailure {
  int step = 0;       // in Walkthrough::steps
  int line = 0;       // of the input, or of "start"
  std::string input;  // the input as written; empty for the start
  std::string check;  // the failed check as written, empty when no check failed
  int check_line = 0;
  std::string why;
  std::vector<std::string> screen;  // the 25 rows at that moment, UTF-8
};

struct WalkRun {
  bool ended = false;  // by itself, not for want of input
  int exit_code = 0;
  std::optional<WalkFailure> failure;
  // With WalkOptions::transcript: the start's screens, then for each input
  // its line "> INPUT" and the text it produced, in UTF-8; and the line
  // (from 0) of each step's "> " line (0 for the start).
  std::string transcript;
  std::vector<std::size_t> step_lines;
  std::vector<std::string> screen;  // at WalkOptions::screen_at_step
};

struct WalkOptions {
  bool transcript = false;
  // The screen as the step ended (at the next read, or the run's end).
  int screen_at_step = -1;
};

WalkRun PlayWalk(const MemoryDisk& world, const Walkthrough& walk, const WalkOptions& options);

// A walkthrough's verdict: its checks, then, with an expected transcript,
// the whole transcript compared with it.
struct WalkVerdict {
  WalkRun run;  // with its transcript
  bool passed = false;
  // The first line (from 0) where the transcript and the expected one
  // differ, the step it falls in and the screen as that step ended.
  std::optional<std::size_t> differs_at;
  int differs_step = 0;
  std::vector<std::string> screen;
};

WalkVerdict JudgeWalk(const MemoryDisk& world, const Walkthrough& walk,
                      const std::optional<std::string>& expected);

// A text's lines, without their line ends.
std::vector<std::string_view> TextLines(std::string_view text);
