/*
 * Exercises the studio's single-room answers (reading, previewing, saving, naming, creating, the
 * map) on small worlds held in memory. A test fills a disk, takes a version from a file's present
 * bytes where the call needs one, makes the call, then checks the JSON answer and, for calls that
 * can write, the bytes left behind. A stale form is played by changing the file between taking the
 * version and using it. Refusals are checked by comparing the files before and after. Each test
 * builds its own disk, so no test depends on another.
 */
#include "studio/studio_core.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "map/map_json.h"
#include "map/world_map.h"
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

// Takes at most twelve lines, since the copy has no bound of its own; the lines not given stay
// empty.
std::array<std::string, 12> Typed(std::vector<std::string> lines) {
  std::array<std::string, 12> out;
  for (std::size_t i = 0; i < lines.size(); ++i) out[i] = lines[i];
  return out;
}

// A disk whose writes fail with a given code, as the browser's store
// answers when the file changed under the form.
class RefusingDisk : public MemDisk {
 public:
  // Every write is answered with this code and stores nothing, while reads still come from the
  // files map.
  int code = kChangedMeanwhile;
  int Replace(const std::string&, std::string_view) override { return code; }
};

TEST(StudioRoomTest, ReadsTheTwelveLinesAsTheGameDoes) {
  TestWorld t;
  std::string long_line(100, 'x');
  // The literal is split after \x1A because the a and f of "after" are hex digits and would be
  // taken into the escape.
  t.disk.files["Kitchen"] = "Kitchen \r\n" + long_line + "\r\nLine three\nfour\x1A" + "after";
  std::string json = StudioRoomJson(t.disk, "KITCHEN ");
  EXPECT_EQ(Field(json, "file"), "Kitchen");
  // A long line keeps its first 80 characters; a lone LF ends a line; 0x1A
  // ends the data and every later line reads as empty.
  EXPECT_NE(json.find("\"lines\": [\"Kitchen \", \"" + std::string(80, 'x') +
                      "\", \"Line three\", \"four\", \"\", \"\""),
            std::string::npos)
      << json;
  // The version covers all the file's bytes, also those the twelve lines leave out: the 20
  // characters cut from the long line and what follows 0x1A.
  EXPECT_EQ(Field(json, "version"), ContentVersion(t.disk.files["Kitchen"]));
  EXPECT_EQ(Field(StudioRoomJson(t.disk, "Pantry"), "error"),
            "There is no room Pantry in this world.");
}

TEST(StudioRoomTest, CodePage437ShowsAsItLooks) {
  TestWorld t;
  t.Room("Tower", {"Tower", "\xC9\xCD\xBB caf\x82"});
  std::string json = StudioRoomJson(t.disk, "tower");
  EXPECT_NE(json.find("\"╔═╗ café\""), std::string::npos) << json;
  // The length counts characters as stored in the file, one byte each: 8 here, though the typed
  // UTF-8 takes 13 bytes.
  EXPECT_EQ(StudioPreviewJson("café ☺ €"), "{\"shows\": \"café ☺ ?\", \"length\": 8}");
}

TEST(StudioSaveTest, WritesTheRoomFileWholeInTheGamesForm) {
  TestWorld t;
  t.Starter();
  // Taken before the save, as a form holds the version of the file it opened.
  std::string version = ContentVersion(t.disk.files["Kitchen"]);
  std::vector<std::string> lines = t.Lines("Kitchen");
  // Typed in UTF-8; the file must hold the é as the single byte 0x82, which the expected lines
  // take on below.
  lines[0] = "Kitchen café";
  lines[5] = "Pantry";
  std::string json = StudioSaveJson(t.disk, "kitchen", Typed(lines), version);
  EXPECT_EQ(Field(json, "saved"), "Kitchen") << json;
  lines[0] = "Kitchen caf\x82";
  EXPECT_EQ(t.disk.files["Kitchen"], RoomText(lines));
  // The answer carries the version of the new content, so a next save can go on from it without
  // opening the room again.
  EXPECT_EQ(Field(json, "version"), ContentVersion(t.disk.files["Kitchen"]));
  // The room was asked for as "kitchen"; the save must go to the file's own spelling and not make
  // a second file beside it.
  EXPECT_EQ(t.disk.files.count("kitchen"), 0u);
}

TEST(StudioSaveTest, RefusalsLeaveTheFileAsItWas) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool stale;
    std::string error;
  };
  // The limit counts converted characters: 80 letters and an é are 82 bytes of UTF-8 but 81
  // characters in the file, and 81 is what the refusal must say.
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
    // Taken after the other writer's "x", because a refused save must keep that change and not
    // bring back the older content.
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
    // The version matches, so the check against the file's content passes and only the disk's own
    // answer can refuse the save.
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
  // Vorlan.cfg has ten characters, yet the reason expected is that the program owns it, not the
  // limit of 8. Trailing spaces and letter case do not get a taken name through.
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
    // An empty from and direction -1 ask for a room without a link, so the name alone decides.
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
  // The search starts at "linked" to read the version that goes with the changed Kitchen, not one
  // given earlier in the answer.
  EXPECT_EQ(Field(json, "version", json.find("linked")), ContentVersion(t.disk.files["Kitchen"]));
}

TEST(StudioNewRoomTest, ALinkThatCannotBeMadeWritesNothing) {
  TestWorld t;
  t.Starter();
  std::string version = ContentVersion(t.disk.files["Kitchen"]);
  // The whole disk is compared, so a Pantry created before the link was refused would show as
  // well.
  auto before = t.disk.files;
  // Kitchen's south exit leads to LivingRm.
  std::string json = StudioNewRoomJson(t.disk, "Pantry", "Kitchen", 1, version);
  EXPECT_NE(Field(json, "error").find("Kitchen's south exit leads to LivingRm already"),
            std::string::npos)
      << json;
  EXPECT_EQ(t.disk.files, before);
  // North is free, so this time only the outdated version can be the reason for the refusal.
  t.disk.files["Kitchen"] += "changed";
  before = t.disk.files;
  json = StudioNewRoomJson(t.disk, "Pantry", "Kitchen", 0, version);
  EXPECT_NE(Field(json, "error").find("changed elsewhere"), std::string::npos) << json;
  EXPECT_EQ(t.disk.files, before);
}

TEST(StudioMapTest, TheMapToolsMapWithTheNamesAndThePlayer) {
  TestWorld t;
  t.Starter();
  t.Room("Caf\x82", {"Caf\x82"});
  std::string json = StudioMapJson(t.disk, "KITCHEN ");
  // The map tool's own JSON map, whole.
  std::size_t at = json.find(", \"map\": ");
  // Must stop the test when the text is missing: npos + 9 would wrap round to 8 and compare the
  // wrong part. The 9 is the length of the searched text.
  ASSERT_NE(at, std::string::npos) << json;
  EXPECT_EQ(json.substr(at + 9), MapJson(ReadWorldMap(t.disk)) + "}");
  // A name per node in the map's order, null for the missing names: the
  // room files in byte order, the code page 437 name as its bytes.
  EXPECT_EQ(json.substr(0, json.find(']') + 1),
            "{\"keys\": [\"Caf\\u0082\", \"DiningRm\", \"Heaven\", \"Hell\", \"Kitchen\", "
            "\"Livingrm\", null, null, null, null, null, null, null, null, null]");
  // The player's position names Kitchen in another letter case.
  EXPECT_NE(json.find("\"player\": 4, "), std::string::npos) << json;
  // No player is null and not 0, because 0 is a real node, here the café room.
  EXPECT_NE(StudioMapJson(t.disk, "").find("\"player\": null, "), std::string::npos);
  EXPECT_NE(StudioMapJson(t.disk, "Nowhere").find("\"player\": null, "), std::string::npos);
}

}  // namespace
