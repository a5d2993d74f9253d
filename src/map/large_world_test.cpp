// Worlds large enough to be read, checked and drawn slice by slice on
// several threads: the result is that of one room after the other.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "map/check.h"
#include "map/dot.h"
#include "map/map_test_helpers.h"
#include "map/world_map.h"

using maptest::ExitsRoom;
using maptest::ReadOnlyDisk;

namespace {

// Reads its files from several threads at once, as the disk of a real
// folder does.
class ConcurrentDisk : public ReadOnlyDisk {
 public:
  bool ReadsConcurrently() const override { return true; }
};

std::string Name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "R%04d", i);
  return name;
}

constexpr int kRooms = 9000;  // several slices of every pass

// A ring of rooms, each with an exit to nowhere.
void Ring(ReadOnlyDisk& disk) {
  disk.files["Vorlan.cfg"] = "1\r\nR0000\r\n";
  for (int i = 0; i < kRooms; ++i)
    disk.files[Name(i)] = ExitsRoom("Room", {Name((i + 1) % kRooms), "", "gone" + Name(i)});
}

// Rooms of every kind: pages, objects to take, exits in other spellings,
// exits that bend, files of the wrong shape.
void Mixed(ReadOnlyDisk& disk) {
  disk.files["Vorlan.cfg"] = "1\r\nr0000\r\n";
  for (int i = 0; i < kRooms; ++i) {
    std::string next = Name((i + 7) % kRooms), back = Name((i + kRooms - 1) % kRooms);
    switch (i % 5) {
      case 0:
        disk.files[Name(i)] = ExitsRoom("Book *" + next + " @" + back, {}, "read");
        break;
      case 1:
        disk.files[Name(i)] =
            ExitsRoom("Hall K" + next, {back, "", next, "", Name((i + 1) % kRooms)}, "a lamp, k");
        break;
      case 2:
        disk.files[Name(i)] = ExitsRoom("Yard", {"", next, "", back, "nowhere"});
        break;
      case 3:
        disk.files[Name(i)] = "Short\r\n" + std::string(90, 'x') + "\r\n";
        break;
      default:
        disk.files[Name(i)] = ExitsRoom("Lane DARK LIGHT", {next + "  ", "ITEMLIST"});
        break;
    }
  }
}

}  // namespace

TEST(LargeWorldTest, FindingsComeInTheMapsOrder) {
  ReadOnlyDisk disk;
  Ring(disk);
  // The rooms the program goes to by itself, not to be missed.
  for (const char* room : {"Livingrm", "Hell", "Heaven", "Hallclos"})
    disk.files[room] = ExitsRoom(room, {});
  std::string want = "Exits to missing rooms:\n";
  for (int i = 0; i < kRooms; ++i)
    want +=
        "  warning: " + Name(i) + ": east leads to \"gone" + Name(i) + "\", which names no room\n";
  want += "\nOne-way exits:\n";
  for (int i = 0; i < kRooms; ++i) {
    std::string next = Name((i + 1) % kRooms);
    want += "  warning: " + Name(i) + ": north leads to " + next + ", but no exit of " + next +
            " leads back\n";
  }
  want += "\n" + std::to_string(2 * kRooms) + " findings: no problems, " +
          std::to_string(2 * kRooms) + " warnings, no notes.\n";
  EXPECT_EQ(CheckReport(CheckWorld(ReadWorldMap(disk))), want);
}

TEST(LargeWorldTest, EdgesComeInTheMapsOrder) {
  ReadOnlyDisk disk;
  Ring(disk);
  std::ostringstream out;
  WriteUnplacedDot(ReadWorldMap(disk), out);
  std::string dot = out.str();
  std::size_t at = 0;
  for (int i = 0; i < kRooms; ++i) {
    for (const std::string& edge :
         {"  \"" + Name(i) + "\" -> \"" + Name((i + 1) % kRooms) + "\" [label=\"N\"];\n",
          "  \"" + Name(i) + "\" -> \"missing/GONE" + Name(i) +
              "\" [label=\"E\", color=red, fontcolor=red];\n"}) {
      std::size_t found = dot.find(edge, at);
      ASSERT_NE(found, std::string::npos) << edge;
      at = found + edge.size();
    }
  }
  EXPECT_EQ(dot.substr(at), "}\n");
}

TEST(LargeWorldTest, ReadingOnSeveralThreadsGivesTheSameMap) {
  ReadOnlyDisk one;
  ConcurrentDisk many;
  Mixed(one);
  Mixed(many);
  WorldMap a = ReadWorldMap(one), b = ReadWorldMap(many);
  std::string report = CheckReport(CheckWorld(a, {.strict = true}));
  // Every group of findings is there.
  for (const char* heading : {"Exits to missing rooms:", "Pages whose READ or UNR target",
                              "TAKE targets that name no room:", "Names the program keeps",
                              "Title lines whose markers hide each other:", "Bent exits:",
                              "Files that are not 12 lines", "Notes: exits that find their room"})
    EXPECT_NE(report.find(heading), std::string::npos) << heading;
  EXPECT_EQ(CheckReport(CheckWorld(b, {.strict = true})), report);
  EXPECT_EQ(MapDot(b), MapDot(a));
}
