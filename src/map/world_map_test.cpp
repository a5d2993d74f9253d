// Reading a world folder into its map: files, lookups, links, reach.
#include "map/world_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "map/check.h"
#include "map/map_test_helpers.h"
#include "support/test.h"
#include "world/named_rooms.h"
#include "world/names.h"

using maptest::All;
using maptest::At;
using maptest::ExitsRoom;
using maptest::Has;
using maptest::ReadOnlyDisk;
using maptest::RoomText;
using maptest::RoomView;

namespace {

const Link* FindLink(const RoomView& room, LinkKind kind, int exit = 0) {
  for (const Link& l : room.links)
    if (l.kind == kind && (kind != LinkKind::kExit || l.exit == exit)) return &l;
  return nullptr;
}

}  // namespace

TEST(WorldMapTest, LinesAreCountedAsTheReaderSeesThem) {
  const std::string twelve = RoomText({"Title"});
  std::string lf_only, cr_only, unended;
  for (int i = 0; i < 12; ++i) {
    lf_only += "x\n";
    cr_only += "x\r";
    unended += i == 11 ? "x" : "x\r\n";
  }
  struct Case {
    const char* what;
    std::string content;
    int lines;
  } cases[] = {
      {"twelve CR LF lines", twelve, 12},
      {"the last line without a line end", unended, 12},
      {"an empty thirteenth line", twelve + "\r\n", 13},
      {"lone LF line ends", lf_only, 12},
      {"lone CR line ends", cr_only, 12},
      {"an empty file", "", 0},
      {"a Ctrl-Z ends the data",
       "a\r\nb\r\nc\x1A"
       "d\r\ne\r\n",
       3},
      {"a Ctrl-Z right after a line end", "a\r\nb\r\n\x1A", 2},
      {"five lines", "1\r\n2\r\n3\r\n4\r\n5\r\n", 5},
  };
  for (const Case& c : cases) {
    ReadOnlyDisk disk;
    disk.files["Room"] = c.content;
    WorldMap map = ReadWorldMap(disk);
    ASSERT_TRUE(Has(map, "Room")) << c.what;
    EXPECT_EQ(At(map, "Room").line_count, c.lines) << c.what;
  }
}

TEST(WorldMapTest, LongLinesAreNotedAndCutInTheRecord) {
  ReadOnlyDisk disk;
  std::string eighty(80, 'a'), wide(95, 'b');
  disk.files["Room"] =
      RoomText({"Title", eighty, wide, "", "", wide}) + std::string(200, 'c') + "\r\n";
  WorldMap map = ReadWorldMap(disk);
  const RoomView& room = At(map, "Room");
  EXPECT_EQ(room.long_lines,
            (std::vector<std::pair<int, std::size_t>>{{3, 95}, {6, 95}, {13, 200}}));
  EXPECT_EQ(room.lines[1], eighty);
  EXPECT_EQ(room.lines[5], wide.substr(0, 80));
  EXPECT_EQ(room.links.at(0).name, wide.substr(0, 80));
  EXPECT_EQ(room.lines[2], "");  // the description's lines 3 to 5 are not kept
  EXPECT_EQ(room.line_count, 13);

  // A line far past any cut is counted whole, in a file read at once and
  // in one read in parts; 100,000,000 and more is said as such.
  for (std::size_t length : {std::size_t{20000}, std::size_t{200000}}) {
    ReadOnlyDisk long_disk;
    long_disk.files["Room"] = RoomText({"Title", std::string(length, 'x')});
    WorldMap long_map = ReadWorldMap(long_disk);
    EXPECT_EQ(At(long_map, "Room").long_lines,
              (std::vector<std::pair<int, std::size_t>>{{2, length}}));
  }
}

TEST(WorldMapTest, ExitsFindFilesAsTheCommandsDo) {
  ReadOnlyDisk disk;
  disk.files["Vorlan.cfg"] = "1\r\nhall\r\n";
  // GetRoom keeps 20 characters of a name: the junk after the spaces is cut.
  disk.files["Hall"] = ExitsRoom("Hall", {"KITCHEN ", "kitchen", "Kitchen             junk", "  ",
                                          "Den/x", "Kitchen        x"});
  disk.files["Kitchen"] = ExitsRoom("Kitchen", {"", "Hall"});
  WorldMap map = ReadWorldMap(disk);
  const RoomView& hall = At(map, "Hall");
  ASSERT_EQ(hall.links.size(), 6u);
  const char* targets[] = {"Kitchen", "Kitchen", "Kitchen", "", "", ""};
  for (int exit = 0; exit < 6; ++exit)
    EXPECT_EQ(FindLink(hall, LinkKind::kExit, exit)->target, targets[exit]) << ExitWord(exit);
  EXPECT_EQ(FindLink(hall, LinkKind::kExit, 3)->name, "  ");
}

TEST(WorldMapTest, OnlyRegularFilesOtherThanTheProgramsOwnAreRooms) {
  ReadOnlyDisk disk;
  disk.files["Vorlan.cfg"] = "1\r\nHall\r\n";
  disk.files["Vorlan.log"] = "New Build on Livingrm.\r\n";
  disk.files["ITEMLIST"] = "\r\n";
  disk.files["itemlist"] = "\r\n";
  disk.files["Hall"] = ExitsRoom("Hall", {"Cellar"});
  disk.directories["Cellar"] = true;
  WorldMap map = ReadWorldMap(disk);
  std::vector<std::string> rooms;
  for (auto& [file, room] : All(map)) rooms.push_back(file);
  EXPECT_EQ(rooms, std::vector<std::string>{"Hall"});
  EXPECT_EQ(At(map, "Hall").links.at(0).target, "");  // a folder opens no room
}

TEST(WorldMapTest, AnExitToTheSettingsFileLoadsItAsTheGameWould) {
  ReadOnlyDisk disk;
  disk.files["Vorlan.cfg"] = "1\r\nHall\r\n";
  disk.files["Hall"] = ExitsRoom("Hall", {"vorlan.cfg"});
  WorldMap map = ReadWorldMap(disk);
  ASSERT_TRUE(Has(map, "Vorlan.cfg"));
  EXPECT_FALSE(At(map, "Vorlan.cfg").room_file);
  EXPECT_TRUE(At(map, "Vorlan.cfg").reached);
  EXPECT_EQ(At(map, "Vorlan.cfg").lines[1], "Hall");
}

TEST(WorldMapTest, SettingsFileGivesTheStartRoom) {
  struct Case {
    const char* what;
    const char* settings;  // null: no file
    bool file;
    int counter_error;
    const char* position;
    const char* room;
  } cases[] = {
      {"a plain start", "3\r\nLIVINGRM\r\n", true, 0, "LIVINGRM", "Livingrm"},
      {"a counter with words after it", "  7 runs\r\nlivingrm  \r\n", true, 0, "livingrm  ",
       "Livingrm"},
      {"a start that names no room", "1\r\nAttic\r\n", true, 0, "Attic", ""},
      {"an empty start", "1\r\n\r\n", true, 0, "", ""},
      {"a counter that is no number", "one\r\nLivingrm\r\n", true, 106, "Livingrm", "Livingrm"},
      {"no settings file", nullptr, false, 0, "", ""},
  };
  for (const Case& c : cases) {
    ReadOnlyDisk disk;
    disk.files["Livingrm"] = ExitsRoom("Living", {});
    if (c.settings) disk.files["Vorlan.cfg"] = c.settings;
    // StartRoom holds strings of its own, so this copy may outlive the map, which is gone after
    // this statement.
    StartRoom start = ReadWorldMap(disk).start;
    EXPECT_EQ(start.settings_file, c.file) << c.what;
    EXPECT_EQ(start.counter_error, c.counter_error) << c.what;
    EXPECT_EQ(start.position, c.position) << c.what;
    EXPECT_EQ(start.room, c.room) << c.what;
  }
}

TEST(WorldMapTest, ReachFollowsExitsPagesAndTheRoomsTheProgramNames) {
  ReadOnlyDisk disk;
  disk.files["Vorlan.cfg"] = "1\r\nGate\r\n";
  disk.files["Gate"] = ExitsRoom("Gate", {"Road"});
  disk.files["Road"] = ExitsRoom("Road", {"", "Gate"});
  // A book: READ leads on, UNR back; neither is an exit.
  disk.files["Book"] = ExitsRoom("Book *Page2        @Road", {}, "read");
  disk.files["Page2"] = ExitsRoom("Page2 *Road        @Book", {}, "READ");
  disk.files["Hallclos"] = ExitsRoom("Closet", {"", "", "", "", "", "Gate"});
  disk.files["HEAVEN"] = ExitsRoom("Heaven", {});
  disk.files["hell"] = ExitsRoom("Hell", {});
  // LOOK follows the "*" of a room with an Itemlist; an "*" without one
  // and an "@" outside a page lead nowhere.
  disk.files["Shelf"] = ExitsRoom("Shelf *Vase", {}, "vase");
  disk.files["Vase"] = ExitsRoom("Vase", {});
  disk.files["Sign"] = ExitsRoom("Sign *Secret  @Secret2", {});
  disk.files["Secret"] = ExitsRoom("Secret", {});
  disk.files["Secret2"] = ExitsRoom("Secret2", {});
  disk.files["Lost"] = ExitsRoom("Lost", {"Book", "Shelf", "Sign"});
  WorldMap map = ReadWorldMap(disk);

  std::map<std::string, bool> reached;
  for (auto& [file, room] : All(map)) reached[file] = room.reached;
  EXPECT_EQ(reached, (std::map<std::string, bool>{{"Book", false},
                                                  {"Gate", true},
                                                  {"HEAVEN", true},
                                                  {"Hallclos", true},
                                                  {"Lost", false},
                                                  {"Page2", false},
                                                  {"Road", true},
                                                  {"Secret", false},
                                                  {"Secret2", false},
                                                  {"Shelf", false},
                                                  {"Sign", false},
                                                  {"Vase", false},
                                                  {"hell", true}}));

  // Through the lost room's exits the book, the shelf and the sign are
  // reached too, and what they lead to.
  disk.files["Road"] = ExitsRoom("Road", {"Lost", "Gate"});
  map = ReadWorldMap(disk);
  for (auto& [file, room] : All(map))
    EXPECT_EQ(room.reached, file != "Secret" && file != "Secret2") << file;

  const RoomView& book = At(map, "Book");
  EXPECT_TRUE(book.page);
  ASSERT_NE(FindLink(book, LinkKind::kRead), nullptr);
  EXPECT_EQ(FindLink(book, LinkKind::kRead)->name, "PAGE2   ");
  EXPECT_EQ(FindLink(book, LinkKind::kRead)->target, "Page2");
  EXPECT_EQ(FindLink(book, LinkKind::kUnread)->name, "ROAD    ");
  EXPECT_EQ(FindLink(At(map, "Shelf"), LinkKind::kLook)->target, "Vase");
  EXPECT_EQ(At(map, "Sign").links.size(), 2u);
  for (const Link& l : At(map, "Sign").links) EXPECT_EQ(l.kind, LinkKind::kMarker);
  EXPECT_EQ(At(map, "hell").named_by, (std::vector<std::string>{"DAMN", "PRAY"}));
  EXPECT_EQ(At(map, "Gate").named_by, std::vector<std::string>{"start"});
}

TEST(WorldMapTest, StarterWorldIsReadWithoutWritingAnything) {
  TestWorld t;
  t.Starter();
  ReadOnlyDisk disk;
  disk.files = t.disk.files;
  WorldMap map = ReadWorldMap(disk);
  EXPECT_EQ(map.RoomCount(), 5u);
  for (auto& [file, room] : All(map)) {
    EXPECT_TRUE(room.reached) << file;
    EXPECT_EQ(room.line_count, 12) << file;
  }
  EXPECT_EQ(map.start.room, "Livingrm");
  EXPECT_EQ(disk.files, t.disk.files);
}

TEST(WorldMapTest, TakeAndLookLeadWhereTheGameSendsThePlayer) {
  ReadOnlyDisk disk;
  disk.files["Vorlan.cfg"] = "1\r\nHall\r\n";
  // TAKE K: the eight characters after the K in the title line, "SHED1";
  // "Vase" is not in capitals there, so no answer leads on from it.
  disk.files["Hall"] = ExitsRoom("Hall KShed1", {"Garden"}, "vase k");
  disk.files["Shed1"] = ExitsRoom("Shed1", {"", "Hall"});
  disk.files["Garden"] = ExitsRoom("Garden *Pond", {"", "Hall"}, "pond");
  disk.files["Pond"] = ExitsRoom("Pond", {});
  // A page whose Itemlist begins with READ: TAKE turns the page at once,
  // whatever the answer.
  disk.files["Book"] = ExitsRoom("Book *Page2", {}, "READ me");
  disk.files["Page2"] = ExitsRoom("Page2 @Book", {}, "read");
  WorldMap map = ReadWorldMap(disk);

  struct Want {
    const char* room;
    LinkKind kind;
    const char* via;
    const char* name;
    const char* target;
  } wants[] = {
      {"Hall", LinkKind::kTake, "K", "SHED1", "Shed1"},
      {"Garden", LinkKind::kLook, "", "POND    ", "Pond"},
      {"Book", LinkKind::kTake, "READ ME", "PAGE2   ", "Page2"},
      {"Book", LinkKind::kLook, "READ", "PAGE2   ", "Page2"},
      {"Page2", LinkKind::kLook, "UNR", "BOOK    ", "Book"},
  };
  for (const Want& w : wants) {
    bool found = false;
    for (const Link& l : At(map, w.room).links)
      found = found || (l.kind == w.kind && l.via == w.via && l.name == w.name &&
                        l.target == w.target && l.Followed());
    EXPECT_TRUE(found) << w.room << " " << w.via << " " << w.name;
  }
  for (const Link& l : At(map, "Hall").links)
    EXPECT_TRUE(l.kind != LinkKind::kTake || l.via == "K" || l.quiet) << l.via;
  // Reached only by TAKE and by LOOK; the book by nothing.
  EXPECT_TRUE(At(map, "Shed1").reached);
  EXPECT_TRUE(At(map, "Pond").reached);
  EXPECT_FALSE(At(map, "Book").reached);
  // An empty Itemlist offers nothing to take.
  for (const Link& l : At(map, "Shed1").links) EXPECT_NE(l.kind, LinkKind::kTake);
}

TEST(WorldMapTest, TheReadmeGardenLeadsToShed1AndNowhereElse) {
  ReadOnlyDisk disk;
  disk.files["Vorlan.cfg"] = "1\r\nGarden\r\n";
  disk.files["Garden"] = ExitsRoom("Garden LIGHT KShed1", {}, "a rusty key");
  disk.files["Shed1"] = ExitsRoom("Shed1", {});
  WorldMap map = ReadWorldMap(disk);
  std::vector<std::pair<std::string, std::string>> loud;
  for (const Link& l : At(map, "Garden").links)
    if (l.kind == LinkKind::kTake && !l.quiet) loud.emplace_back(l.via, l.target);
  EXPECT_EQ(loud, (std::vector<std::pair<std::string, std::string>>{{"K", "Shed1"}}));
  EXPECT_TRUE(At(map, "Shed1").reached);
  // The T of LIGHT and the S of KShed1 are in the item list too (rusty),
  // but lead nowhere anyone meant: no finding of TAKE.
  EXPECT_EQ(maptest::TextsOf(CheckWorld(map), FindingKind::kMissingTake),
            std::vector<std::string>{});
}

TEST(WorldMapTest, TheRoomsTheProgramNamesComeFromTheGamesTable) {
  // Every room of the table is reached and says by what, whatever its case.
  ReadOnlyDisk disk;
  disk.files["Vorlan.cfg"] = "1\r\nStart\r\n";
  disk.files["Start"] = ExitsRoom("Start", {});
  for (const NamedRoom& room : NamedRooms())
    disk.files[NameKey(room.name)] = ExitsRoom(std::string(room.name), {});
  WorldMap map = ReadWorldMap(disk);
  for (const NamedRoom& room : NamedRooms()) {
    const RoomView& found = At(map, NameKey(room.name));
    EXPECT_TRUE(found.reached) << room.name;
    EXPECT_NE(std::find(found.named_by.begin(), found.named_by.end(), room.by),
              found.named_by.end())
        << room.name;
  }
  EXPECT_EQ(At(map, "HELL").named_by, (std::vector<std::string>{"DAMN", "PRAY"}));
}

TEST(WorldMapTest, EachTakeRoomOnceUnderItsShortestAnswer) {
  ReadOnlyDisk disk;
  disk.files["Vorlan.cfg"] = "1\r\nHall\r\n";
  // L begins LAMP in the list, and so does A the word A: both meant. M and
  // P (inside LAMP), the blank, the comma (in no title) and the blank
  // answer lead somewhere too, but nobody means them. A longer answer
  // from the same place (LAMP for L) leads to the same room.
  disk.files["Hall"] = ExitsRoom("Hall LAMPShed", {}, "a lamp, a rope");
  disk.files["Ampshed"] = ExitsRoom("Ampshed", {});
  disk.files["Hall lam"] = ExitsRoom("Hall lam", {});
  WorldMap map = ReadWorldMap(disk);
  std::vector<std::tuple<std::string, std::string, bool>> takes;
  std::vector<std::pair<std::string, std::string>> looks;
  for (const Link& l : At(map, "Hall").links) {
    if (l.kind == LinkKind::kTake) takes.emplace_back(l.via, l.name, l.quiet);
    if (l.kind == LinkKind::kLook) looks.emplace_back(l.via, l.name);
  }
  EXPECT_EQ(takes,
            (std::vector<std::tuple<std::string, std::string, bool>>{{" ", "LAMPSHED", true},
                                                                     {"L", "AMPSHED", false},
                                                                     {"A", "MPSHED", false},
                                                                     {"M", "PSHED", true},
                                                                     {"P", "SHED", true},
                                                                     {",", "HALL LAM", true},
                                                                     {"", "ALL LAMP", true}}));
  // LOOK at anything the Itemlist holds, without a "*": the first eight.
  EXPECT_EQ(looks, (std::vector<std::pair<std::string, std::string>>{{"", "HALL LAM"}}));
  EXPECT_TRUE(At(map, "Ampshed").reached);
  EXPECT_TRUE(At(map, "Hall lam").reached);
}
