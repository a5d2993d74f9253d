/*
 * Turns typed lines into numbers and the system clock into a DateTime. ReadNumber takes its lines
 * from the derived console's ReadLine and hands the first word to ParseInteger.
 */
#include "console/console.h"

#include <climits>
#include <ctime>

namespace {
bool IsBlank(char c) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and count as
  // blanks.
  return static_cast<unsigned char>(c) <= ' ';
}
}  // namespace

std::optional<long> ParseInteger(std::string_view word) {
  std::size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
  if (i == word.size()) return std::nullopt;
  long value = 0;
  for (; i < word.size(); ++i) {
    char c = word[i];
    if (c < '0' || c > '9') return std::nullopt;
    if (value < LONG_MAX / 10) value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::optional<long> Console::ReadNumber() {
  for (;;) {
    std::string line = ReadLine();
    std::size_t at = 0;
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) continue;
    std::size_t end = at;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    return ParseInteger(std::string_view(line).substr(at, end - at));
  }
}

DateTime LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0, so 124 and 2 become March 2024.
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                  tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}
