/*
 * Parses a walkthrough's text, line by line, into steps that each hold an input and the checks
 * following it. ParseWalkthrough opens with an empty step 0 for what shows before any input, and
 * each ">" line adds a step; a check joins the latest step. Text is validated as UTF-8 first, then
 * inputs, room names and texts to look for are converted to CP437, while the written form is kept
 * for reports. The first problem ends the parse with its line number.
 */
#include "walk/walkthrough.h"

#include <charconv>

#include "console/cp437.h"

namespace {

// True when the bytes are UTF-8: a file saved in another encoding is
// refused instead of checked for the wrong characters.
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    int len = Utf8Length(lead);
    if (len == 0 || i + static_cast<std::size_t>(len) > text.size()) return false;
    // Keeps the payload bits of the lead byte: for length 2 the mask is 0xFF >> 3 = 0x1F, so C3 A9
    // starts as 3 and ends as 0xE9.
    char32_t cp = len == 1 ? lead : lead & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) {
      auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Refuses values written in more bytes than they need, such as E0 80 80 for 0, as well as
    // surrogates and values above the Unicode range.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += static_cast<std::size_t>(len);
  }
  return true;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::string_view Trimmed(std::string_view s) {
  std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  std::size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// A check line (after the first input or before it); a problem, or none.
std::optional<WalkProblem> ParseCheck(std::string_view line, int number, WalkCheck& check) {
  check.line = number;
  check.written = std::string(line);
  std::string_view rest = line.substr(1);
  switch (line[0]) {
    case '!':
      if (rest.empty()) return WalkProblem{number, "\"!\" is followed by no text"};
      check.kind = WalkCheck::Kind::kLacks;
      // Not trimmed, unlike a room name: spaces after the "!" are part of the text looked for.
      check.text = Utf8ToCp437(rest);
      break;
    case '@':
      rest = Trimmed(rest);
      if (rest.empty()) return WalkProblem{number, "\"@\" names no room"};
      check.kind = WalkCheck::Kind::kRoom;
      check.text = Utf8ToCp437(rest);
      break;
    case '=': {
      rest = Trimmed(rest);
      auto [at, error] = std::from_chars(rest.data(), rest.data() + rest.size(), check.code);
      // The whole of the rest must be the number: "=3x" stops short of the end, and "=256" parses
      // but is out of range.
      if (rest.empty() || error != std::errc() || at != rest.data() + rest.size() ||
          check.code < 0 || check.code > 255)
        return WalkProblem{number, "\"=\" wants an exit code from 0 to 255"};
      check.kind = WalkCheck::Kind::kExitCode;
      break;
    }
    default:
      check.kind = WalkCheck::Kind::kContains;
      check.text = Utf8ToCp437(line);
  }
  return std::nullopt;
}

WalkStep InputStep(std::string_view line, int number) {
  std::string_view typed = line.substr(1);
  // Drops a single space, so ">  N" types " N", and a bare ">" types an empty line.
  if (!typed.empty() && typed[0] == ' ') typed.remove_prefix(1);
  WalkStep step;
  step.line = number;
  step.input = Utf8ToCp437(typed);
  step.written = std::string(typed);
  return step;
}

}  // namespace

std::optional<WalkProblem> ParseWalkthrough(std::string_view text, Walkthrough& out) {
  // Clears what the caller passed in. After a problem it holds the steps parsed so far and is not
  // to be played.
  out = Walkthrough{};
  out.steps.emplace_back();
  bool first_item = true;
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    // Takes files with CR LF line ends as well.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!IsUtf8(line)) return WalkProblem{number, "not UTF-8 text"};
    if (line.find('\0') != std::string_view::npos) return WalkProblem{number, "a NUL byte"};
    // A "#" after leading spaces does not make a comment; such a line is a check.
    if (IsBlank(line) || line[0] == '#') continue;
    bool was_first = first_item;
    first_item = false;
    if (line[0] == '>') {
      out.steps.push_back(InputStep(line, number));
      continue;
    }
    // Counts only as the first line that is neither blank nor a comment. Later, or without the
    // space after it, "start" is ordinary text to look for.
    if (was_first && line.starts_with("start ")) {
      std::string_view name = Trimmed(line.substr(6));
      if (name.empty()) return WalkProblem{number, "\"start\" names no room"};
      out.start = Utf8ToCp437(name);
      out.start_line = number;
      continue;
    }
    WalkCheck check;
    if (auto problem = ParseCheck(line, number, check)) return problem;
    out.steps.back().checks.push_back(std::move(check));
  }
  return std::nullopt;
}
