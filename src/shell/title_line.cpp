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
