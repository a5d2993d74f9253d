// The cost of one turn of the play loop (load the room, show it, read and
// run one command) in worlds of 10 to 100,000 room files, over a real
// folder. A turn must cost about the same whatever the size of the world.
//
//   vorlan_bench [--benchmark_filter=Turn/case/...]  (Google Benchmark flags)
//
// Turn/case, Turn/exact and Turn/missing walk through exits that name files
// in another letter case, as written, and rooms without a file. IndexScan
// is the one listing of the folder that the name index costs a run, and
// RoomWrite one room file written by the program.
//
// Worlds are built once per size under $TMPDIR (else /tmp) and removed at
// the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/posix/posix_disk.h"
#include "play/play_loop.h"
#include "play/state.h"
#include "world/names.h"

namespace {

// Room i of a world of n rooms: "Rm" and six digits.
std::string RoomName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "Rm%06d", i);
  return name;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Each room's exits: north names the next room in another letter case than
// its file, south names it exactly, east names a room that does not exist.
std::string RoomText(int i, int rooms) {
  std::string next = RoomName((i + 1) % rooms);
  const std::string lines[12] = {
      "Room " + std::to_string(i),
      "You are in a long hall with a stone floor worn smooth by many feet.",
      "Tapestries hang on the walls, their colours faded to grey and brown.",
      "A draught comes from somewhere ahead, and a door stands to the north,",
      "another to the south, and an arch opens to the east.",
      Lower(next),
      next,
      "gone" + std::to_string(i),
      "",
      "",
      "",
      "a lamp, a rope"};
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class Worlds {
 public:
  Worlds() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorlan-bench-XXXXXX";
    if (::mkdtemp(pattern.data())) root_ = pattern;
  }
  ~Worlds() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  Worlds(const Worlds&) = delete;
  Worlds& operator=(const Worlds&) = delete;

  // The folder of a world of that many rooms; empty when it cannot be made.
  std::string Get(int rooms) {
    auto it = made_.find(rooms);
    if (it != made_.end()) return it->second;
    if (root_.empty()) return "";
    std::string dir = root_ + "/" + std::to_string(rooms);
    if (::mkdir(dir.c_str(), 0755) != 0) return "";
    for (int i = 0; i < rooms; ++i) {
      std::string path = dir + "/" + RoomName(i);
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0) return "";
      std::string text = RoomText(i, rooms);
      bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      ::close(fd);
      if (!ok) return "";
    }
    // On disk, so that no writeback runs while turns are timed, and the
    // folder's time settled, as in a world nobody is editing.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      ::syncfs(fd);
      ::close(fd);
    }
    ::usleep(20000);
    return made_[rooms] = dir;
  }

 private:
  std::string root_;
  std::map<int, std::string> made_;
};

// A console that types the same command at every prompt while the
// benchmark wants more turns, then Q. What is shown is kept as a screen
// that each clearing empties.
class ScriptedConsole : public Console {
 public:
  ScriptedConsole(benchmark::State& state, std::string command)
      : state_(state), command_(std::move(command)) {}

  void Clear() override {
    benchmark::DoNotOptimize(screen_.data());
    screen_.clear();
  }
  void GotoXY(int, int) override {}
  void Write(std::string_view text) override { screen_.append(text); }
  void NewLine() override { screen_ += '\n'; }
  std::string ReadLine() override {
    if (!done_ && state_.KeepRunning()) return command_;
    done_ = true;
    return "q";
  }
  char ReadKey() override { return '\r'; }
  void Tone(unsigned, unsigned) override {}
  void Sleep(unsigned) override {}
  DateTime Now() override { return {}; }
  void ReportError(std::string_view) override {}

 private:
  benchmark::State& state_;
  std::string command_;
  std::string screen_;
  bool done_ = false;
};

void Turn(benchmark::State& state, Worlds& worlds, int rooms, const std::string& command) {
  std::string dir = worlds.Get(rooms);
  if (dir.empty()) {
    state.SkipWithError("cannot build the world");
    return;
  }
  ScriptedConsole con(state, command);
  PosixDisk disk(dir);
  State s(con, disk);
  s.world.Position = RoomName(0);
  s.world.Oldposition = s.world.Position;
  // The index is built by the first lookup that needs it, once a run.
  s.world.names.Find(disk, "warm-up");
  PlayLoop(s);
  state.SetItemsProcessed(state.iterations());
}

// The one scan of the folder that the index costs when it is built.
void Scan(benchmark::State& state, Worlds& worlds, int rooms) {
  std::string dir = worlds.Get(rooms);
  if (dir.empty()) {
    state.SkipWithError("cannot build the world");
    return;
  }
  PosixDisk disk(dir);
  for (auto _ : state) {
    NameIndex names;
    benchmark::DoNotOptimize(names.Find(disk, "rm000001"));
  }
}

// One room written by the program, as an editor command writes it.
void Write(benchmark::State& state, Worlds& worlds, int rooms) {
  std::string dir = worlds.Get(rooms);
  if (dir.empty()) {
    state.SkipWithError("cannot build the world");
    return;
  }
  PosixDisk disk(dir);
  NameIndex names;
  const std::string text = RoomText(0, rooms);
  for (auto _ : state) {
    if (ReplaceWorldFile(disk, names, "scratch", text) != 0) {
      state.SkipWithError("cannot write");
      break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Worlds worlds;
  const int sizes[] = {10, 1000, 10000, 100000};
  // case: exits name files in another letter case; exact: as written;
  // missing: exits name rooms that have no file.
  const std::pair<const char*, const char*> walks[] = {
      {"case", "n"}, {"exact", "s"}, {"missing", "e"}};
  for (auto [walk, command] : walks) {
    for (int rooms : sizes) {
      std::string name = std::string("Turn/") + walk + "/" + std::to_string(rooms);
      std::string cmd = command;
      benchmark::RegisterBenchmark(name.c_str(), [&worlds, rooms, cmd](benchmark::State& st) {
        Turn(st, worlds, rooms, cmd);
      })->Unit(benchmark::kMicrosecond);
    }
  }
  for (int rooms : sizes) {
    std::string name = "IndexScan/" + std::to_string(rooms);
    benchmark::RegisterBenchmark(name.c_str(), [&worlds, rooms](benchmark::State& st) {
      Scan(st, worlds, rooms);
    })->Unit(benchmark::kMillisecond);
  }
  // Each write waits for the disk, so a fixed count keeps the run short.
  for (int rooms : sizes) {
    std::string name = "RoomWrite/" + std::to_string(rooms);
    benchmark::RegisterBenchmark(
        name.c_str(), [&worlds, rooms](benchmark::State& st) { Write(st, worlds, rooms); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
