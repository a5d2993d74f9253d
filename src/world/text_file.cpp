/*
 * Reads text from an InFile in blocks and hands it out as lines or numbers. The private helpers
 * share block_, at_ and ended_: bytes before at_ are taken, and a used-up block makes the next
 * read fetch another. Once ended_ is set it stays set, so later calls return empty lines or 0
 * without asking the file again. A read error leaves as a run-time error naming where_.
 */
#include "world/text_file.h"

#include <algorithm>

#include "console/run_end.h"

namespace {

bool EndsLine(unsigned char c) {
  return c == '\r' || c == '\n' || c == 0x1A;
}

}  // namespace

bool TextReader::NextBlock() {
  if (ended_) return false;
  at_ = 0;
  block_ = {};
  int got = file_.Block(block_);
  if (got == InFile::kError) throw RunEnd::Runtime(file_.error(), where_);
  if (got == InFile::kEnd) ended_ = true;
  return !ended_;
}

int TextReader::SkipToLineEnd() {
  if (ended_) return -1;
  for (; at_ < block_.size(); ++at_) {
    auto c = static_cast<unsigned char>(block_[at_]);
    if (EndsLine(c)) {
      ++at_;
      if (c != 0x1A) return c;
      ended_ = true;
      return -1;
    }
  }
  // The rest of the line, as fast as the file can pass over it.
  int c = file_.SkipLine();
  if (c == InFile::kError) throw RunEnd::Runtime(file_.error(), where_);
  if (c == InFile::kEnd || c == 0x1A) {
    ended_ = true;
    return -1;
  }
  // The block is used up by now, so the byte after this line end comes from a new block.
  return c;
}

std::string TextReader::ReadLine(std::size_t cap) {
  std::size_t length = 0;
  return ReadLine(cap, cap, length);
}

std::string TextReader::ReadLine(std::size_t cap, std::size_t count_to, std::size_t& length) {
  std::string line;
  length = 0;
  for (;;) {
    if (ended_ || (at_ == block_.size() && !NextBlock())) return line;
    // The line's bytes in this block, up to what is counted.
    const std::size_t from = at_;
    // length never passes count_to, so the subtraction cannot wrap.
    const std::size_t most = std::min(block_.size(), from + (count_to - length));
    while (at_ < most && !EndsLine(static_cast<unsigned char>(block_[at_]))) ++at_;
    const std::size_t n = at_ - from;
    if (line.size() < cap) line.append(block_.substr(from, std::min(n, cap - line.size())));
    length += n;
    if (at_ < block_.size() && EndsLine(static_cast<unsigned char>(block_[at_]))) {
      int c = Next();
      if (c == '\r') SkipLf();
      return line;
    }
    // Reached with the line still going on, or with its end not yet in the block. A count_to of 0
    // comes here at once and skips the whole line.
    if (length == count_to) {
      if (SkipToLineEnd() == '\r') SkipLf();
      return line;
    }
  }
}

// Stops at cap before calling Next, which could fetch another block. The reader may then stand in
// the middle of a line.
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
  for (; at_ < block_.size(); ++at_) {
    auto c = static_cast<unsigned char>(block_[at_]);
    if (c > ' ' || c == 0x1A) {
      ++at_;
      if (c != 0x1A) return c;
      ended_ = true;
      return -1;
    }
  }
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
  // CR and LF count as blanks here, so the number may stand on a later line.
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
      // Masked at each digit, so a long number cannot overflow: 65537 becomes 6553 * 10 + 7, then
      // 1.
      value = (value * 10 + static_cast<unsigned>(c - '0')) & 0xFFFFu;
      digits = true;
    } else {
      bad = true;
    }
  }
  if (bad || !digits) throw RunEnd::Runtime(106, where_);
  // Given back so that ReadLine(0) finds this line's end; otherwise it would skip the following
  // line too.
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
