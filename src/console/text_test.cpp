#include "console/text.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/cp437.h"

TEST(TextTest, StoringCutsToCapacity) {
  Text20 name = std::string(30, 'x');
  EXPECT_EQ(name.size(), 20u);
  Text80 line = std::string(100, 'y');
  EXPECT_EQ(line.size(), 80u);
  Text255 input = std::string(300, 'z');
  EXPECT_EQ(input.size(), 255u);
  // A wider text stored into a narrower one keeps its start.
  Text80 wide = "0123456789012345678901234";
  Text20 narrow = wide;
  EXPECT_EQ(narrow.view(), "01234567890123456789");
}

TEST(TextTest, UpperCaseTouchesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("abz AZ 09 {}"), "ABZ AZ 09 {}");
  EXPECT_EQ(UpperCase("\x81\xA4\xE1"), "\x81\xA4\xE1");  // code page 437 letters stay
  EXPECT_EQ(UpperCase(""), "");
}

TEST(TextTest, VisibleEscapesLeaveNothingThatActsOnATerminal) {
  struct Case {
    std::string_view in;
    std::string_view shown;
  };
  const Case cases[] = {
      {"plain/folder name", "plain/folder name"},
      {"", ""},
      {"\x1b]0;pwned\x07", "\\x1B]0;pwned\\x07"},
      {"\x1b[2J", "\\x1B[2J"},
      {std::string_view("a\0b", 3), "a\\x00b"},
      {"tab\there\nnew\rret\x7f", "tab\\x09here\\x0Anew\\x0Dret\\x7F"},
      {"back\\slash", "back\\\\slash"},  // an escape written as text stays told apart
      {"caf\xC3\xA9 \xE2\x96\x91 \xF0\x9F\x99\x82", "caf\xC3\xA9 \xE2\x96\x91 \xF0\x9F\x99\x82"},
      {"\xC2\x9B\x32J", "\\xC2\\x9B2J"},    // U+009B, a CSI to some terminals
      {"\x9B\x32J", "\\x9B2J"},             // a lone C1 byte
      {"caf\xE9", "caf\\xE9"},              // Latin-1, not UTF-8
      {"\xC3", "\\xC3"},                    // cut short
      {"\xC0\xAF", "\\xC0\\xAF"},           // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleEscapes(c.in), c.shown) << c.in;
}

TEST(TextTest, TextPos) {
  struct Case {
    const char* part;
    const char* whole;
    int pos;
  } cases[] = {
      {"READ", "READ", 1}, {"READ", "BREAD", 2}, {"read", "READ", 0}, {"", "abc", 1},
      {"", "", 0},         {"a", "", 0},         {"abc", "ab", 0},    {"b", "abab", 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextPos(c.part, c.whole), c.pos) << c.part << " in " << c.whole;
}

TEST(TextTest, SubText) {
  EXPECT_EQ(SubText("ABCDEF", 2, 3), "BCD");
  EXPECT_EQ(SubText("ABCDEF", 0, 2), "AB");  // start below 1 counts as 1
  EXPECT_EQ(SubText("ABCDEF", -5, 2), "AB");
  EXPECT_EQ(SubText("ABCDEF", 3, -1), "");    // count below 0 counts as 0
  EXPECT_EQ(SubText("ABCDEF", 7, 2), "");     // start past the end
  EXPECT_EQ(SubText("ABCDEF", 5, 10), "EF");  // fewer when the text ends sooner
}

TEST(TextTest, ParseInteger) {
  EXPECT_EQ(ParseInteger("42"), 42);
  EXPECT_EQ(ParseInteger("-7"), -7);
  EXPECT_EQ(ParseInteger("+3"), 3);
  EXPECT_FALSE(ParseInteger("3a"));
  EXPECT_FALSE(ParseInteger("x"));
  EXPECT_FALSE(ParseInteger("-"));
  EXPECT_FALSE(ParseInteger(""));
}

TEST(Cp437Test, BytesShowAsTheirCharacters) {
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB\xBA\xC8\xBC"), "╔═╗║╚╝");
  EXPECT_EQ(Cp437ToUtf8("\x81"), "ü");
  // Control bytes never reach the terminal raw.
  EXPECT_EQ(Cp437ToUtf8("\x1b[2J"), "←[2J");
  EXPECT_EQ(Cp437ToUtf8(std::string("\x00\x01\x7f", 3)), " ☺⌂");
}

TEST(Cp437Test, TypedUtf8BecomesCodePage437) {
  EXPECT_EQ(Utf8ToCp437("Müller"), "M\x81ller");
  EXPECT_EQ(Utf8ToCp437("€"), "?");  // no form in code page 437
  EXPECT_EQ(Utf8ToCp437("a\xFF"
                        "b"),
            "a\xFF"
            "b");                                  // not UTF-8: kept as it is
  EXPECT_EQ(Utf8ToCp437("\xC3"), "\xC3");          // cut sequence: kept
  EXPECT_EQ(Utf8ToCp437("\xC0\xAF"), "\xC0\xAF");  // overlong: kept
  EXPECT_EQ(Utf8ToCp437("plain"), "plain");
}
