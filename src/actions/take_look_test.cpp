#include <gtest/gtest.h>

#include "actions/actions.h"
#include "play/play_loop.h"
#include "support/test.h"

namespace {

// A whole play loop from a room; ends with the typed Q.
void PlayFrom(TestWorld& t, const std::string& room, const std::vector<std::string>& lines) {
  t.s.world.Position = room;
  t.s.world.Oldposition.clear();
  for (auto& l : lines) t.con.Type(l);
  t.con.Type("q");
  PlayLoop(t.s);
}

bool Shown(const TestWorld& t, const std::string& text) {
  return t.con.transcript.find(text) != std::string::npos;
}

// A room with capitals in its title line, a "*" to look through, and rooms
// that show the odd targets: the room itself, an empty target, the current
// room spelt in capitals, an item list of full length.
class ActionTakeLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.Room("Vault", {"Vault with a GEMstone, a lamp and a KEYcellar *Study", "vault text", "", "",
                     "", "", "", "", "", "", "", "gem, key, lamp"});
    t.Room("Study", {"Study", "study text"});
    t.Room("Bare", {"Bare *Study", "bare text"});
    t.Room("LOOPHOLE", {"XLOOPHOLE", "", "", "", "", "", "", "", "", "", "", "x"});
    t.Room("Edge", {"EdgeX", "", "", "", "", "", "", "", "", "", "", "x"});
    t.Room("Kitchen",
           {"Kitchen XKITCHEN", "kitchen text", "", "", "", "", "", "", "", "", "", "x"});
    t.Room("Long", {"Long", "", "", "", "", "", "", "", "", "", "", std::string(79, 'a') + "b"});
    t.Room("Hatstand", {"Hatstand", "", "", "", "", "", "", "", "", "", "", "hat"});
    t.Room("Mirror", {"Mirror *Study", "", "", "", "", "", "", "", "", "", "", "Looking glass"});
    t.Room("Chapel", {"Chapel", "", "", "", "", "", "", "", "", "", "", "Prayer book"});
  }

  TestWorld t;
};

}  // namespace

TEST_F(ActionTakeLookTest, TakeFollowsTheObjectInTheTitleLine) {
  struct Case {
    const char* room;
    std::string answer;
    const char* position;  // after the command
    bool refused;          // "You can't take that." and a key
  } cases[] = {
      {"Vault", "gem", "EMSTONE,", false},
      {"Vault", "Key", "EYCELLAR", false},
      {"Vault", "KEY", "EYCELLAR", false},
      // In the item list but not in capitals in the title line: the
      // title line's first eight characters.
      {"Vault", "lamp", "VAULT WI", false},
      // Any piece of the item list will do, across items too.
      {"Vault", "y, l", "VAULT WI", false},
      {"Vault", "", "AULT WIT", false},  // an empty part is always found
      {"Vault", "sword", "Vault", true},
      {"Vault", "gem, key, lamp, sword", "Vault", true},
      {"Bare", "", "Bare", true},
      {"LOOPHOLE", "x", "LOOPHOLE", true},  // the title line names the room itself
      {"Edge", "x", "Edge", false},         // empty target: the parser puts it back
      {"Kitchen", "x", "KITCHEN", false},   // other letters count as a move
      // Only the first 80 characters of the answer count.
      {"Long", std::string(79, 'a') + "b" + "zzzzz", "LONG", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.room) + " / " + c.answer);
    Command(t, c.room, {"take", c.answer, ""});
    const World& w = t.s.world;
    EXPECT_EQ(w.Position.str(), c.position);
    EXPECT_EQ(t.s.play.InputLine.str(), UpperCase(w.record.Line12));
    EXPECT_EQ(t.s.actions.TakeWhat.str(), UpperCase(c.answer.substr(0, 80)));
    EXPECT_EQ(t.con.transcript, std::string("\nNSEWUDHQ ?: \n\nTAKE WHAT ?: \n") +
                                    (c.refused ? "You can't take that.\n" : ""));
    EXPECT_EQ(t.con.keys_read, c.refused ? 1 : 0);
    EXPECT_EQ(t.s.play.Complain, !c.refused && !w.record.Line12.empty());
  }
}

TEST_F(ActionTakeLookTest, LookFollowsTheStarForAnyListedObject) {
  struct Case {
    const char* room;
    const char* answer;
    const char* position;
    bool refused;  // "You don't see anything interesting." and a key
  } cases[] = {
      {"Vault", "lamp", "STUDY   ", false}, {"Vault", "Gem", "STUDY   ", false},
      {"Vault", "m, k", "STUDY   ", false}, {"Vault", "", "STUDY   ", false},
      {"Vault", "sword", "Vault", true},    {"Vault", "gem, key, lamp!", "Vault", true},
      {"Vault", " key", "STUDY   ", false}, {"Bare", "", "Bare", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.room) + " / " + c.answer);
    Command(t, c.room, {"look", c.answer, ""});
    const World& w = t.s.world;
    EXPECT_EQ(w.Position.str(), c.position);
    EXPECT_EQ(w.Oldposition.str(), c.room);
    EXPECT_EQ(t.s.play.InputLine.str(), UpperCase(c.answer));
    EXPECT_EQ(t.s.actions.ItemsUpper.str(), UpperCase(w.record.Line12));
    EXPECT_EQ(t.con.transcript, std::string("\nNSEWUDHQ ?: \n\nWhat do you want to look at ?: ") +
                                    (c.refused ? "You don't see anything interesting.\n" : ""));
    EXPECT_EQ(t.con.keys_read, c.refused ? 1 : 0);
  }
}

TEST_F(ActionTakeLookTest, DebugTracesComeFirst) {
  t.s.io.Debug = true;
  Command(t, "Vault", {"take", "sword", ""});
  EXPECT_EQ(t.con.transcript,
            "ParseInput\n\nNSEWUDHQ ?: TakeItem\n\n\nTAKE WHAT ?: \nYou can't take that.\n");
  Command(t, "Vault", {"look", "sword", ""});
  EXPECT_EQ(t.con.transcript,
            "ParseInput\n\nNSEWUDHQ ?: LookatItem\n\n\nWhat do you want to look at ?: "
            "You don't see anything interesting.\n");
}

TEST_F(ActionTakeLookTest, WhatTheyLeaveInTheCommandLineRunsLaterKeywords) {
  struct Case {
    const char* room;
    std::vector<std::string> typed;
    const char* position;
    std::vector<const char*> prompts;  // in the order they appear
  } cases[] = {
      // An item list that begins with LOOK: TAKE, then LOOK through the "*".
      {"Mirror", {"take", "glass", "glass"}, "STUDY   ", {"TAKE WHAT ?: ", "look at ?: "}},
      // LOOK starts from where TAKE aimed, so not moving it is refused.
      {"Mirror",
       {"take", "glass", "sword", ""},
       "MIRROR *",
       {"TAKE WHAT ?: ", "look at ?: ", "You don't see anything interesting."}},
      // One that begins with PRAY: TAKE, then the prayer.
      {"Chapel",
       {"take", "sword", "", "jesus"},
       "HEAVEN",
       {"TAKE WHAT ?: ", "You can't take that.", "To Whom - (be specific!)   ?: "}},
      // An answer to LOOK that begins with PRAY.
      {"Vault",
       {"look", "pray", "", "lucifer"},
       "HELL",
       {"look at ?: ", "You don't see anything interesting.", "To Whom"}},
      // TAKE comes before LOOK in the table: an answer of TAKE runs nothing.
      {"Vault", {"look", "take", ""}, "Vault", {"look at ?: ", "interesting."}},
      {"Vault",
       {"look", "unread", "", ""},
       "Vault",
       {"look at ?: ", "interesting.", "You fume with impatience !  "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.room) + " / " + c.typed[0] + " " + c.typed[1]);
    Command(t, c.room, c.typed);
    EXPECT_EQ(t.s.world.Position.str(), c.position);
    EXPECT_TRUE(t.con.input.empty());
    std::size_t at = 0;
    for (const char* p : c.prompts) {
      at = t.con.transcript.find(p, at);
      ASSERT_NE(at, std::string::npos) << p << " in " << t.con.transcript;
    }
  }
  Command(t, "Vault", {"look", "take", ""});
  EXPECT_FALSE(Shown(t, "TAKE WHAT"));
}

TEST_F(ActionTakeLookTest, TheCantGoTestSeesTheTextTheyLeave) {
  // A refused TAKE waited for a key, so no can't-go message comes; the
  // silent CantGo still counts, unless the text left behind holds an H.
  struct Case {
    const char* room;
    std::vector<std::string> typed;
    int cant_go_calls;
  } cases[] = {
      {"Vault", {"take", "sword", ""}, 1},     // leaves GEM, KEY, LAMP
      {"Hatstand", {"take", "sword", ""}, 0},  // leaves HAT
      {"Vault", {"look", "sword", ""}, 1},
      {"Vault", {"look", "hello", ""}, 0},  // leaves HELLO
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.room) + " / " + c.typed[0] + " " + c.typed[1]);
    TestWorld u;
    u.disk.files = t.disk.files;
    PlayFrom(u, c.room, c.typed);
    EXPECT_EQ(u.s.play.CantGoCount, c.cant_go_calls);
    EXPECT_FALSE(Shown(u, "You can't go there"));
    EXPECT_EQ(u.s.world.Position.str(), c.room);
  }
}

TEST_F(ActionTakeLookTest, TargetsAreLoadedOnTheNextTurn) {
  // The next turn shows the Study; the room named in other letters is
  // found by the name rules; a missing room leaves the player in place, and
  // an empty target brings the can't-go message.
  PlayFrom(t, "Vault", {"look", "lamp"});
  EXPECT_EQ(t.s.world.Position.str(), "STUDY   ");
  EXPECT_EQ(t.s.world.record.Line2.str(), "study text");
  EXPECT_FALSE(Shown(t, "interesting"));

  t.con.transcript.clear();
  PlayFrom(t, "Kitchen", {"take", "x"});
  EXPECT_EQ(t.s.world.Position.str(), "KITCHEN");
  EXPECT_EQ(t.s.world.record.Line2.str(), "kitchen text");
  EXPECT_EQ(t.s.play.CantGoCount, 0);

  t.con.transcript.clear();
  PlayFrom(t, "Vault", {"take", "gem"});  // EMSTONE names no room
  EXPECT_EQ(t.s.world.Position.str(), "Vault");
  EXPECT_EQ(t.s.world.record.Line2.str(), "vault text");
  EXPECT_FALSE(Shown(t, "You can't"));

  t.con.transcript.clear();
  PlayFrom(t, "Edge", {"take", "x", ""});
  EXPECT_EQ(t.s.world.Position.str(), "Edge");
  EXPECT_TRUE(Shown(t, "             You can't go there !\n"));
}

TEST(ActionTakeLookStarterTest, TheComputerLeadsNowhere) {
  // The first room's title line has no capital COMPUTER and no "*": both
  // commands aim at " FIRST R", which names no room, so the player stays
  // without a word.
  TestWorld t;
  t.Starter();
  for (const char* line : {"take", "computer", "look", "comp", "take", "COMPUTER", "q"})
    t.con.Type(line);
  EXPECT_EQ(t.Run(), 0);
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "2\r\nLivingRm\r\n");
  EXPECT_EQ(t.con.keys_read, 0);
  EXPECT_EQ(t.con.transcript.find("You can't"), std::string::npos);
  EXPECT_EQ(t.con.transcript.find("interesting"), std::string::npos);
  EXPECT_EQ(t.s.actions.TakeWhat.str(), "COMPUTER");
}

TEST(ActionTakeLookStarterTest, NothingToTakeInTheDiningRoom) {
  TestWorld t;
  t.Starter();
  for (const char* line : {"n", "take", "bible", "", "look", "bible", "", "q"}) t.con.Type(line);
  EXPECT_EQ(t.Run(), 0);
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "2\r\ndiningrm\r\n");
  EXPECT_NE(t.con.transcript.find("TAKE WHAT ?: \nYou can't take that.\n"), std::string::npos);
  EXPECT_NE(t.con.transcript.find("look at ?: You don't see anything interesting.\n"),
            std::string::npos);
  EXPECT_EQ(t.con.keys_read, 2);
}
