#include <gtest/gtest.h>

#include "actions/actions.h"
#include "play/play_loop.h"
#include "support/test.h"

namespace {

const std::string kEight(8, ' ');

// A two-page book that starts and ends in the Study, and rooms that are
// pages only in part or not at all.
class ActionReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.Room("Study",
           {"Study *Page1", "study text", "", "", "", "", "", "", "", "Attic", "", "Lamp"});
    t.Room("Attic", {"Attic", "attic text"});
    t.Room("Page1", {"Page1*Page2" + kEight + "@Study", "page one text", "of two", "", "", "", "",
                     "", "", "", "", "READ"});
    t.Room("Page2", {"Page2*Study" + kEight + "@Page1", "page two text", "", "", "", "", "", "", "",
                     "", "", "READ"});
    t.Room("Broken", {"Broken*Nowhere" + kEight + "@Gone", "broken text", "", "", "", "", "", "",
                      "", "Attic", "", "read me"});
    t.Room("Bakery",
           {"Bakery *Study", "bakery text", "", "", "", "", "", "", "", "Attic", "", "Bread"});
    t.Room("Note", {"Attic", "note text", "", "", "", "", "", "", "", "", "", "READ"});
    t.Room("Edge", {"Edge*", "edge text", "", "", "", "", "", "", "", "", "", "READ"});
    t.Room("Letters",
           {"Letters @Study", "letters text", "", "", "", "", "", "", "", "Attic", "", "stamps"});
  }

  // What SeeRoom writes for the record as it is now.
  std::string Shown() const {
    const World& w = t.s.world;
    return "\f\n\n\n\n\n\n\n" + w.record.Line2.str() + "\n" + w.record.Line3.str() + "\n" +
           w.record.Line4.str() + "\n" + w.record.Line5.str() + "\n\n\n\n\n";
  }

  bool Shows(const std::string& text) const {
    return t.con.transcript.find(text) != std::string::npos;
  }

  TestWorld t;
};

const char* const kNothing = "You find nothing to read! ";
const char* const kFume = "You fume with impatience !  ";

}  // namespace

TEST_F(ActionReadTest, PagesAreTurnedAndShownAtOnce) {
  struct Case {
    const char* room;
    const char* typed;
    bool page;                // the target is loaded and shown
    const char* position;     // after the command
    const char* oldposition;  // what the parser's earlier rows left
    const char* shown;        // Line2 of the record afterwards
    const char* message;      // or none
  } cases[] = {
      {"Page1", "read", true, "PAGE2   ", "Page1", "page two text", nullptr},
      {"Page2", "READ", true, "STUDY   ", "Page2", "study text", nullptr},
      {"Page1", "unr", true, "STUDY   ", "", "study text", nullptr},
      {"Page2", "unread", true, "PAGE1   ", "", "page one text", nullptr},
      // A "*" but no READ in the item list: nothing is loaded.
      {"Study", "read", false, "Study", "Study", "study text", kNothing},
      // UNR went up first; not a page, so the player goes up next turn.
      {"Study", "unr", false, "Attic", "Attic", "study text", kFume},
      {"Letters", "unr", false, "Attic", "Attic", "letters text", kFume},
      // A page whose targets have no room file: shown again, then told.
      {"Broken", "read", true, "Broken", "Broken", "broken text", kNothing},
      {"Broken", "unr", true, "Attic", "Attic", "broken text", kFume},
      // READ inside another word still makes a page.
      {"Bakery", "read", true, "STUDY   ", "Bakery", "study text", nullptr},
      {"Bakery", "unr", true, "Attic", "Attic", "bakery text", kFume},  // tries BAKERY *
      // No "*": the title line's first eight characters.
      {"Note", "read", true, "ATTIC   ", "Note", "attic text", nullptr},
      {"Edge", "read", true, "Edge", "Edge", "edge text", kNothing},  // eight spaces
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.room) + " / " + c.typed);
    std::string items = UpperCase(t.Lines(c.room)[11]);
    Command(t, c.room, {c.typed, ""});
    const World& w = t.s.world;
    EXPECT_EQ(w.Position.str(), c.position);
    EXPECT_EQ(w.Oldposition.str(), c.oldposition);
    EXPECT_EQ(w.record.Line2.str(), c.shown);
    EXPECT_EQ(t.s.actions.ItemsUpper.str(), items);
    EXPECT_EQ(t.s.play.InputLine.str(), "");
    EXPECT_FALSE(t.s.play.Complain);
    EXPECT_EQ(t.con.keys_read, c.message ? 1 : 0);
    EXPECT_EQ(t.con.transcript, "\nNSEWUDHQ ?: \n" + (c.page ? Shown() : "") +
                                    (c.message ? std::string(c.message) + "\n" : ""));
  }
}

TEST_F(ActionReadTest, DebugOutputFollowsTheMessageAndWaitsForALine) {
  t.s.io.Debug = true;
  auto tail = [](const char* items, const char* old, const char* now) {
    return std::string("Itemlist = ") + items +
           "\nDebug1\nDebug2\nDebug3\nDEBUG After ReadItem ...\nOldposition = " + old +
           "\nPosition = " + now + "\nPress a key to continue...\n";
  };
  Command(t, "Study", {"read", "k", "dropped"});
  EXPECT_EQ(t.con.transcript, "ParseInput\n\nNSEWUDHQ ?: ReadItem\n\n" + std::string(kNothing) +
                                  "\n" + tail("LAMP", "Study", "Study"));
  EXPECT_TRUE(t.con.input.empty());
  EXPECT_EQ(t.con.keys_read, 1);
  EXPECT_EQ(t.con.lines_read, 2);

  Command(t, "Study", {"unr", "k", "dropped"});
  EXPECT_EQ(t.con.transcript, "ParseInput\n\nNSEWUDHQ ?: ReadItem\n\n" + std::string(kFume) + "\n" +
                                  tail("LAMP", "Attic", "Attic"));
  EXPECT_TRUE(t.con.input.empty());

  Command(t, "Page1", {"read", "dropped"});
  std::string shown = Shown();
  EXPECT_EQ(t.con.transcript, "ParseInput\n\nNSEWUDHQ ?: ReadItem\n\nGetRoom\nSeeRoom\n" + shown +
                                  tail("READ", "Page1", "PAGE2   "));
  EXPECT_TRUE(t.con.input.empty());
  EXPECT_EQ(t.con.keys_read, 0);
}

TEST_F(ActionReadTest, TakeOrLookInAPageReadsAtOnce) {
  // TAKE leaves the item list READ behind, and the READ row follows.
  Command(t, "Page1", {"take", "anything", ""});
  EXPECT_TRUE(Shows("TAKE WHAT ?: \nYou can't take that.\n\n\f"));
  EXPECT_EQ(t.s.world.Position.str(), "PAGE2   ");
  EXPECT_EQ(t.s.world.record.Line2.str(), "page two text");
  EXPECT_EQ(t.s.play.InputLine.str(), "");
  EXPECT_TRUE(t.con.input.empty());

  // TAKE moves to PAGE1*PA, which READ starts from, then reads on.
  Command(t, "Page1", {"take", "read"});
  EXPECT_EQ(t.s.world.Oldposition.str(), "PAGE1*PA");
  EXPECT_EQ(t.s.world.Position.str(), "PAGE2   ");
  EXPECT_EQ(t.con.keys_read, 0);

  // LOOK has already aimed at PAGE2, so READ finds itself not moved.
  Command(t, "Page1", {"look", "read", ""});
  EXPECT_EQ(t.s.world.Position.str(), "PAGE2   ");
  EXPECT_EQ(t.s.world.record.Line2.str(), "page two text");
  EXPECT_TRUE(Shows(std::string("text\n\n\n\n\n\n\n\n") + kNothing + "\n"));
  EXPECT_TRUE(t.con.input.empty());
}

TEST_F(ActionReadTest, ReadingThroughTheBookInThePlayLoop) {
  t.s.world.Position = "Study";
  for (const char* l : {"look", "lamp", "read", "read", "q"}) t.con.Type(l);
  PlayLoop(t.s);
  EXPECT_EQ(t.s.world.Position.str(), "STUDY   ");
  EXPECT_EQ(t.s.play.CantGoCount, 0);
  EXPECT_EQ(t.con.keys_read, 0);
  const std::string& out = t.con.transcript;
  // Each page is shown by READ and again by the next turn.
  std::size_t at = 0;
  for (const char* text : {"study text", "page one text", "page two text", "page two text",
                           "study text", "study text"}) {
    at = out.find(text, at);
    ASSERT_NE(at, std::string::npos) << text;
    ++at;
  }
  EXPECT_EQ(out.find("study text", at), std::string::npos);
}

TEST_F(ActionReadTest, UnrOutsideABookGoesUp) {
  t.s.world.Position = "Study";
  for (const char* l : {"unr", "", "q"}) t.con.Type(l);
  PlayLoop(t.s);
  EXPECT_EQ(t.s.world.Position.str(), "Attic");
  EXPECT_EQ(t.s.world.record.Line2.str(), "attic text");
  EXPECT_TRUE(Shows(std::string(kFume) + "\n"));
  EXPECT_FALSE(Shows("You can't go"));
}

TEST(ActionReadStarterTest, TheDiningRoomHasAStarButNoBook) {
  TestWorld t;
  t.Starter();
  for (const char* line : {"n", "read", "", "q"}) t.con.Type(line);
  EXPECT_EQ(t.Run(), 0);
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "2\r\ndiningrm\r\n");
  EXPECT_NE(t.con.transcript.find("NSEWUDHQ ?: \nYou find nothing to read! \n"), std::string::npos);
  EXPECT_EQ(t.con.keys_read, 1);
}
