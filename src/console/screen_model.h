// What an 80 by 25 terminal shows after the program's output: each cell
// one code page 437 byte. A character past column 80 wraps, a line end on
// row 25 scrolls, as the terminal does.
#pragma once

#include <array>
#include <string>

// The escape code that puts the cursor at a column and row (from 1).
std::string CursorTo(int col, int row);

// Said instead of the screen in a window too small to hold it.
extern const char* const kWindowTooSmall;

class ScreenModel {
 public:
  static constexpr int kCols = 80, kRows = 25;
  ScreenModel() { Clear(); }

  void Clear();
  void Goto(int col, int row);
  void Put(char c);
  void NewLine();
  int col() const { return col_; }
  int row() const { return row_; }
  // Row n (from 1), trailing blanks dropped.
  std::string Row(int n) const;

  // The escape codes that paint the whole model again on a cleared
  // terminal. With upto_col/upto_row, what stands from that cell on is left
  // out (the line editor draws it) and the cursor is put there; else it is
  // put where the model's cursor is.
  std::string Paint(int upto_col = 0, int upto_row = 0) const;

 private:
  void Scroll();
  std::array<std::string, kRows> rows_;
  int col_ = 1, row_ = 1;  // col_ is 81 right after column 80 was written
};
