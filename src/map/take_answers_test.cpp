// Every TAKE answer that leads somewhere: the map's TAKE links against what
// the game's own TAKE does with each answer a player could type.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/text.h"
#include "map/map_test_helpers.h"
#include "map/world_map.h"
#include "support/test.h"

namespace {

// Where the game's TAKE sends the player from the room for the answer: the
// position it sets, or "" when the player stays.
std::string GameTake(TestWorld& t, const std::string& room, const std::string& answer) {
  Command(t, room, {"take", answer, ""});
  std::string position = t.s.world.Position.str();
  return position == room ? "" : position;
}

// The answers worth trying: every piece of the item list in both cases,
// the blank answer and pieces it does not hold.
std::vector<std::string> Answers(const std::string& items) {
  std::set<std::string> all = {"", " ", "Q", "zz", "#"};
  for (std::size_t p = 0; p < items.size(); ++p)
    for (std::size_t n = 1; p + n <= items.size(); ++n) {
      all.insert(items.substr(p, n));
      all.insert(UpperCase(items.substr(p, n)));
    }
  return {all.begin(), all.end()};
}

}  // namespace

TEST(TakeAnswersTest, TheMapsTakeLinksAreWhereTheGamesTakeGoes) {
  struct Case {
    const char* title;
    const char* items;
  } cases[] = {
      {"Garden LIGHT KShed1", "a rusty key"},  // the README's example
      {"Hall LAMPShed", "a lamp, a rope"},
      {"Hall KShed1", "vase k"},
      {"Vault WITH GOLD", "gem, key, lamp, sword"},
      {"Attic *Roof KEYBox LAMPLight", "key, lamp"},
      {"ABAB ABBA BABA", "abab, ba"},
      {"Cellar", "rope"},  // nothing in capitals: the answers lead to the title's start
      {"x", "x"},
      {"Tower STAIRS UP", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " / " + c.items);
    maptest::ReadOnlyDisk disk;
    disk.files["Vorlan.cfg"] = "1\r\nRoom\r\n";
    disk.files["Room"] = maptest::ExitsRoom(c.title, {}, c.items);
    WorldMap map = ReadWorldMap(disk);
    std::set<std::string> map_goes;
    TestWorld t;
    t.Room("Room", {c.title, "A room.", "", "", "", "", "", "", "", "", "", c.items});
    for (const Link& l : maptest::At(map, "Room").links) {
      if (l.kind != LinkKind::kTake) continue;
      map_goes.insert(std::string(l.name));
      // The answer the edge is labelled with goes there in the game.
      EXPECT_EQ(GameTake(t, "Room", std::string(l.via)), std::string(l.name)) << l.via;
    }
    std::set<std::string> game_goes;
    for (const std::string& answer : Answers(c.items))
      if (std::string to = GameTake(t, "Room", answer); !to.empty()) game_goes.insert(to);
    EXPECT_EQ(map_goes, game_goes);
  }
}

TEST(TakeAnswersTest, OnlyTheAnswersAnAuthorMeansAreFindings) {
  // One finding per room the meant answers reach, under the shortest
  // answer that reaches it; a word's other beginnings (LA, LAM of LAMP),
  // letters inside words and the blank answer lead on only when they open
  // a room, and are no finding.
  struct Case {
    const char* title;
    const char* items;
    std::vector<std::string> findings;
  } cases[] = {
      {"L LA LAM LAMP Lake",
       "a lamp, lantern",
       {"Room: TAKE A leads to \" LAM LAM\", which names no room"
        " (typing \"A\" at TAKE: the title line holds \"A\" of the item list \"A LAMP, LANTERN\" "
        "in capitals, so TAKE goes to the eight characters after its first letter)",
        "Room: TAKE L leads to \" LA LAM \", which names no room"
        " (typing \"L\" at TAKE: the title line holds \"L\" of the item list \"A LAMP, LANTERN\" "
        "in capitals, so TAKE goes to the eight characters after its first letter)",
        "Room: TAKE LAMP leads to \"AMP LAKE\", which names no room"
        " (typing \"LAMP\" at TAKE: the title line holds \"LAMP\" of the item list \"A LAMP, "
        "LANTERN\" in capitals, so TAKE goes to the eight characters after its first letter)"}},
      // LA is where LAMP is first held: it stands for the object's name.
      {"Lake LAMP",
       "lamp",
       {"Room: TAKE L leads to \"AKE LAMP\", which names no room"
        " (typing \"L\" at TAKE: the title line holds \"L\" of the item list \"LAMP\" in capitals, "
        "so TAKE goes to the eight characters after its first letter)",
        "Room: TAKE LA leads to \"AMP\", which names no room"
        " (typing \"LA\" at TAKE: the title line holds \"LA\" of the item list \"LAMP\" in "
        "capitals, so TAKE goes to the eight characters after its first letter)"}},
      {"Cellar", "rope", {}},
      {"Hall SHELLS",
       "a shell",
       {"Room: TAKE S leads to \"HELLS\", which names no room"
        " (typing \"S\" at TAKE: the title line holds \"S\" of the item list \"A SHELL\" in "
        "capitals, so TAKE goes to the eight characters after its first letter)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " / " + c.items);
    maptest::ReadOnlyDisk disk;
    disk.files["Vorlan.cfg"] = "1\r\nRoom\r\n";
    disk.files["Room"] = maptest::ExitsRoom(c.title, {}, c.items);
    WorldMap map = ReadWorldMap(disk);
    std::vector<std::string> findings;
    for (const Finding& f : CheckWorld(map))
      if (f.kind == FindingKind::kMissingTake) findings.push_back(f.text);
    EXPECT_EQ(findings, c.findings);
    // The map draws the same answers to missing rooms.
    std::size_t drawn = 0;
    for (const Link& l : maptest::At(map, "Room").links)
      drawn += l.kind == LinkKind::kTake && !l.quiet && l.target.empty();
    EXPECT_EQ(drawn, c.findings.size());
  }
}
