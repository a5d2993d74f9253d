#include "studio/studio_core.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/test.h"

namespace {

// The value of a JSON string field, the first after from.
std::string Field(const std::string& json, const std::string& name, std::size_t from = 0) {
  std::smatch m;
  std::string rest = json.substr(from);
  std::regex re("\"" + name + "\": \"((?:[^\"\\\\]|\\\\.)*)\"");
  if (!std::regex_search(rest, m, re)) return "<none>";
  return m[1];
}

// Each room's place on the map's grid, by file name.
std::map<std::string, std::pair<int, int>> Places(const std::string& json) {
  std::map<std::string, std::pair<int, int>> out;
  std::regex re(
      R"re(\{"file": "([^"]*)", "key": "[^"]*", "title": "(?:[^"\\]|\\.)*", "x": (-?\d+), "y": (-?\d+))re");
  for (std::sregex_iterator it(json.begin(), json.end(), re), end; it != end; ++it)
    out[(*it)[1]] = {std::stoi((*it)[2]), std::stoi((*it)[3])};
  return out;
}

std::array<std::string, 12> Typed(std::vector<std::string> lines) {
  std::array<std::string, 12> out;
  for (std::size_t i = 0; i < lines.size(); ++i) out[i] = lines[i];
  return out;
}

// A disk whose writes fail with a given code, as the browser's store
// answers when the file changed under the form.
class RefusingDisk : public MemDisk {
 public:
  int code = kChangedMeanwhile;
  int Replace(const std::string&, std::string_view) override { return code; }
};

TEST(StudioRoomTest, ReadsTheTwelveLinesAsTheGameDoes) {
  TestWorld t;
  std::string long_line(100, 'x');
  t.disk.files["Kitchen"] = "Kitchen \r\n" + long_line + "\r\nLine three\nfour\x1A" + "after";
  std::string json = StudioRoomJson(t.disk, "KITCHEN ");
  EXPECT_EQ(Field(json, "file"), "Kitchen");
  // A long line keeps its first 80 characters; a lone LF ends a line; 0x1A
  // ends the data and every later line reads as empty.
  EXPECT_NE(json.find("\"lines\": [\"Kitchen \", \"" + std::string(80, 'x') +
                      "\", \"Line three\", \"four\", \"\", \"\""),
            std::string::npos)
      << json;
  EXPECT_EQ(Field(json, "version"), ContentVersion(t.disk.files["Kitchen"]));
  EXPECT_EQ(Field(StudioRoomJson(t.disk, "Pantry"), "error"),
            "There is no room Pantry in this world.");
}

TEST(StudioRoomTest, CodePage437ShowsAsItLooks) {
  TestWorld t;
  t.Room("Tower", {"Tower", "\xC9\xCD\xBB caf\x82"});
  std::string json = StudioRoomJson(t.disk, "tower");
  EXPECT_NE(json.find("\"╔═╗ café\""), std::string::npos) << json;
  EXPECT_EQ(StudioPreviewJson("café ☺ €"), "{\"shows\": \"café ☺ ?\", \"length\": 8}");
}

TEST(StudioSaveTest, WritesTheRoomFileWholeInTheGamesForm) {
  TestWorld t;
  t.Starter();
  std::string version = ContentVersion(t.disk.files["Kitchen"]);
  std::vector<std::string> lines = t.Lines("Kitchen");
  lines[0] = "Kitchen café";
  lines[5] = "Pantry";
  std::string json = StudioSaveJson(t.disk, "kitchen", Typed(lines), version);
  EXPECT_EQ(Field(json, "saved"), "Kitchen") << json;
  lines[0] = "Kitchen caf\x82";
  EXPECT_EQ(t.disk.files["Kitchen"], RoomText(lines));
  EXPECT_EQ(Field(json, "version"), ContentVersion(t.disk.files["Kitchen"]));
  EXPECT_EQ(t.disk.files.count("kitchen"), 0u);
}

TEST(StudioSaveTest, RefusalsLeaveTheFileAsItWas) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool stale;
    std::string error;
  };
  std::vector<Case> cases = {
      {"changed since opened", {"Kitchen new"}, true, "was changed elsewhere since it was opened"},
      {"a line of 81", {"Kitchen", std::string(81, 'a')}, false, "Line 2 has 81 characters"},
      {"81 after conversion", {"Kitchen", std::string(80, 'a') + "é"}, false, "Line 2 has 81"},
      {"a line end", {"Kitchen", "two\rlines"}, false, "Line 2 holds a line end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld t;
    t.Starter();
    std::string before = t.disk.files["Kitchen"];
    std::string version = ContentVersion(before);
    if (c.stale) t.disk.files["Kitchen"] += "x";
    std::string after = t.disk.files["Kitchen"];
    std::string json = StudioSaveJson(t.disk, "Kitchen", Typed(c.lines), version);
    EXPECT_NE(Field(json, "error").find(c.error), std::string::npos) << json;
    EXPECT_EQ(t.disk.files["Kitchen"], after);
  }
}

TEST(StudioSaveTest, TheStoresOwnRefusalsAreReported) {
  for (int code : {kChangedMeanwhile, kDiskFull}) {
    RefusingDisk disk;
    disk.code = code;
    disk.files["Kitchen"] = RoomText({"Kitchen"});
    std::string json =
        StudioSaveJson(disk, "Kitchen", Typed({"New"}), ContentVersion(disk.files["Kitchen"]));
    std::string error = Field(json, "error");
    if (code == kChangedMeanwhile)
      EXPECT_NE(error.find("changed elsewhere"), std::string::npos) << json;
    else
      EXPECT_NE(error.find("could not be saved (error 101)"), std::string::npos) << json;
    EXPECT_EQ(disk.files["Kitchen"], RoomText({"Kitchen"}));
  }
}

TEST(StudioNewRoomTest, NameRules) {
  TestWorld t;
  t.Starter();
  std::vector<std::pair<std::string, std::string>> refused = {
      {"", "A room needs a name."},
      {"   ", "A room needs a name."},
      {"Cupboard9", "at most 8 characters"},
      {"Vorlan.cfg", "one of the program's own files"},
      {"itemlist  ", "one of the program's own files"},
      {"VORLAN.LOG", "one of the program's own files"},
      {"a/b", "cannot hold"},
      {"..", "cannot name a file"},
      {"tab\tx", "control characters"},
      {"KITCHEN", "There is a room Kitchen already"},
      {"livingrm ", "There is a room Livingrm already"},
  };
  for (const auto& [name, why] : refused) {
    SCOPED_TRACE(name);
    auto before = t.disk.files;
    std::string json = StudioNewRoomJson(t.disk, name, "", -1, "");
    EXPECT_NE(Field(json, "error").find(why), std::string::npos) << json;
    EXPECT_EQ(t.disk.files, before);
  }
  EXPECT_EQ(NewRoomNameRefusal(t.disk, "Pantry  "), "");
  EXPECT_EQ(NewRoomNameRefusal(t.disk, "Caf\u00e9"), "");  // code page 437 0x82
}

TEST(StudioNewRoomTest, LinkedBackAsMakefiveLinks) {
  TestWorld t;
  t.Starter();
  std::vector<std::string> kitchen = t.Lines("Kitchen");
  std::string json =
      StudioNewRoomJson(t.disk, "Pantry ", "kitchen", 0, ContentVersion(t.disk.files["Kitchen"]));
  EXPECT_EQ(Field(json, "created"), "Pantry") << json;
  EXPECT_EQ(Field(json, "saved"), "Kitchen") << json;
  // The new room: its name as its title, the way back south to Kitchen.
  EXPECT_EQ(t.disk.files["Pantry"],
            RoomText({"Pantry", "", "", "", "", "", "Kitchen", "", "", "", "", ""}));
  kitchen[5] = "Pantry";
  EXPECT_EQ(t.Lines("Kitchen"), kitchen);
  EXPECT_EQ(Field(json, "version", json.find("linked")), ContentVersion(t.disk.files["Kitchen"]));
}

TEST(StudioNewRoomTest, ALinkThatCannotBeMadeWritesNothing) {
  TestWorld t;
  t.Starter();
  std::string version = ContentVersion(t.disk.files["Kitchen"]);
  auto before = t.disk.files;
  // Kitchen's south exit leads to LivingRm.
  std::string json = StudioNewRoomJson(t.disk, "Pantry", "Kitchen", 1, version);
  EXPECT_NE(Field(json, "error").find("Kitchen's south exit leads to LivingRm already"),
            std::string::npos)
      << json;
  EXPECT_EQ(t.disk.files, before);
  t.disk.files["Kitchen"] += "changed";
  before = t.disk.files;
  json = StudioNewRoomJson(t.disk, "Pantry", "Kitchen", 0, version);
  EXPECT_NE(Field(json, "error").find("changed elsewhere"), std::string::npos) << json;
  EXPECT_EQ(t.disk.files, before);
}

TEST(StudioMapTest, StarterWorldOnTheCompass) {
  TestWorld t;
  t.Starter();
  std::string json = StudioMapJson(t.disk, "KITCHEN ");
  auto places = Places(json);
  ASSERT_EQ(places.size(), 5u) << json;
  // DiningRm is north of Livingrm, Kitchen east of it.
  EXPECT_LT(places["DiningRm"].second, places["Livingrm"].second);
  EXPECT_EQ(places["DiningRm"].first, places["Livingrm"].first);
  EXPECT_GT(places["Kitchen"].first, places["Livingrm"].first);
  std::set<std::pair<int, int>> cells;
  for (auto& [file, at] : places) EXPECT_TRUE(cells.insert(at).second) << file << " shares a cell";
  EXPECT_NE(
      json.find("\"file\": \"Livingrm\", \"key\": \"Livingrm\", \"title\": \" First Room for"),
      std::string::npos);
  EXPECT_NE(json.find("\"start\": true"), std::string::npos);
  // The player's room, found from the position as the run holds it.
  std::size_t kitchen = json.find("{\"file\": \"Kitchen\"");
  EXPECT_LT(json.find("\"player\": true", kitchen), json.find("{\"file\"", kitchen + 1));
  for (const char* missing : {"fronhall", "desk", "botland", "Patio", "Upland"})
    EXPECT_NE(json.find("{\"name\": \"" + std::string(missing) + "\", \"x\""), std::string::npos)
        << missing;
  EXPECT_NE(json.find("\"kind\": \"exit\", \"exit\": 1, \"name\": \"fronhall\", \"to\": null"),
            std::string::npos);
  EXPECT_NE(
      json.find("\"kind\": \"exit\", \"exit\": 2, \"name\": \"Kitchen\", \"to\": \"Kitchen\""),
      std::string::npos);
  // The check's findings, with their rooms and lines.
  EXPECT_NE(json.find("\"room\": \"DiningRm\", \"line\": 6, \"text\": \"DiningRm: north leads to "
                      "\\\"Patio\\\""),
            std::string::npos)
      << json;
}

TEST(StudioMapTest, AGridKeepsNorthUpAndEastRight) {
  TestWorld t;
  t.disk.files["Vorlan.cfg"] = "1\r\nR11\r\n";
  auto name = [](int x, int y) { return "R" + std::to_string(x) + std::to_string(y); };
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      auto exit = [&](int dx, int dy) {
        int nx = x + dx, ny = y + dy;
        return nx < 0 || nx > 2 || ny < 0 || ny > 2 ? std::string() : name(nx, ny);
      };
      t.Room(name(x, y),
             {name(x, y), "A room.", "", "", "", exit(0, -1), exit(0, 1), exit(1, 0), exit(-1, 0)});
    }
  }
  auto places = Places(StudioMapJson(t.disk, ""));
  ASSERT_EQ(places.size(), 9u);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      auto [px, py] = places[name(x, y)];
      EXPECT_EQ(px - places["R11"].first, x - 1) << name(x, y);
      EXPECT_EQ(py - places["R11"].second, y - 1) << name(x, y);
    }
  }
}

}  // namespace
