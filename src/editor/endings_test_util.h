// What the tests of how a run ends and how an edit is left share: a small
// world around a porch, its rooms, the saves of a run, and a console whose
// reads let another program change the folder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/editor_test_util.h"

namespace endings_test {

using namespace editor_test;

// A lit room with every exit to a room that exists, and those rooms.
inline void PorchWorld(TestWorld& t) {
  SmallWorld(t);
  t.Room("Porch", {"Porch", "A wooden porch.", "Rain drums on the roof.", "", "", "Tower", "Cellar",
                   "Garden", "Library", "", "", "a mat"});
  t.Room("Garden", {"Garden LIGHT", "Roses.", "", "", "", "", "", "", "Porch"});
  t.Room("Chapel", {"Chapel {FLUTE}", "Candles.", "", "", "", "", "Porch"});
}

inline std::map<std::string, std::string> Rooms(const TestWorld& t) {
  auto files = t.disk.files;
  for (const char* f : {"Vorlan.cfg", "Vorlan.log", "ITEMLIST"}) files.erase(f);
  return files;
}

// The run saved as after Q with the player in that room.
inline void ExpectSavedIn(const TestWorld& t, const std::string& room, const std::string& what) {
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "8\r\n" + room + "\r\n") << what;
  std::vector<std::string> log = t.Lines("Vorlan.log");
  ASSERT_EQ(log.size(), 9u) << what;
  EXPECT_EQ(log[2], "Vorlan Attempt Number 7") << what;
  EXPECT_EQ(log[3], t.Lines(room)[0]) << what;
  EXPECT_TRUE(t.disk.files.count("ITEMLIST")) << what;
}

inline const std::string kPorchShown =
    "A wooden porch.\nRain drums on the roof.\n\n\n\n\n\n\n\nNSEWUDHQ ?: ";

// A console whose reads let another program change the folder: before the
// read with that number (from 1), the change is made.
class MeddledConsole : public FakeConsole {
 public:
  std::function<void()> change;
  int before_read = 0;

  std::string ReadLine() override {
    Meddle();
    return FakeConsole::ReadLine();
  }
  char ReadKey() override {
    Meddle();
    return FakeConsole::ReadKey();
  }

 private:
  void Meddle() {
    if (++reads_ == before_read && change) change();
  }
  int reads_ = 0;
};

}  // namespace endings_test
