// The studio's changes of more than one room: rename, connect, the start,
// and the search.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "map/world_map.h"
#include "studio/studio_core.h"
#include "support/test.h"

namespace {

std::string Field(const std::string& json, const std::string& name) {
  std::smatch m;
  std::regex re("\"" + name + "\": \"((?:[^\"\\\\]|\\\\.)*)\"");
  if (!std::regex_search(json, m, re)) return "<none>";
  return m[1];
}

// Tower is named by an exit in another letter case, its own exit up, a
// "*" marker, the start, a TAKE answer from a title's capitals (Yard's
// KTower: TAKE KEY) and a title's first eight characters (Lookout: LOOK
// and TAKE ROPE).
void Fixture(TestWorld& t) {
  t.disk.files["Vorlan.cfg"] = "7\r\nTower\r\n";
  t.Room("Tower", {"Tower top", "Wind.", "", "", "", "", "", "", "", "TOWER", "Shore", ""});
  t.Room("Shore",
         {"Shore, see *tower", "Sand.", "", "", "", "tower ", "", "", "", "", "", "a shell"});
  t.Room("Yard", {"Yard KTower", "", "", "", "", "", "", "", "", "", "", "a key"});
  t.Room("Lookout", {"Tower", "", "", "", "", "", "Yard", "", "", "", "", "rope"});
}

TEST(StudioRenameTest, RewritesEveryExactReferenceAndListsTheRest) {
  TestWorld t;
  Fixture(t);
  auto yard = t.disk.files["Yard"];
  auto lookout = t.disk.files["Lookout"];
  std::string json = StudioRenameJson(t.disk, "tower", "Spire");
  EXPECT_EQ(Field(json, "renamed"), "Tower") << json;
  EXPECT_EQ(Field(json, "to"), "Spire");
  // The page removes the old file; the disk here has no removal.
  EXPECT_EQ(Field(json, "remove"), "Tower");
  EXPECT_NE(json.find("\"rewritten\": [\"Shore\", \"Vorlan.cfg\"]"), std::string::npos) << json;
  std::string left = json.substr(json.find("\"left\""));
  EXPECT_EQ(t.Lines("Spire"), (std::vector<std::string>{"Tower top", "Wind.", "", "", "", "", "",
                                                        "", "", "Spire", "Shore", ""}));
  EXPECT_EQ(t.Lines("Shore"), (std::vector<std::string>{"Shore, see *Spire", "Sand.", "", "", "",
                                                        "Spire", "", "", "", "", "", "a shell"}));
  EXPECT_EQ(t.disk.files["Vorlan.cfg"], "7\r\nSpire\r\n");
  // What the title's own text spells is left, and said.
  EXPECT_EQ(t.disk.files["Yard"], yard);
  EXPECT_EQ(t.disk.files["Lookout"], lookout);
  // (TAKE K stands for every answer that gives Tower: KEY, K...)
  for (const char* one :
       {"Yard: TAKE K led to Tower", "Lookout: LOOK led to Tower", "Lookout: TAKE R led to Tower"})
    EXPECT_NE(left.find(one), std::string::npos) << one << "\n" << json;
  // Once the old file is gone, the exact references all find Spire.
  t.disk.files.erase("Tower");
  WorldMap map = ReadWorldMap(t.disk);
  std::uint32_t spire = map.IdOf("Spire");
  EXPECT_EQ(map.StartId(), spire);
  EXPECT_EQ(map.ExitTargets(map.IdOf("Shore"))[0], spire);
  EXPECT_EQ(map.ExitTargets(spire)[4], spire);
  std::vector<Link> links;
  map.LinksOf(map.IdOf("Shore"), links);
  bool look = false;
  for (const Link& l : links) look |= l.kind == LinkKind::kLook && l.to == spire;
  EXPECT_TRUE(look);
}

TEST(StudioRenameTest, AMarkerKeepsTheRestOfTheTitleInPlace) {
  TestWorld t;
  t.disk.files["Vorlan.cfg"] = "1\r\nHall\r\n";
  t.Room("Hall", {"Hall *ATTIC    and stairs", "", "", "", "", "", "", "", "", "", "", "a lamp"});
  t.Room("Attic", {"Attic"});
  std::string json = StudioRenameJson(t.disk, "Attic", "Loft");
  EXPECT_EQ(t.Lines("Hall")[0], "Hall *Loft     and stairs") << json;
  EXPECT_EQ(t.disk.files["Vorlan.cfg"], "1\r\nHall\r\n");
}

TEST(StudioRenameTest, AMarkerThatWouldNotFitIsLeftAndSaid) {
  TestWorld t;
  t.disk.files["Vorlan.cfg"] = "1\r\nHall\r\n";
  std::string title = std::string(75, '.') + " *Ab";  // 79 characters
  t.Room("Hall", {title, "", "", "", "", "", "", "", "", "", "", "a lamp"});
  t.Room("Ab", {"Ab"});
  std::string json = StudioRenameJson(t.disk, "Ab", "Abcdefgh");
  EXPECT_EQ(t.Lines("Hall")[0], title) << json;
  EXPECT_NE(json.find("Hall: the title line's *Ab could not become Abcdefgh within 80 characters."),
            std::string::npos)
      << json;
}

TEST(StudioRenameTest, Refusals) {
  struct Case {
    const char* from;
    const char* to;
    const char* why;
  } cases[] = {
      {"Tower", "shore", "There is a room Shore already"},
      {"Tower", "Tower ", "is the room's name already"},
      {"Tower", "a/b", "cannot hold"},
      {"Tower", "Cupboard9", "at most 8 characters"},
      {"Tower", "Vorlan.cfg", "one of the program's own files"},
      {"Nowhere", "Spire", "There is no room Nowhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    TestWorld t;
    Fixture(t);
    auto before = t.disk.files;
    std::string json = StudioRenameJson(t.disk, c.from, c.to);
    EXPECT_NE(Field(json, "error").find(c.why), std::string::npos) << json;
    EXPECT_EQ(t.disk.files, before);
  }
}

TEST(StudioRenameTest, ALetterCaseChangeIsARename) {
  TestWorld t;
  Fixture(t);
  std::string json = StudioRenameJson(t.disk, "Tower", "TOWER");
  EXPECT_EQ(Field(json, "remove"), "Tower") << json;
  EXPECT_EQ(t.Lines("TOWER")[9], "TOWER");
  EXPECT_EQ(t.Lines("Shore")[5], "TOWER");
  EXPECT_EQ(t.disk.files["Vorlan.cfg"], "7\r\nTOWER\r\n");
}

TEST(StudioConnectTest, AnExitAndTheWayBack) {
  TestWorld t;
  Fixture(t);
  std::string json = StudioConnectJson(t.disk, "shore", 2, "yard", true);
  EXPECT_EQ(Field(json, "connected"), "Shore") << json;
  EXPECT_NE(json.find("\"back\": true"), std::string::npos);
  EXPECT_EQ(t.Lines("Shore")[7], "Yard");
  EXPECT_EQ(t.Lines("Yard")[8], "Shore");
  // Lookout's south exit leads to Yard already: the way back is there.
  json = StudioConnectJson(t.disk, "Yard", 0, "Lookout", true);
  EXPECT_EQ(t.Lines("Yard")[5], "Lookout");
  EXPECT_EQ(Field(json, "note"), "") << json;
  // Tower's up exit is taken: the way back is left, and said.
  json = StudioConnectJson(t.disk, "Shore", 5, "Tower", true);
  EXPECT_EQ(t.Lines("Shore")[10], "Tower");
  EXPECT_EQ(t.Lines("Tower")[9], "TOWER");
  EXPECT_NE(Field(json, "note").find("Tower's up exit leads to TOWER already"), std::string::npos)
      << json;
  EXPECT_NE(json.find("\"back\": false"), std::string::npos);
  // An exit that leads somewhere already is not replaced.
  auto before = t.disk.files;
  json = StudioConnectJson(t.disk, "Shore", 0, "Yard", true);
  EXPECT_NE(Field(json, "error").find("Shore's north exit leads to tower"), std::string::npos)
      << json;
  EXPECT_EQ(t.disk.files, before);
  EXPECT_NE(Field(StudioConnectJson(t.disk, "Shore", 3, "Moon", true), "error").find("no room"),
            std::string::npos);
  EXPECT_EQ(t.disk.files, before);
}

TEST(StudioStartTest, ThePositionOfVorlanCfg) {
  TestWorld t;
  Fixture(t);
  EXPECT_EQ(Field(StudioStartJson(t.disk, "SHORE"), "start"), "Shore");
  EXPECT_EQ(t.disk.files["Vorlan.cfg"], "7\r\nShore\r\n");
  EXPECT_NE(Field(StudioStartJson(t.disk, "Moon"), "error").find("no room Moon"),
            std::string::npos);
  EXPECT_EQ(t.disk.files["Vorlan.cfg"], "7\r\nShore\r\n");
  t.disk.files.erase("Vorlan.cfg");
  StudioStartJson(t.disk, "Yard");
  EXPECT_EQ(t.disk.files["Vorlan.cfg"], "1\r\nYard\r\n");
}

TEST(StudioFindTest, FileNamesFirstThenAnyLine) {
  TestWorld t;
  Fixture(t);
  t.Room("Caf\x82", {"Caf\x82", "Tables and coffee."});
  std::string json = StudioFindJson(t.disk, "tow");
  // Tower by its name, then by their lines in byte order of the files.
  std::regex file("\"file\": \"([^\"]*)\", \"key\": \"[^\"]*\", \"line\": (\\d+)");
  std::string found;
  for (auto it = std::sregex_iterator(json.begin(), json.end(), file); it != std::sregex_iterator();
       ++it)
    found += (*it)[1].str() + ":" + (*it)[2].str() + " ";
  EXPECT_EQ(found, "Tower:0 Lookout:1 Shore:1 Yard:1 ") << json;
  EXPECT_NE(StudioFindJson(t.disk, "SHELL")
                .find("\"file\": \"Shore\", \"key\": \"Shore\", "
                      "\"line\": 12, \"text\": \"a shell\""),
            std::string::npos);
  json = StudioFindJson(t.disk, "COFFEE");
  EXPECT_NE(json.find("\"file\": \"Café\""), std::string::npos) << json;
  EXPECT_EQ(StudioFindJson(t.disk, "  "), "{\"found\": []}");
  EXPECT_EQ(StudioFindJson(t.disk, "nothing like it"), "{\"found\": []}");
}

}  // namespace
