// The findings' levels, the notes --strict adds, and the report's order,
// which does not move with the folder's order nor with the saved start.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "map/check.h"
#include "map/map_test_helpers.h"
#include "support/test.h"
#include "world/named_rooms.h"
#include "world/names.h"

using maptest::Check;
using maptest::ExitsRoom;
using maptest::ReadOnlyDisk;
using maptest::Texts;

TEST(CheckLevelsTest, EachFindingHasTheLevelOfWhatAPlayerMeets) {
  // A problem where the player can be stuck or a file stands where a room
  // should be; a warning where the game copes; a note where the world
  // plays as meant.
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::vector<std::pair<std::string, Severity>> findings;
  } cases[] = {
      {"an exit to the log",
       {{"Vorlan.cfg", "1\r\nA\r\n"}, {"A", ExitsRoom("A", {"Vorlan.log"})}},
       {{"A: north leads to \"Vorlan.log\", a name the program keeps for its own files; the "
         "editor refuses it",
         Severity::kProblem}}},
      {"UNR to nothing, with and without an up exit",
       {{"Vorlan.cfg", "1\r\nA\r\n"},
        {"A", ExitsRoom("A @", {"B"}, "READ")},
        {"B", ExitsRoom("B @", {"", "A", "", "", "A"}, "READ")}},
       {{"A: UNR has no page to turn to, nothing follows the \"@\" of the title line; with no up "
         "exit the run ends there",
         Severity::kProblem},
        {"B: UNR has no page to turn to, nothing follows the \"@\" of the title line; UNR goes "
         "up instead",
         Severity::kWarning}}},
      {"a start that names no room",
       {{"Vorlan.cfg", "1\r\nAttic\r\n"}, {"A", ExitsRoom("A", {"A"})}},
       {{"A: not reachable from the start", Severity::kWarning},
        {"Vorlan.cfg: the start position \"Attic\" names no room", Severity::kProblem}}},
      {"an exit and a TAKE to missing rooms",
       {{"Vorlan.cfg", "1\r\nA\r\n"}, {"A", ExitsRoom("A KGone", {"Nowhere"}, "key")}},
       {{"A: north leads to \"Nowhere\", which names no room", Severity::kWarning},
        {"A: LOOK leads to \"A KGONE \", which names no room (its title line has no \"*\")",
         Severity::kWarning},
        {"A: TAKE K leads to \"GONE\", which names no room (typing \"K\" at TAKE: the title line "
         "holds \"K\" of the item list \"KEY\" in capitals, so TAKE goes to the eight characters "
         "after its first letter)",
         Severity::kWarning}}},
  };
  for (const Case& c : cases) {
    ReadOnlyDisk disk;
    disk.files = c.files;
    std::vector<std::pair<std::string, Severity>> found;
    for (const Finding& f : Check(disk)) found.emplace_back(f.text, f.severity);
    for (const auto& want : c.findings)
      EXPECT_NE(std::find(found.begin(), found.end(), want), found.end())
          << c.what << ": " << want.first;
  }
  // The rooms GO HOME, DAMN and PRAY go to, missing: notes.
  ReadOnlyDisk bare;
  bare.files = {{"Vorlan.cfg", "1\r\nA\r\n"}, {"A", ExitsRoom("A", {})}};
  std::vector<Finding> named = CheckWorld(ReadWorldMap(bare));
  ASSERT_EQ(named.size(), 3u);
  for (const Finding& f : named) EXPECT_EQ(f.severity, Severity::kNote) << f.text;
  EXPECT_EQ(
      CheckReport(named).substr(CheckReport(named).rfind('\n', CheckReport(named).size() - 2)),
      "\n3 findings: no problems, no warnings, 3 notes.\n");
}

TEST(CheckLevelsTest, TheStarterWorldHasNoProblems) {
  TestWorld t;
  t.Starter();
  for (bool strict : {false, true})
    for (const Finding& f : CheckWorld(ReadWorldMap(t.disk), {.strict = strict}))
      EXPECT_NE(f.severity, Severity::kProblem) << f.text;
}

TEST(CheckLevelsTest, StrictAlsoGivesTheNotes) {
  ReadOnlyDisk disk;
  disk.files["Vorlan.cfg"] = "1\r\nA\r\n";
  disk.files["A"] = ExitsRoom("A", {"b  ", "", "", "", "B"});
  disk.files["B"] = ExitsRoom("B", {"", "A", "", "", "", "A"});
  disk.files["Lost"] = ExitsRoom("Lost", {});
  // The rooms the program goes to by itself are notes: built-in commands that lead to
  // rooms this world lacks. A room nothing reaches is a warning. --strict
  // adds the notes an author at work needs, Hallclos among them.
  const std::vector<std::string> plain = {"DAMN and PRAY lead to \"Hell\", which names no room",
                                          "GO HOME leads to \"Livingrm\", which names no room",
                                          "PRAY leads to \"HEAVEN\", which names no room",
                                          "Lost: not reachable from the start"};
  std::vector<Finding> all = CheckWorld(ReadWorldMap(disk));
  EXPECT_EQ(Texts(all), plain);
  std::vector<Finding> strict = CheckWorld(ReadWorldMap(disk), {.strict = true});
  std::vector<std::string> want = plain;
  want.insert(want.end(),
              {"B: the north exit is blank, so NEXTROOM here ends the run",
               "A: north names \"b  \", found only as B",
               "XYZZY leads to \"Hallclos\", which names no room (the starter world has none "
               "either)"});
  EXPECT_EQ(Texts(strict), want);
  std::vector<Severity> levels;
  levels.reserve(strict.size());
  for (const Finding& f : strict) levels.push_back(f.severity);
  EXPECT_EQ(levels, (std::vector<Severity>{Severity::kNote, Severity::kNote, Severity::kNote,
                                           Severity::kWarning, Severity::kNote, Severity::kNote,
                                           Severity::kNote}));
  EXPECT_EQ(strict[4].room, "B");
  EXPECT_EQ(strict[5].line, 6);
  EXPECT_NE(
      CheckReport(strict).find("Notes: exits that find their room only in another "
                               "spelling:\n  note: A: north names \"b  \", found only as B\n"),
      std::string::npos);
}

TEST(CheckLevelsTest, FindingsAreSortedWhateverTheFolderOrder) {
  // The same world listed in two orders gives the same report.
  std::map<std::string, std::string> files = {
      {"Vorlan.cfg", "1\r\nA\r\n"},  {"A", ExitsRoom("A", {"Z", "Y", "X"})},
      {"Zed", ExitsRoom("Zed", {})}, {"Yew", ExitsRoom("Yew *Q", {}, "q")},
      {"Bee", ExitsRoom("Bee", {})},
  };
  ReadOnlyDisk forward, backward;
  forward.files = files;
  backward.files = files;
  backward.reverse_listing = true;
  std::string a = CheckReport(Check(forward)), b = CheckReport(Check(backward));
  EXPECT_EQ(a, b);
  EXPECT_LT(a.find("Bee: not reachable"), a.find("Yew: not reachable"));
  EXPECT_LT(a.find("A: north"), a.find("A: south"));
}

TEST(CheckLevelsTest, FindingsStayPutWhereverTheLastRunStopped) {
  // The starter world saved at Livingrm, at Heaven (where PRAY goes), and
  // in the kitchen: the same findings, only the saved start differs.
  std::vector<std::string> first;
  for (const char* start : {"Livingrm", "Heaven", "kitchen", "HELL"}) {
    TestWorld t;
    t.Starter();
    t.disk.files["Vorlan.cfg"] = std::string("2\r\n") + start + "\r\n";
    WorldMap map = ReadWorldMap(t.disk);
    std::vector<std::string> texts = Texts(CheckWorld(map, {.strict = true}));
    if (first.empty()) {
      first = texts;
      ASSERT_FALSE(first.empty());
    }
    EXPECT_EQ(texts, first) << start;
    std::ostringstream out;
    ReportWriter writer(out, false);
    writer.SavedStart(map.start);
    writer.End();
    EXPECT_NE(out.str().find("Saved start: "), std::string::npos) << start;
  }
}

TEST(CheckLevelsTest, MissingNamedRoomsAreErrorsWhereTheStarterWorldHasThem) {
  TestWorld starter;
  starter.Starter();
  WorldMap starter_map = ReadWorldMap(starter.disk);
  // The starter world itself: only Hallclos, a note.
  std::vector<Finding> own = CheckWorld(starter_map, {.strict = true});
  EXPECT_EQ(maptest::TextsOf(own, FindingKind::kMissingNamed), std::vector<std::string>{});
  EXPECT_EQ(maptest::TextsOf(own, FindingKind::kNamedNote),
            std::vector<std::string>{"XYZZY leads to \"Hallclos\", which names no room (the "
                                     "starter world has none either)"});
  EXPECT_TRUE(maptest::TextsOf(CheckWorld(starter_map), FindingKind::kNamedNote).empty());
  // A world with none of them: each is an error exactly where the starter
  // world, as the game writes it, has the room.
  ReadOnlyDisk disk;
  disk.files["Vorlan.cfg"] = "1\r\nA\r\n";
  disk.files["A"] = ExitsRoom("A", {});
  std::vector<Finding> found = CheckWorld(ReadWorldMap(disk), {.strict = true});
  for (const NamedRoom& room : NamedRooms()) {
    bool in_starter = false;
    for (std::uint32_t id = 0; id < starter_map.Ids(); ++id)
      in_starter = in_starter || (starter_map.IsRoom(id) &&
                                  CompareNameKeys(starter_map.File(id), room.name) == 0);
    int errors = 0, notes = 0;
    for (const Finding& f : found) {
      if (f.text.find("\"" + std::string(room.name) + "\"") == std::string::npos &&
          f.text.find(room.by) == std::string::npos)
        continue;
      errors += f.kind == FindingKind::kMissingNamed;
      notes += f.kind == FindingKind::kNamedNote;
    }
    EXPECT_EQ(errors > 0, in_starter) << room.name;
    EXPECT_EQ(notes > 0, !in_starter) << room.name;
  }
}
