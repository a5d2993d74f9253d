/*
 * Stateless helpers on byte strings; the two that deal in positions convert between counting from
 * 1 and string_view's offsets from 0.
 */
#include "console/text.h"

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

int TextPos(std::string_view part, std::string_view whole) {
  // find reports an empty part at offset 0 even in an empty whole, which would return 1.
  if (whole.empty()) return 0;
  auto at = whole.find(part);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string SubText(std::string_view whole, int start, int count) {
  if (start < 1) start = 1;
  if (count < 0) count = 0;
  auto from = static_cast<std::size_t>(start - 1);
  // substr throws std::out_of_range once from exceeds the size.
  if (from >= whole.size()) return {};
  return std::string(whole.substr(from, static_cast<std::size_t>(count)));
}

std::string NumberText(long n) {
  return std::to_string(n);
}
