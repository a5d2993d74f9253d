/*
 * Plays PRAY and the curses against small worlds and checks where the player ends up, what is
 * printed and how many keys are waited for. Most tests run a single command through Command and
 * look at the state before another room is loaded; the last two run the play loop or the whole
 * program, so that arrival is covered as well. The expected texts are built from shared pieces,
 * with the address taken from PrayerUrl, so the tests hold for whatever address the build sets.
 */
#include <gtest/gtest.h>

#include "actions/actions.h"
#include "play/play_loop.h"
#include "support/test.h"

namespace {

class ActionPrayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seventh line is the exit south, the only way out of this room; the curses that begin
    // with S depend on it.
    t.Room("Chapel", {"Chapel", "chapel text", "", "", "", "", "Crypt"});
    for (const char* r : {"Crypt", "Heaven", "Hell"}) t.Room(r, {r, std::string(r) + " text"});
  }

  TestWorld t;
};

// The parser's prompt ends without a line end, so the two line ends after it are the ones Prayer
// writes before its question. The transcript leaves out what is typed, which is why the closing
// line can follow the question directly.
const std::string kAsk = "\nNSEWUDHQ ?: \n\nTo Whom - (be specific!)   ?: ";
const std::string kClosing = "If you like to pray, check out " + std::string(PrayerUrl()) + "\n";
const char* const kCurse = "If you like to curse, you may go to hell!\n";

}  // namespace

// Upper and lower case are mixed in the answers because Prayer upper-cases the line before
// matching it. "god and the devil" goes to HEAVEN, since DEVIL counts only at the start, while
// "DEVIL GOD" matches both names and the later row gives HELL.
TEST_F(ActionPrayerTest, TheLastMatchingNameDecides) {
  struct Case {
    const char* answer;
    const char* destination;  // none: the player stays
  } cases[] = {
      // Every row of the table, as a name alone.
      {"jesus", "HEAVEN"},
      {"Christ", "HEAVEN"},
      {"yaweh", "HEAVEN"},
      {"JEHOVAH", "HEAVEN"},
      {"adonai", "HEAVEN"},
      {"the lord", "HEAVEN"},
      {"god", "HEAVEN"},
      {"o holy spirit", "HEAVEN"},
      {"the spirit", "HEAVEN"},
      {"mary", "HEAVEN"},
      {"the father", "HEAVEN"},
      {"most sacred heart", "HEAVEN"},
      {"the saints", "HEAVEN"},
      {"devil", "HELL"},
      {"satan", "HELL"},
      {"demon", "HELL"},
      {"evil", "HELL"},
      {"baal", "HELL"},
      {"lucifer", "HELL"},
      // Names that count only at the start.
      {" JESUS", nullptr},
      {"praise christ", nullptr},
      {"o jehovah", nullptr},
      {"hail mary", nullptr},
      {"not the father", nullptr},
      {"oh evil", nullptr},
      {"my lucifer", nullptr},
      {"the lor", nullptr},
      // Names found anywhere.
      {"MY GOD", "HEAVEN"},
      {"GODZILLA", "HEAVEN"},
      {"PRAISE THE HOLY SPIRIT", "HEAVEN"},
      // Every row is tested; a later one wins.
      {"THE LORD OF EVIL", "HEAVEN"},
      {"god and the devil", "HEAVEN"},
      {"the saints and satan", "HEAVEN"},
      {"DEVIL GOD", "HELL"},
      {"SATANIC GOD", "HELL"},
      {"evil god", "HELL"},
      {"lucifer's sacred heart", "HELL"},
      {"YAHWEH", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Command(t, "Chapel", {"pray", c.answer, ""});
    EXPECT_EQ(t.s.world.Position.str(), c.destination ? c.destination : "Chapel");
    EXPECT_EQ(t.s.world.Oldposition.str(), "Chapel");
    EXPECT_EQ(t.s.play.InputLine.str(), UpperCase(c.answer));
    EXPECT_EQ(t.con.transcript, kAsk + (c.destination ? "" : kClosing));
    // Only a player who stays gets the closing line and the wait for a key; one who is moved goes
    // on without a pause.
    EXPECT_EQ(t.con.keys_read, c.destination ? 0 : 1);
    EXPECT_EQ(t.s.world.record.Line2.str(), "chapel text");  // nothing is loaded yet
  }
}

// Position receives the table's upper-case name, and the comparison with the old one heeds letter
// case. Praying to Jesus in "Heaven" therefore counts as a move to "HEAVEN" and prints nothing,
// though in "HEAVEN" it counts as staying.
TEST_F(ActionPrayerTest, StayingCountsByTheExactName) {
  struct Case {
    const char* position;
    const char* answer;
    const char* after;
    bool closing;
  } cases[] = {
      {"HEAVEN", "jesus", "HEAVEN", true}, {"Heaven", "jesus", "HEAVEN", false},
      {"HELL", "satan", "HELL", true},     {"Hell", "satan", "HELL", false},
      {"HEAVEN", "satan", "HELL", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.position) + " / " + c.answer);
    Command(t, c.position, {"pray", c.answer, ""});
    EXPECT_EQ(t.s.world.Position.str(), c.after);
    EXPECT_EQ(t.con.transcript, kAsk + (c.closing ? kClosing : ""));
    EXPECT_EQ(t.con.keys_read, c.closing ? 1 : 0);
  }
}

TEST_F(ActionPrayerTest, TheAddressEndsTheClosingLine) {
  ASSERT_FALSE(PrayerUrl().empty());
  EXPECT_EQ(PrayerUrl().find_first_of("\r\n"), std::string_view::npos);
  // Rows are counted from a cleared screen: the prompt's leading line end puts it on row 2, Enter
  // and Prayer's two line ends lead to row 5, and Enter after the answer to row 6. Unlike the
  // transcript, the rows show the typed text.
  t.con.Clear();
  Command(t, "Chapel", {"pray", "nobody", ""});
  EXPECT_EQ(t.con.Row(2), "NSEWUDHQ ?: pray");
  EXPECT_EQ(t.con.Row(5), "To Whom - (be specific!)   ?: nobody");
  EXPECT_EQ(t.con.Row(6), "If you like to pray, check out " + std::string(PrayerUrl()));
}

// A word is tested against several keyword rows, so one that starts with S moves the player south
// before the curse is answered. Curse itself never changes Position.
TEST_F(ActionPrayerTest, CursesAreAnsweredWhereverTheParserLeftThePlayer) {
  struct Case {
    const char* typed;
    const char* position;
  } cases[] = {
      {"fuc", "Chapel"},
      {"FUCHSIA", "Chapel"},
      {"shi", "Crypt"},  // the S row has already gone south
      {"shine", "Crypt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Command(t, "Chapel", {c.typed, ""});
    EXPECT_EQ(t.s.world.Position.str(), c.position);
    EXPECT_EQ(t.s.play.InputLine.str(), UpperCase(c.typed));
    EXPECT_EQ(t.con.transcript, std::string("\nNSEWUDHQ ?: ") + kCurse);
    EXPECT_EQ(t.con.keys_read, 1);
    // The answer to a curse must not be followed by a complaint about an unknown command.
    EXPECT_FALSE(t.s.play.Complain);
  }
  // SEECOMMAND, too, begins with S.
  Command(t, "Chapel", {"seecommand", "", "", "", ""});
  EXPECT_EQ(t.s.world.Position.str(), "Crypt");
}

// Prayer traces its name twice, on entry and again once the rows have been tried, so the second
// trace comes after the question and before the closing line. Curse traces only on entry.
TEST_F(ActionPrayerTest, DebugTraces) {
  t.s.io.Debug = true;
  Command(t, "Chapel", {"pray", "", ""});
  EXPECT_EQ(
      t.con.transcript,
      "ParseInput\n\nNSEWUDHQ ?: Prayer\n\n\nTo Whom - (be specific!)   ?: Prayer\n" + kClosing);
  Command(t, "Chapel", {"fuc", ""});
  EXPECT_EQ(t.con.transcript, std::string("ParseInput\n\nNSEWUDHQ ?: Curse\n") + kCurse);
}

TEST_F(ActionPrayerTest, TheNextTurnArrivesOrStaysSilently) {
  // Heaven is found by its name in any letters; with no Hell file the
  // player stays without a message.
  t.s.world.Position = "Chapel";
  for (const char* l : {"pray", "jesus", "q"}) t.con.Type(l);
  PlayLoop(t.s);
  EXPECT_EQ(t.s.world.Position.str(), "HEAVEN");
  EXPECT_EQ(t.s.world.record.Line2.str(), "Heaven text");

  // This second world has no Hell file, so the move that Prayer makes has to be undone when the
  // loop tries to load the room.
  TestWorld u;
  u.Room("Chapel", {"Chapel", "chapel text"});
  u.s.world.Position = "Chapel";
  for (const char* l : {"pray", "satan", "q"}) u.con.Type(l);
  PlayLoop(u.s);
  EXPECT_EQ(u.s.world.Position.str(), "Chapel");
  EXPECT_EQ(u.s.world.record.Line2.str(), "chapel text");
  EXPECT_EQ(u.con.transcript.find("You can't"), std::string::npos);
  // Prayer saw a move to HELL and so did not pause, and the failed arrival does not pause either.
  EXPECT_EQ(u.con.keys_read, 0);
}

TEST(ActionPrayerStarterTest, PrayingInTheStarterWorld) {
  TestWorld t;
  t.Starter();
  // To Heaven, whose tune plays on arrival, down to the first room, and a
  // prayer to nobody there.
  for (const char* line : {"pray", "Jesus", "d", "pray", "nobody", "", "q"}) t.con.Type(line);
  EXPECT_EQ(t.Run(), 0);
  // The saved room is the one reached by going down from Heaven, so the prayer to nobody moved the
  // player no further.
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "2\r\nLivingRm\r\n");
  const std::string& out = t.con.transcript;
  EXPECT_NE(out.find("You are standing in the clouds"), std::string::npos);
  EXPECT_FALSE(t.con.tones.empty());
  // First and last occurrence agree when the line is printed once, but also when it is missing;
  // the next check rules that out. Together they show that the prayer which led to Heaven printed
  // no closing line.
  EXPECT_EQ(out.find(kClosing), out.rfind(kClosing));
  EXPECT_NE(out.find(kClosing), std::string::npos);
}
