// How a run ends and how an edit is left: a signal anywhere in play saves
// as Q does, and a Ctrl-C inside an editor command leaves only that command.
// (An edit over a room that changed: changed_room_test.cpp and
// change_check_names_test.cpp.)
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "editor/endings_test_util.h"
#include "shell/driver.h"

using namespace endings_test;

TEST(EndingsTest, ASignalAnywhereInPlaySavesAsQuitInTheRoomThePlayerIsIn) {
  struct Case {
    const char* what;
    int sig;
    std::vector<std::string> before;  // typed before the signal comes
    bool in_wait;                     // the signal cuts a note or a pause short
    std::string room;                 // saved in the settings
  } cases[] = {
      {"Ctrl-C at the prompt", SIGINT, {}, false, "Porch"},
      {"SIGTERM at the prompt", SIGTERM, {}, false, "Porch"},
      {"SIGHUP at the prompt", SIGHUP, {}, false, "Porch"},
      {"SIGHUP at the prompt after a walk", SIGHUP, {"e"}, false, "Garden"},
      {"Ctrl-C at a can't-go key wait", SIGINT, {"u"}, false, "Porch"},
      {"SIGTERM at a can't-go key wait", SIGTERM, {"u"}, false, "Porch"},
      // TAKE's question is no editor dialogue.
      {"Ctrl-C at TAKE's question", SIGINT, {"take"}, false, "Porch"},
      // The tune of the room just entered: the player is in that room.
      {"SIGTERM during a tune", SIGTERM, {"n"}, true, "Chapel"},
      // The pauses of a dark room just entered.
      {"Ctrl-C in a dark room's pause", SIGINT, {"s"}, true, "Cellar"},
      // Another signal than Ctrl-C inside a dialogue: the dialogue is
      // dropped, nothing of it written, and the run ends.
      {"SIGTERM inside MODIFY", SIGTERM, {"MODIFY", "Study", "Study"}, false, "Porch"},
      {"SIGHUP inside LINEITEM", SIGHUP, {"LINEITEM", "k", "3"}, false, "Porch"},
  };
  for (const Case& c : cases) {
    TestWorld t;
    PorchWorld(t);
    t.Room("Porch", {"Porch", "A wooden porch.", "Rain drums on the roof.", "", "", "Chapel",
                     "Cellar", "Garden", "Library", "", "", "a mat"});
    Settled(t, "Porch");
    auto rooms = Rooms(t);
    for (const auto& l : c.before) t.con.Type(l);
    if (c.in_wait)
      t.con.signal_in_wait = c.sig;
    else
      t.con.Type(FakeConsole::Signal(c.sig));
    t.con.Type("q");  // never read
    EXPECT_EQ(t.Run(), 128 + c.sig) << c.what;
    EXPECT_EQ(t.con.input, std::deque<std::string>{"q"}) << c.what;
    ExpectSavedIn(t, c.room, c.what);
    EXPECT_EQ(Rooms(t), rooms) << c.what;
  }
}

// Each editor command, Ctrl-C at each of its reads in turn: nothing of it is
// written, the room it was typed in is shown again with the prompt, and the
// run goes on to a Q that saves there.
TEST(EndingsTest, CtrlCInsideAnEditorCommandLeavesItWithNothingWritten) {
  const std::vector<std::vector<std::string>> scripts = {
      {"ZEEOUT", "k"},
      {"LINEITEM", "k", "3", "A new third line."},
      Join({{"MODIFY"}, RoomAnswers("Study"), {"n"}, RoomAnswers("Study"), {"y"}}),
      {"WRITEBOOK", "Page1", "a", "b", "c", "d", "Page2", "y"},
      {"JUSTLIKE", "memo", "Cellar", "k", "Cellar2"},
      Join({{"NEXTROOM", "memo", "Tower2"}, RoomAnswers("Gallery"), {"y"}}),
      Join({{"MAKEFIVE"}, RoomAnswers("Cave"), {"y", "k"}}),
  };
  for (const auto& script : scripts) {
    // The first line is the command at the prompt; the Ctrl-C replaces one
    // of the reads after it.
    for (std::size_t at = 1; at < script.size(); ++at) {
      const std::string what = script[0] + " at read " + std::to_string(at);
      TestWorld t;
      PorchWorld(t);
      Settled(t, "Porch");
      auto rooms = Rooms(t);
      for (std::size_t i = 0; i < at; ++i) t.con.Type(script[i]);
      t.con.Type(FakeConsole::Signal(SIGINT));
      t.con.Type("q");
      EXPECT_EQ(t.Run(), 0) << what;
      EXPECT_TRUE(t.con.input.empty()) << what;
      EXPECT_EQ(Rooms(t), rooms) << what;
      ExpectSavedIn(t, "Porch", what);
      // The Porch shown again, and the prompt that took the Q.
      const std::string& out = t.con.transcript;
      EXPECT_EQ(Count(out, kPorchShown), 2) << what;
      ASSERT_GE(out.size(), kPorchShown.size()) << what;
      EXPECT_EQ(out.substr(out.size() - kPorchShown.size()), kPorchShown) << what;
      // Not even JUSTLIKE's or NEXTROOM's memo is kept.
      EXPECT_TRUE(t.s.editor.Memo.empty()) << what;
    }
  }
}

TEST(EndingsTest, AfterCtrlCLeftADialogueTheNextCommandRunsWhole) {
  TestWorld t;
  PorchWorld(t);
  Settled(t, "Porch");
  for (const auto& l : {"LINEITEM", "k", "3"}) t.con.Type(l);
  t.con.Type(FakeConsole::Signal(SIGINT));
  for (const auto& l : {"LINEITEM", "k", "3", "Wet boots by the door."}) t.con.Type(l);
  t.con.Type(FakeConsole::Signal(SIGINT));  // at the prompt: the run ends
  EXPECT_EQ(t.Run(), 128 + SIGINT);
  EXPECT_EQ(t.Lines("Porch")[2], "Wet boots by the door.");
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "8\r\nPorch\r\n");
}
