// What the tests share: room files as text, temporary folders, runs of a
// built program, and a state over an in-memory folder and a fake console.
// Nothing here is part of the program.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "play/state.h"
#include "support/fake_console.h"
#include "support/mem_disk.h"

// ---- Room files and other files ----

// A room file of the given lines (missing lines are empty), CR LF ended.
std::string RoomText(std::vector<std::string> lines);
// Input lines, each ended by LF.
std::string Script(const std::vector<std::string>& lines);
// A transcript split at its line ends; a last piece without one is kept.
std::vector<std::string> TranscriptLines(const std::string& text);

std::string Slurp(const std::filesystem::path& p);
void Spit(const std::filesystem::path& p, const std::string& data);

// ---- Temporary folders ----

// A new, empty folder of its own under base, removed with all it holds when
// the value goes. Throws when it cannot be made.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag = "test",
                      const std::filesystem::path& base = std::filesystem::temp_directory_path());
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::filesystem::path operator/(const std::string& name) const { return path / name; }
  void Write(const std::string& name, const std::string& data) const { Spit(path / name, data); }

  const std::filesystem::path path;
};

// ---- Runs of a built program ----

struct ProgramRun {
  std::string binary;
  std::vector<std::string> args;
  std::filesystem::path dir;  // the current directory of the run
  std::string input;          // all of standard input
  int input_fd = -1;          // else standard input reads this descriptor
  // Set for the run on top of VORLAN_WAIT_SCALE=0 and VORLAN_SOUND=off.
  std::vector<std::pair<std::string, std::string>> env;
  rlim_t file_limit = 0;  // RLIMIT_FSIZE in bytes, 0 for none
  // Standard output is a pipe whose reader is gone before the first write.
  bool output_closed = false;
};

struct ProgramResult {
  int code = -1;  // the exit code, 128 + the signal for a run a signal ended
  std::string out, err;
};

// Starts the program directly (no shell), waits for it and returns what it
// wrote. Standard output is a pipe, which RLIMIT_FSIZE does not reach.
ProgramResult RunProgram(const ProgramRun& run);

// ---- A state over an in-memory folder ----

struct TestWorld {
  FakeConsole con;
  MemDisk disk;
  State s{con, disk};

  // A room file of the given lines (missing lines are empty), CR LF ended.
  void Room(const std::string& name, std::vector<std::string> lines);
  // Twelve record lines of a file, split at CR LF.
  std::vector<std::string> Lines(const std::string& name) const;
  // The starter world, as a first run writes it, with the counter set.
  void Starter();
  // A whole run with the given command line; the exit code.
  int Run(const std::vector<std::string>& params = {});
};

// Loads a room into the record as the play loop would.
void Enter(State& s, const std::string& room);

// One command typed at the play prompt in a room, then the answers that
// follow it; the parser runs it as the play loop would. The transcript and
// the counts of keys and lines read start afresh.
void Command(TestWorld& t, const std::string& room, std::vector<std::string> typed);
