/*
 * Writes room files to an in-memory disk, splits them back into lines, and starts the program's
 * own code on a state over that disk. Room and Lines use the disk directly; Starter and Run go
 * through the state.
 */
#include "test_world.h"

#include "shell/driver.h"
#include "shell/starter_world.h"
#include "world/room.h"

void TestWorld::Room(const std::string& name, std::vector<std::string> lines) {
  // Lines past the twelfth are dropped.
  lines.resize(12);
  std::string text;
  for (auto& l : lines) text += l + "\r\n";
  disk.files[name] = text;
}

std::vector<std::string> TestWorld::Lines(const std::string& name) const {
  std::vector<std::string> lines;
  const std::string& text = disk.files.at(name);
  std::size_t at = 0;
  while (at < text.size()) {
    auto end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    // After a last piece without CR LF, end is the text's size, so this lands beyond it and stops
    // the loop.
    at = end + 2;
  }
  return lines;
}

void TestWorld::Starter() {
  MakeDummy(s);
}

int TestWorld::Run(std::vector<std::string> params) {
  return RunVorlan(s, run, params);
}

void Enter(State& s, const std::string& room) {
  s.world.Position = room;
  s.world.Oldposition = room;
  GetRoom(s.io, s.world, room);
}

std::vector<std::string> TranscriptLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  if (at < text.size()) lines.push_back(text.substr(at));
  return lines;
}
