// A typed answer can hold a CR, a LF or a Ctrl-Z byte (a pipe passes them
// on). Written whole it would split its line or end the file's data when
// read, so every file the program writes keeps twelve (or two) lines.
#include <gtest/gtest.h>

#include "shell/settings.h"
#include "support/test.h"
#include "world/text_file.h"

TEST(WrittenLinesTest, FileLineStopsAtWhatWouldEndTheLine) {
  struct Case {
    std::string line, want;
  } cases[] = {
      {"plain", "plain"},
      {"ab\rcd", "ab"},
      {"ab\ncd", "ab"},
      {"ab\x1A"
       "cd",
       "ab"},
      {"\rall gone", ""},
      {"tab\there", "tab\there"},
      {std::string("nul\0ok", 6), std::string("nul\0ok", 6)},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileLine(c.line), c.want) << c.line;
  EXPECT_EQ(CrLfLines({"a\rb", "c"}), "a\r\nc\r\n");
}

TEST(WrittenLinesTest, LineEditAnswerWithLineEndBytesKeepsTheRoomTwelveLines) {
  for (const std::string answer : {"new\rtext", "new\ntext", "new\x1Atext", "new\r\ntext"}) {
    TestWorld t;
    t.Starter();
    for (const std::string& line :
         {std::string("lineitem"), std::string(""), std::string("3"), answer, std::string("q")})
      t.con.Type(line);
    EXPECT_EQ(t.Run(), 0);
    std::vector<std::string> lines = t.Lines("Livingrm");
    ASSERT_EQ(lines.size(), 12u) << answer;
    EXPECT_EQ(lines[2], "new") << answer;
    EXPECT_EQ(lines[3], "A TV is blaring a commercial for cookies. Stairs") << answer;
    EXPECT_EQ(lines[11], "Computer") << answer;
    const std::string& text = t.disk.files.at("Livingrm");
    EXPECT_EQ(text.find_first_of(std::string("\x1A")), std::string::npos);
    std::size_t crs = 0;
    for (char c : text) crs += c == '\r';
    EXPECT_EQ(crs, 12u) << answer;
  }
}

TEST(WrittenLinesTest, SettingsKeepTwoLinesWhateverThePositionHolds) {
  TestWorld t;
  t.Starter();
  // A file's name may hold a CR, and so then may the position that names it.
  t.s.world.Position = "Odd\rName";
  t.s.settings.AttemptNo = 4;
  PutConfig(t.s);
  EXPECT_EQ(t.disk.files.at("Vorlan.cfg"), "5\r\nOdd\r\n");
}
