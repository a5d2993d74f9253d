// The built program in a temporary folder, with a script on its input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "actions/actions.h"
#include "support/program_fixture.h"

namespace fs = std::filesystem;

namespace {

using Result = ProgramResult;

class ActionProgramTest : public ProgramTest {};

bool Has(const std::string& out, const std::string& text) {
  return out.find(text) != std::string::npos;
}

}  // namespace

TEST_F(ActionProgramTest, ActionsInTheStarterWorld) {
  ASSERT_EQ(Run("").code, 0);
  // Up to Heaven, down to the first room, the computer that leads nowhere,
  // north to the dining room with nothing to read, a prayer to nobody.
  Result r = Run("pray\njesus\nd\ntake\ncomputer\nlook\ncomp\nn\nread\n\npray\n\n\nfuc\n\nq\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Slurp(dir / "Vorlan.cfg"), "2\r\ndiningrm\r\n");
  EXPECT_TRUE(Has(r.out, "To Whom - (be specific!)   ?: "));
  EXPECT_TRUE(Has(r.out, "You are standing in the clouds"));
  EXPECT_TRUE(Has(r.out, "TAKE WHAT ?: \n"));
  EXPECT_TRUE(Has(r.out, "What do you want to look at ?: "));
  EXPECT_TRUE(Has(r.out, "NSEWUDHQ ?: \nYou find nothing to read! \n"));
  EXPECT_TRUE(Has(r.out, "?: If you like to pray, check out " + std::string(PrayerUrl()) + "\n"));
  EXPECT_TRUE(Has(r.out, "NSEWUDHQ ?: If you like to curse, you may go to hell!\n"));
  EXPECT_FALSE(Has(r.out, "You can't"));  // neither a refused TAKE nor a can't-go
  EXPECT_FALSE(Has(r.out, "interesting"));
}

TEST_F(ActionProgramTest, ReadingABookBackAndForth) {
  const std::string eight(8, ' ');
  Spit(dir / "Vorlan.cfg", "1\r\nStudy\r\n");
  Spit(dir / "Study",
       RoomText({"Study *page1", "study text", "", "", "", "", "", "", "", "", "", "Lamp"}));
  Spit(dir / "Page1", RoomText({"Page1*Page2" + eight + "@Study", "page one text", "", "", "", "",
                                "", "", "", "", "", "READ"}));
  Spit(dir / "Page2", RoomText({"Page2*Gone" + eight + "@Page1", "page two text", "", "", "", "",
                                "", "", "", "", "", "READ"}));
  // LOOK to the first page, READ on, READ into a missing page, UNR back,
  // TAKE, which reads on at once in a page, and UNR back twice.
  Result r = Run("look\nlamp\nread\nread\n\nunr\ntake\nx\n\nunr\nunr\nq\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Slurp(dir / "Vorlan.cfg"), "2\r\nSTUDY   \r\n");
  std::size_t at = 0;
  for (const char* text :
       {"study text", "page one text", "page two text", "page two text",
        "You find nothing to read! \n", "page one text", "You can't take that.\n", "page two text",
        "page one text", "study text"}) {
    at = r.out.find(text, at);
    ASSERT_NE(at, std::string::npos) << text;
    at += std::string_view(text).size();
  }
  EXPECT_FALSE(Has(r.out, "You can't go"));
}
