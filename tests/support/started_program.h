// The built program started in the background, for tests that talk to it
// while it runs: what it shows read as it comes, signals sent at chosen
// moments, its descriptors and state looked at from outside.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace started_program {

struct Started {
  pid_t pid = -1;
  int in = -1;   // writes to the program's standard input, when it is our pipe
  int out = -1;  // reads what it shows
  std::string shown;
};

struct Options {
  std::string binary = VORLAN_BINARY;
  int stdin_fd = -1;  // else a pipe of ours
  std::vector<int> ignored;
  std::vector<std::pair<std::string, std::string>> env;
};

// Starts the program in dir with VORLAN_WAIT_SCALE=0 and VORLAN_SOUND=off;
// its standard error goes to /dev/null. pid is -1 when it could not start.
Started Start(const std::filesystem::path& dir, const Options& o);

// Reads what the program shows until the text has appeared that many times
// (false when it ends first, or after a long while that only a hang takes).
bool ShownTimes(Started& s, const std::string& text, int times);
bool ShownUntil(Started& s, const std::string& text);

void Send(Started& s, const std::string& text);

// Closes its input, reads the rest of what it shows, and gives the exit code
// (128 + n for a death by signal n).
int Finish(Started& s);

// True once the process holds a descriptor on a file of the folder: a save
// is under way (the program keeps none open between turns).
bool HoldsAFileIn(pid_t pid, const std::filesystem::path& dir);

// Blocked in a wait (a read or a poll) or already ended.
bool AsleepOrGone(pid_t pid);

// True once pred is; false after a long while that only a hang takes.
template <typename Pred>
bool Eventually(Pred pred) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    ::usleep(2000);
  }
  return true;
}

}  // namespace started_program
