// A room file of any bytes: the record holds its first twelve lines by the
// reading rules, and a record written back reads back the same.
#include <cstdint>
#include <cstdio>
#include <string>

#include "play/state.h"
#include "reading_rules.h"
#include "support/fake_console.h"
#include "support/mem_disk.h"
#include "world/room.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  FakeConsole con;
  MemDisk disk;
  State s(con, disk);
  World& w = s.world;
  disk.files["Room"] = bytes;
  w.Position = w.Oldposition = "Room";
  GetRoom(s.io, w, "room ");  // found without regard to letter case and trailing spaces

  PlainLines want(bytes);
  for (int n = 1; n <= 12; ++n) FUZZ_CHECK(RoomLine(w.record, n).str() == want.Next());
  FUZZ_CHECK(w.Position == "Room");

  w.FileName = "Copy";
  MakeAddFile(s.io, w);
  const std::string& copy = disk.files.at("Copy");
  std::size_t ends = 0;
  for (std::size_t at = copy.find("\r\n"); at != std::string::npos; at = copy.find("\r\n", at + 2))
    ++ends;
  FUZZ_CHECK(ends == 12 && copy.size() >= 2 && copy.compare(copy.size() - 2, 2, "\r\n") == 0);

  std::string lines[12];
  for (int n = 1; n <= 12; ++n) lines[n - 1] = RoomLine(w.record, n).str();
  w.record = {};
  GetRoom(s.io, w, "Copy");
  for (int n = 1; n <= 12; ++n) FUZZ_CHECK(RoomLine(w.record, n).str() == lines[n - 1]);
  return 0;
}
