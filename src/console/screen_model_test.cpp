#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Fill(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

// The model follows the terminal: a character past column 80 goes to the
// next row, a line end right after column 80 adds no empty row, a line end
// on row 25 scrolls.
TEST(ScreenModelTest, WrapsAndScrollsAsTheTerminalDoes) {
  ScreenModel m;
  for (char c : Fill('a', 80)) m.Put(c);
  EXPECT_EQ(m.row(), 1);
  m.NewLine();
  EXPECT_EQ(m.row(), 2) << "the line end after column 80 is the only one";
  for (char c : Fill('b', 81)) m.Put(c);
  EXPECT_EQ(m.Row(2), Fill('b', 80));
  EXPECT_EQ(m.Row(3), "b");
  m.Goto(5, 25);
  m.Put('z');
  m.NewLine();
  EXPECT_EQ(m.row(), 25);
  EXPECT_EQ(m.Row(1), Fill('b', 80)) << "scrolled up one row";
  EXPECT_EQ(m.Row(24), "    z");
  EXPECT_EQ(m.Row(25), "");
  m.Goto(99, -3);  // off the screen: held at its edge
  EXPECT_EQ(m.col(), 80);
  EXPECT_EQ(m.row(), 1);
  m.Clear();
  EXPECT_EQ(m.Row(1), "");
}

TEST(ScreenModelTest, PaintDrawsEveryRowAndPutsTheCursorBack) {
  ScreenModel m;
  m.Goto(3, 2);
  for (char c : std::string("hi \xDB")) m.Put(c);  // a block, code page 437
  m.Goto(1, 17);
  for (char c : std::string("NSEWUDHQ ?: ")) m.Put(c);
  struct Case {
    const char* what;
    int upto_col, upto_row;
    std::string painted;
  } cases[] = {
      {"the whole screen, the cursor where it stood", 0, 0,
       "\x1b[H\x1b[2J\x1b[2;1H  hi \xE2\x96\x88\x1b[K\x1b[17;1HNSEWUDHQ ?:\x1b[K\x1b[17;13H"},
      // The rest of the screen is the line editor's, cleared for it.
      {"for the line editor: up to where its prompt starts", 1, 17,
       "\x1b[H\x1b[2J\x1b[2;1H  hi \xE2\x96\x88\x1b[K\x1b[17;1H\x1b[J"},
      {"a prompt that starts inside a row", 5, 2,
       "\x1b[H\x1b[2J\x1b[2;1H  hi\x1b[K\x1b[2;5H\x1b[J"},
  };
  for (const Case& c : cases) EXPECT_EQ(m.Paint(c.upto_col, c.upto_row), c.painted) << c.what;
}

}  // namespace
