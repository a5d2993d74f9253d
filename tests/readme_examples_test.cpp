// The examples README.md and vorlan(6) give for TAKE and JUSTLIKE, run as a
// user would type them, so the manuals cannot drift from the program.
#include <gtest/gtest.h>

#include <string>

#include "support/program_fixture.h"

namespace {

const char* const kCfg = "1\r\nGarden\r\n";

}  // namespace

TEST_F(ProgramTest, TakeLeadsToTheEightCharactersAfterTheObjectsFirstLetter) {
  struct Case {
    std::string title, answer, room;  // room: where TAKE leads (upper-cased), empty to stay
  } cases[] = {
      {"Garden LIGHT KShed1", "k", "SHED1"}, {"Garden LIGHT KShed1", "K", "SHED1"},
      {"Garden KEYShed1", "key", "EYSHED1"},  // the rest of the object is part of the name
      {"Garden LIGHT KShed1", "key", ""},     // not in capitals in the title
      {"Garden LIGHT KShed1", "lamp", ""},    // not in the item list
      {"Garden LIGHT kShed1", "k", ""},       // the title's k is no capital
  };
  for (const Case& c : cases) {
    Spit(dir / "Vorlan.cfg", kCfg);
    Spit(dir / "Garden",
         RoomText({c.title, "A small garden.", "", "", "", "", "", "", "", "", "", "a rusty key"}));
    Spit(dir / "Shed1", RoomText({"Shed", "Inside the shed."}));
    Spit(dir / "EYShed1", RoomText({"Shed", "Inside the other shed."}));
    ProgramResult r = Run("take\n" + c.answer + "\n\nq\n");
    EXPECT_EQ(r.code, 0) << c.title << " / " << c.answer;
    std::string cfg = File("Vorlan.cfg");
    std::string where = cfg.substr(cfg.find("\r\n") + 2);
    EXPECT_EQ(where, (c.room.empty() ? std::string("Garden") : c.room) + "\r\n")
        << c.title << " / " << c.answer;
  }
}

TEST_F(ProgramTest, JustlikeWritesAtOnceWithTheNewNameBeforeTheOldTitle) {
  Spit(dir / "Vorlan.cfg", kCfg);
  Spit(dir / "Garden", RoomText({"Garden LIGHT KShed1", "A small garden.", "", "", "", "", "", "",
                                 "", "", "", "a rusty key"}));
  // Memo, room to copy, a key after the record view, the new name: no
  // approval is asked.
  ProgramResult r = Run("justlike\nmy note\ngarden\n\nGarden2\nq\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(File("Garden2"), RoomText({"Garden2$Garden LIGHT KShed1", "A small garden.", "", "", "",
                                       "", "", "", "", "", "", "a rusty key"}));
  EXPECT_EQ(r.out.find("OK ?"), std::string::npos);
}
