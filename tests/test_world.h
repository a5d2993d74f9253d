// Helpers for tests: a state over an in-memory folder and a fake console.
#pragma once

#include <string>
#include <vector>

#include "console/fake_console.h"
#include "console/mem_disk.h"
#include "play/state.h"
#include "shell/settings.h"

struct TestWorld {
  FakeConsole con;
  MemDisk disk;
  State s{con, disk};
  Settings run;

  // A room file of the given lines (missing lines are empty), CR LF ended.
  void Room(const std::string& name, std::vector<std::string> lines);
  // Twelve record lines of a file, split at CR LF.
  std::vector<std::string> Lines(const std::string& name) const;
  // The starter world, as a first run writes it, with the counter set.
  void Starter();
  // A whole run with the given command line; the exit code.
  int Run(std::vector<std::string> params = {});
};

// A transcript split at its line ends; a last piece without one is kept.
std::vector<std::string> TranscriptLines(const std::string& text);

// Loads a room into the record as the play loop would.
void Enter(State& s, const std::string& room);
