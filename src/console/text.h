// Texts are byte strings (code page 437) with a fixed capacity. Storing a
// longer text keeps its first characters, so no capacity can be forgotten.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

template <std::size_t Cap>
class Text {
 public:
  static constexpr std::size_t kCapacity = Cap;

  Text() = default;
  Text(std::string_view s) : s_(s.substr(0, Cap)) {}         // NOLINT: implicit by design
  Text(const char* s) : Text(std::string_view(s)) {}         // NOLINT
  Text(const std::string& s) : Text(std::string_view(s)) {}  // NOLINT
  template <std::size_t Other>
  Text(const Text<Other>& o) : Text(o.view()) {}  // NOLINT

  Text& operator=(std::string_view s) {
    s_.assign(s.substr(0, Cap));
    return *this;
  }
  Text& operator=(const char* s) { return *this = std::string_view(s); }
  Text& operator=(const std::string& s) { return *this = std::string_view(s); }
  template <std::size_t Other>
  Text& operator=(const Text<Other>& o) {
    return *this = o.view();
  }

  std::string_view view() const { return s_; }
  const std::string& str() const { return s_; }
  operator std::string_view() const { return s_; }  // NOLINT
  std::size_t size() const { return s_.size(); }
  bool empty() const { return s_.empty(); }
  void clear() { s_.clear(); }

  friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }
  template <std::size_t Other>
  friend bool operator==(const Text& a, const Text<Other>& b) {
    return a.view() == b.view();
  }

 private:
  std::string s_;
};

using Text20 = Text<20>;
using Text80 = Text<80>;
using Text255 = Text<255>;

// A copy in which a to z become A to Z; every other byte stays.
std::string UpperCase(std::string_view s);

// Position (from 1) of the first occurrence of part in whole, or 0. An empty
// whole gives 0; an empty part in a non-empty whole gives 1.
int TextPos(std::string_view part, std::string_view whole);

// The characters of whole from start (counted from 1) on, at most count of
// them. A start below 1 counts as 1, a count below 0 as 0.
std::string SubText(std::string_view whole, int start, int count);

inline bool BeginsWith(std::string_view whole, std::string_view part) {
  return TextPos(part, whole) == 1;
}
inline bool Contains(std::string_view whole, std::string_view part) {
  return TextPos(part, whole) > 0;
}

// How the rows of a keyword table find their word in a line.
enum class Match { kBegins, kContains };
inline bool Matches(std::string_view line, std::string_view word, Match how) {
  return how == Match::kBegins ? BeginsWith(line, word) : Contains(line, word);
}

// Decimal text of a number, "-" for negatives, no padding.
std::string NumberText(long n);

// Outside input (a folder name, a variable's value) as an error message
// may echo it: control bytes, C1 controls and bytes that are not UTF-8 as
// \xHH, a backslash as \\, everything else as it is, so that nothing in
// it can act on the terminal.
std::string VisibleEscapes(std::string_view text);
