#include "shell/title_line.h"

namespace {
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
}  // namespace

std::string DateString(const DateTime& now) {
  static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  // The afternoon begins after hour 12, and hour 0 stays 0.
  bool pm = now.hour > 12;
  int hour = pm ? now.hour - 12 : now.hour;
  return std::string(kDays[now.day_of_week % 7]) + ", " + std::to_string(now.month) + "/" +
         std::to_string(now.day) + "/" + std::to_string(now.year) + "   Time : " +
         std::to_string(hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second) +
         (pm ? " p.m." : " a.m.");
}
