/*
 * Checks the title line's date text in both directions and its place in the whole line. The first
 * and third tests call DateString and ParseNow directly with tables of cases. The other two set a
 * console clock in a TestWorld, run Initialize and read the TitleLine it leaves in the settings.
 */
#include "shell/title_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "shell/settings.h"
#include "support/test.h"

// The weekday is the fourth field of each case and is printed as given, not worked out from the
// date. The hours 0, 12, 13 and 23 stand on both sides of the change to p.m.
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

// Wednesday is the longest day name, and month, day and hour have two digits each: 14 characters
// of program name and version plus 44 of date text make 58.
TEST(TitleLineTest, LongestTitleLineHas58Characters) {
  TestWorld t;
  t.con.clock = {2026, 12, 23, 3, 23, 59, 59};
  Initialize(t.s);
  EXPECT_EQ(t.s.settings.TitleLine, "Vorlan v. 6.3 Wednesday, 12/23/2026   Time : 11:59:59 p.m.");
  EXPECT_EQ(t.s.settings.TitleLine.size(), 58u);
  EXPECT_EQ(t.con.transcript, t.s.settings.TitleLine.str() + "\n");
}

TEST(TitleLineTest, ParseNowTakesARealDateAndTimeOnly) {
  struct Good {
    const char* text;
    DateTime want;
    const char* shown;
  } goods[] = {
      {"2026-12-24 09:30:00",
       {2026, 12, 24, 4, 9, 30, 0},
       "Thursday, 12/24/2026   Time : 9:30:00 a.m."},
      {"2024-02-29 23:59:59",
       {2024, 2, 29, 4, 23, 59, 59},
       "Thursday, 2/29/2024   Time : 11:59:59 p.m."},
      {"2000-02-29 00:00:00",
       {2000, 2, 29, 2, 0, 0, 0},
       "Tuesday, 2/29/2000   Time : 0:00:00 a.m."},
      {"1999-03-05 13:07:09", {1999, 3, 5, 5, 13, 7, 9}, "Friday, 3/5/1999   Time : 1:07:09 p.m."},
      {"0001-01-01 12:00:00", {1, 1, 1, 1, 12, 0, 0}, "Monday, 1/1/1   Time : 12:00:00 a.m."},
  };
  for (const Good& g : goods) {
    std::optional<DateTime> t = ParseNow(g.text);
    // Stops the test on an empty result, since the lines below dereference it.
    ASSERT_TRUE(t) << g.text;
    // Compares the fields as tuples, the computed weekday among them.
    EXPECT_EQ(std::tie(t->year, t->month, t->day, t->day_of_week, t->hour, t->minute, t->second),
              std::tie(g.want.year, g.want.month, g.want.day, g.want.day_of_week, g.want.hour,
                       g.want.minute, g.want.second))
        << g.text;
    EXPECT_EQ(DateString(*t), g.shown) << g.text;
  }
  // These fail at different steps: a wrong length or separator at the layout check, 2026-04-31 and
  // 1900-02-29 at the month's length. "09:30:-1" still has 19 characters, so only its non-digit
  // gives it away.
  for (const char* bad :
       {"", "2026-12-24", "2026-12-24 9:30:00", "2026-12-24T09:30:00", "2026-13-01 00:00:00",
        "2026-00-10 00:00:00", "2026-04-31 00:00:00", "2023-02-29 00:00:00", "1900-02-29 00:00:00",
        "0000-01-01 00:00:00", "2026-12-24 24:00:00", "2026-12-24 09:60:00", "2026-12-24 09:30:60",
        "2026-12-24 09:30:00 ", " 2026-12-24 09:30:00", "2026-1a-24 09:30:00",
        "+026-12-24 09:30:00", "2026-12-24 09:30:-1"})
    EXPECT_FALSE(ParseNow(bad)) << bad;
}

TEST(TitleLineTest, AFixedClockOutweighsTheConsoles) {
  TestWorld t;
  t.con.clock = {2026, 12, 23, 3, 23, 59, 59};
  // Must be set before Initialize, which builds the title line. The console's clock is a day
  // earlier, so the expected Thursday can only come from this one.
  t.s.settings.FixedNow = ParseNow("2026-12-24 09:30:00");
  Initialize(t.s);
  EXPECT_EQ(t.s.settings.TitleLine, "Vorlan v. 6.3 Thursday, 12/24/2026   Time : 9:30:00 a.m.");
}
