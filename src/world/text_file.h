// Reading text files line by line: a line ends at CR (a LF right after it
// is skipped) or at a lone LF; a 0x1A byte or the physical end ends the
// data, and every line asked for after that reads as empty.
#pragma once

#include <cstddef>
#include <string>

#include "console/disk.h"

class TextReader {
 public:
  // where names the procedure in a run-time error report.
  TextReader(InFile& file, std::string where) : file_(file), where_(std::move(where)) {}

  // The next line, its first cap characters; the rest of the line is
  // skipped without being kept, as fast as the file can pass over it (in
  // large blocks; a sparse file's holes without reading them).
  std::string ReadLine(std::size_t cap);

  // The same, and length is how many characters the whole line has,
  // counted up to count_to, which is at least cap (a longer line gives
  // count_to, and its rest is skipped as ReadLine skips it).
  std::string ReadLine(std::size_t cap, std::size_t count_to, std::size_t& length);

  // The last line wanted from the file: its first cap characters, and not
  // one byte more is read, however long the line goes on.
  std::string ReadLastLine(std::size_t cap);

  // A signed decimal number: blanks and control bytes before it are
  // skipped, it runs to the next blank or control byte, the rest of its
  // line is skipped. 0 at the end of the data; only the low 16 bits are
  // kept. Not a number: run-time error 106.
  short ReadNumberLine();

  // True when the data has ended: every further line reads as empty.
  bool AtEnd() {
    int c = Next();
    Back(c);
    return c < 0;
  }

 private:
  // A byte, or -1 once the data has ended.
  int Next() {
    if (ended_) return -1;
    if (at_ < block_.size()) {
      auto c = static_cast<unsigned char>(block_[at_++]);
      if (c != 0x1A) return c;
      ended_ = true;
      return -1;
    }
    return NextBlock() ? Next() : -1;
  }
  // Takes the file's next block; false once the data has ended.
  bool NextBlock();
  // Past the bytes of a line that are not kept: its CR or LF, or -1.
  int SkipToLineEnd();
  // Past blanks and control bytes: the first other byte, or -1.
  int SkipBlanks();
  // Gives back the byte Next just gave.
  void Back(int c) {
    if (c >= 0) --at_;
  }
  // After a CR: a LF right after it belongs to the same line end.
  void SkipLf() {
    int after = Next();
    if (after != '\n') Back(after);
  }

  InFile& file_;
  std::string where_;
  bool ended_ = false;
  std::string_view block_;  // read from the file, from at_ on not yet taken
  std::size_t at_ = 0;
};

// The part of a line that one line of a text file can hold: up to the first
// CR, LF or 0x1A. A typed answer may hold such a byte, and written whole it
// would end the line early, or the file's data, when the file is read.
std::string_view FileLine(std::string_view line);

// Lines ended by CR LF, as every file the program writes; each line is kept
// up to what one file line can hold.
std::string CrLfLines(std::initializer_list<std::string_view> lines);
