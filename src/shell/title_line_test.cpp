#include "shell/title_line.h"

#include <gtest/gtest.h>

#include "shell/settings.h"
#include "support/test.h"

TEST(TitleLineTest, DateText) {
  struct Case {
    DateTime when;
    const char* text;
  } cases[] = {
      {{1999, 3, 5, 5, 13, 7, 9}, "Friday, 3/5/1999   Time : 1:07:09 p.m."},
      {{1999, 3, 5, 5, 12, 30, 0}, "Friday, 3/5/1999   Time : 12:30:00 a.m."},
      {{1999, 3, 5, 5, 0, 5, 9}, "Friday, 3/5/1999   Time : 0:05:09 a.m."},
      {{1999, 3, 5, 5, 23, 59, 59}, "Friday, 3/5/1999   Time : 11:59:59 p.m."},
      {{1999, 3, 5, 5, 10, 0, 0}, "Friday, 3/5/1999   Time : 10:00:00 a.m."},
      {{2026, 12, 31, 4, 9, 1, 2}, "Thursday, 12/31/2026   Time : 9:01:02 a.m."},
      {{2027, 1, 1, 5, 9, 1, 2}, "Friday, 1/1/2027   Time : 9:01:02 a.m."},
      {{2026, 12, 20, 0, 9, 1, 2}, "Sunday, 12/20/2026   Time : 9:01:02 a.m."},
      {{2026, 12, 26, 6, 9, 1, 2}, "Saturday, 12/26/2026   Time : 9:01:02 a.m."},
  };
  for (const Case& c : cases) EXPECT_EQ(DateString(c.when), c.text);
}

TEST(TitleLineTest, LongestTitleLineHas58Characters) {
  TestWorld t;
  t.con.clock = {2026, 12, 23, 3, 23, 59, 59};
  Initialize(t.s);
  EXPECT_EQ(t.s.settings.TitleLine, "Vorlan v. 6.3 Wednesday, 12/23/2026   Time : 11:59:59 p.m.");
  EXPECT_EQ(t.s.settings.TitleLine.size(), 58u);
  EXPECT_EQ(t.con.transcript, t.s.settings.TitleLine.str() + "\n");
}
