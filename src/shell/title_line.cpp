/*
 * Writes a clock reading as the date and time text of the title line, and reads such a clock from
 * a fixed text. ParseNow checks the layout, then the ranges, then the day against its month, and
 * works out the weekday itself, so its result can go straight to DateString. DateString does no
 * such checks and prints the fields it is given.
 */
#include "shell/title_line.h"

#include <cstdio>

namespace {
std::string TwoDigits(int n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", n);
  return digits;
}
}  // namespace

std::string DateString(const DateTime& now) {
  static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  // The afternoon begins after hour 12, and hour 0 stays 0.
  bool pm = now.hour > 12;
  int hour = pm ? now.hour - 12 : now.hour;
  // The remainder keeps a weekday of 7 or more inside the table: 7 gives Sunday again.
  std::string text = kDays[now.day_of_week % 7];
  text += ", ";
  text += std::to_string(now.month);
  text += '/';
  text += std::to_string(now.day);
  text += '/';
  text += std::to_string(now.year);
  text += "   Time : ";
  text += std::to_string(hour);
  text += ':';
  text += TwoDigits(now.minute);
  text += ':';
  text += TwoDigits(now.second);
  text += pm ? " p.m." : " a.m.";
  return text;
}

namespace {

// The digits of text[at, at + count), or -1 when any is no digit.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
  int n = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

bool LeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// 0 for Sunday, in the Gregorian calendar (Sakamoto's method).
int DayOfWeek(int y, int m, int d) {
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count as the end of the year before, so a leap day comes last in its
  // counted year.
  if (m < 3) y -= 1;
  // For 2026-12-24: 2026 + 506 - 20 + 5 + 4 + 24 = 2545, and 2545 % 7 = 4, Thursday.
  return (y + y / 4 - y / 100 + y / 400 + kOffsets[m - 1] + d) % 7;
}

}  // namespace

std::optional<DateTime> ParseNow(std::string_view text) {
  // YYYY-MM-DD HH:MM:SS
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  DateTime t;
  t.year = Digits(text, 0, 4);
  t.month = Digits(text, 5, 2);
  t.day = Digits(text, 8, 2);
  t.hour = Digits(text, 11, 2);
  t.minute = Digits(text, 14, 2);
  t.second = Digits(text, 17, 2);
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A field with a non-digit is -1 and fails its lower bound here. The month must pass before it
  // indexes kDays below.
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
      t.minute > 59 || t.second < 0 || t.second > 59)
    return std::nullopt;
  int days = kDays[t.month - 1] + (t.month == 2 && LeapYear(t.year) ? 1 : 0);
  if (t.day < 1 || t.day > days) return std::nullopt;
  t.day_of_week = DayOfWeek(t.year, t.month, t.day);
  return t;
}
