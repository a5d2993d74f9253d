// Editor commands inside whole runs: failed writes, runs that end inside a
// command, and a world built at the play prompt and then played.
#include <gtest/gtest.h>

#include "editor/editor_test_util.h"

using namespace editor_test;

TEST(EditorRunTest, AFailedRoomWriteEndsTheRunWithCode4AndKeepsTheOldFile) {
  struct Case {
    const char* what;
    std::string start;
    std::vector<std::string> script;
    std::string blocked;               // a directory stands in its place
    std::vector<std::string> written;  // files the run did write before it
    std::string named{};               // the name as the message gives it, when typed otherwise
  } cases[] = {
      {"lineitem", "Library", {"LINEITEM", "k", "2", "new"}, "Library", {}},
      {"lineitem, no change", "Library", {"LINEITEM", "k", "0"}, "Library", {}},
      {"modify", "Hall", Join({{"MODIFY"}, RoomAnswers("Study"), {"y"}}), "Study", {}},
      {"modify over a room",
       "Hall",
       Join({{"MODIFY"}, RoomAnswers("cellar"), {"y"}}),
       "Cellar",
       {},
       "cellar"},
      {"writebook", "Hall", {"WRITEBOOK", "Page1", "a", "b", "c", "d", "Page2", "y"}, "Page1", {}},
      {"justlike", "Hall", {"JUSTLIKE", "m", "Cellar", "k", "Cellar2"}, "Cellar2", {}},
      {"nextroom copy",
       "Hall",
       Join({{"NEXTROOM", "m", "Tower2"}, RoomAnswers("Gallery"), {"y"}}),
       "Tower2",
       {}},
      {"nextroom room",
       "Hall",
       Join({{"NEXTROOM", "m", "Tower2"}, RoomAnswers("Gallery"), {"y"}}),
       "Gallery",
       {"Tower2"}},
      {"makefive",
       "Hall",
       Join({{"MAKEFIVE"}, RoomAnswers("Cave"), {"y", "k"}}),
       "Cave3",
       {"Cave1", "Cave2"}},
  };
  for (const Case& c : cases) {
    TestWorld t;
    SmallWorld(t);
    Settled(t, c.start);
    t.disk.directories[c.blocked] = true;
    auto before = t.disk.files;
    for (const auto& l : c.script) t.con.Type(l);
    t.con.Type("q");
    EXPECT_EQ(t.Run(), 4) << c.what;
    std::string named = c.named.empty() ? c.blocked : c.named;
    EXPECT_NE(t.con.transcript.find("\nError in Opening File " + named + "\n"), std::string::npos)
        << c.what;
    // The old files stay whole; nothing of the end of a run is written.
    auto after = t.disk.files;
    for (const std::string& f : c.written) EXPECT_EQ(after.erase(f), 1u) << c.what << " " << f;
    EXPECT_EQ(after, before) << c.what;
    EXPECT_EQ(t.con.input, std::deque<std::string>{"q"}) << c.what;
  }
}

TEST(EditorRunTest, CommandsThatLeaveNoRoomToLoadEndTheRunAsQuit) {
  struct Case {
    const char* what;
    std::string start;
    std::vector<std::string> script;
    std::string shown;  // the last thing on the screen
  } cases[] = {
      // NEXTROOM goes north first; without a north exit the name is empty.
      {"nextroom without a north exit", "Shed", {"NEXTROOM", "m", "Copy"}, "NSEWUDHQ ?: "},
      {"justlike of an empty name", "Hall", {"JUSTLIKE", "m", "", "k", "Copy"}, "Room to Copy\n"},
      {"nextroom saved under an empty name",
       "Hall",
       {"NEXTROOM", "m", ""},
       "Save As File Name(8 Char):\n\nA round tower.\nWind howls.\n\n\n\nHall\n\n\n\n\nstairs\n"},
  };
  for (const Case& c : cases) {
    TestWorld t;
    SmallWorld(t);
    Settled(t, c.start);
    auto rooms = t.disk.files;
    for (const auto& l : c.script) t.con.Type(l);
    t.con.Type("q");
    EXPECT_EQ(t.Run(), 0) << c.what;
    const std::string& out = t.con.transcript;
    ASSERT_GE(out.size(), c.shown.size()) << c.what;
    EXPECT_EQ(out.substr(out.size() - c.shown.size()), c.shown) << c.what;
    // Saved as Q saves, in the room where the command was typed.
    EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "8\r\n" + c.start + "\r\n") << c.what;
    std::vector<std::string> log = t.Lines("Vorlan.log");
    ASSERT_EQ(log.size(), 9u) << c.what;
    EXPECT_EQ(log[2], "Vorlan Attempt Number 7") << c.what;
    EXPECT_EQ(log[3], t.Lines(c.start)[0]) << c.what;
    EXPECT_TRUE(t.disk.files.count("ITEMLIST")) << c.what;
    auto after = t.disk.files;
    for (const char* f : {"Vorlan.cfg", "Vorlan.log", "ITEMLIST"}) {
      after.erase(f);
      rooms.erase(f);
    }
    EXPECT_EQ(after, rooms) << c.what;
  }
}

TEST(EditorRunTest, UnrOnAPageWithoutAnAtTargetEndsTheRunAsQuitOnThatPage) {
  // WRITEBOOK in a room without a west exit writes such a page; UNR goes up
  // first, and without an up exit the next turn has no room to load.
  TestWorld t;
  SmallWorld(t);
  Settled(t, "Page1");
  t.disk.files["Itemlist"] = "sword";
  t.Room("Page1",
         {"Page1*Next        @", "Chapter one.", "", "", "", "", "", "", "", "", "", "READ"});
  auto rooms = t.disk.files;
  t.con.Type("UNR");
  t.con.Type("k");  // "You fume with impatience !"
  t.con.Type("q");
  EXPECT_EQ(t.Run(), 0);
  EXPECT_EQ(t.con.input, std::deque<std::string>{"q"});
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "8\r\nPage1\r\n");
  std::vector<std::string> log = t.Lines("Vorlan.log");
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[3], "Page1*Next        @");
  EXPECT_EQ(log[4], "Chapter one.");
  EXPECT_EQ(t.disk.files.at("Itemlist"), "sword\r\n\r\n");  // written back
}

TEST(EditorRunTest, InputEndingInsideADialogueEndsTheRunAsQuitWithoutARoomFile) {
  struct Case {
    const char* what;
    std::vector<std::string> script;
    std::string position;  // saved in the settings
  } cases[] = {
      {"modify", {"w", "MODIFY", "Study", "Study", "Walls."}, "Library"},
      {"writebook, which had moved west", {"WRITEBOOK", "Page1", "a"}, "Hall"},
      {"justlike, after naming the source", {"JUSTLIKE", "m", "Cellar", "k"}, "Hall"},
      {"nextroom, in the room dialogue", Join({{"NEXTROOM", "m", "Tower2"}, {"Gallery"}}), "Hall"},
      {"makefive, at the key", Join({{"MAKEFIVE"}, RoomAnswers("Cave"), {"y"}}), "Hall"},
  };
  for (const Case& c : cases) {
    TestWorld t;
    SmallWorld(t);
    Settled(t, "Hall");
    auto rooms = t.disk.files;
    for (const auto& l : c.script) t.con.Type(l);
    EXPECT_EQ(t.Run(), 0) << c.what;
    EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "8\r\n" + c.position + "\r\n") << c.what;
    EXPECT_TRUE(t.disk.files.count("ITEMLIST")) << c.what;
    auto after = t.disk.files;
    for (const char* f : {"Vorlan.cfg", "Vorlan.log", "ITEMLIST"}) {
      after.erase(f);
      rooms.erase(f);
    }
    EXPECT_EQ(after, rooms) << c.what;
  }
}
