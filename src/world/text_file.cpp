#include "world/text_file.h"

#include "console/run_end.h"

int TextReader::Next() {
  if (back_ != -2) {
    int c = back_;
    back_ = -2;
    return c;
  }
  if (ended_) return -1;
  int c = file_.Get();
  if (c == InFile::kError) throw RunEnd::Runtime(file_.error(), where_);
  if (c == InFile::kEnd || c == 0x1A) {
    ended_ = true;
    return -1;
  }
  return c;
}

int TextReader::SkipToLineEnd() {
  if (back_ != -2 || ended_) return Next();
  int c = file_.SkipLine();
  if (c == InFile::kError) throw RunEnd::Runtime(file_.error(), where_);
  if (c == InFile::kEnd || c == 0x1A) {
    ended_ = true;
    return -1;
  }
  return c;
}

std::string TextReader::ReadLine(std::size_t cap) {
  std::string line;
  for (;;) {
    int c = line.size() < cap ? Next() : SkipToLineEnd();
    if (c < 0 || c == '\n') break;
    if (c == '\r') {
      int after = Next();
      if (after != '\n') Back(after);
      break;
    }
    if (line.size() < cap) line += static_cast<char>(c);
  }
  return line;
}

std::string TextReader::ReadLine(std::size_t cap, std::size_t count_to, std::size_t& length) {
  std::string line;
  length = 0;
  for (;;) {
    int c = length < count_to ? Next() : SkipToLineEnd();
    if (c < 0 || c == '\n') break;
    if (c == '\r') {
      int after = Next();
      if (after != '\n') Back(after);
      break;
    }
    if (length < count_to) ++length;
    if (line.size() < cap) line += static_cast<char>(c);
  }
  return line;
}

std::string TextReader::ReadLastLine(std::size_t cap) {
  std::string line;
  while (line.size() < cap) {
    int c = Next();
    if (c < 0 || c == '\n' || c == '\r') break;
    line += static_cast<char>(c);
  }
  return line;
}

int TextReader::SkipBlanks() {
  if (ended_) return -1;
  int c = file_.SkipBlanks();
  if (c == InFile::kError) throw RunEnd::Runtime(file_.error(), where_);
  if (c == InFile::kEnd || c == 0x1A) {
    ended_ = true;
    return -1;
  }
  return c;
}

short TextReader::ReadNumberLine() {
  int c = Next();
  if (c >= 0 && c <= ' ') c = SkipBlanks();
  if (c < 0) return 0;
  bool negative = false, digits = false, bad = false;
  unsigned value = 0;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = Next();
  }
  for (; c > ' '; c = Next()) {
    if (c >= '0' && c <= '9') {
      value = (value * 10 + static_cast<unsigned>(c - '0')) & 0xFFFFu;
      digits = true;
    } else {
      bad = true;
    }
  }
  if (bad || !digits) throw RunEnd::Runtime(106, where_);
  if (c == '\r' || c == '\n') {
    Back(c);
  }
  ReadLine(0);
  if (negative) value = (0x10000u - value) & 0xFFFFu;
  return static_cast<short>(static_cast<std::uint16_t>(value));
}

std::string_view FileLine(std::string_view line) {
  return line.substr(0, line.find_first_of(std::string_view("\r\n\x1A", 3)));
}

std::string CrLfLines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (auto l : lines) {
    out += FileLine(l);
    out += "\r\n";
  }
  return out;
}
