/*
 * Keeps a grid of character cells in step with the program's output, so that Paint can rebuild the
 * terminal from it. Put and NewLine move the cursor and call Scroll once it passes the last row.
 * Row trims the blanks that Paint then need not send.
 */
#include "console/screen_model.h"

#include <algorithm>
#include <utility>

#include "console/cp437.h"

const char* const kWindowTooSmall = "Vorlan needs a window of 80 by 25.";

std::string CursorTo(int col, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

void ScreenModel::Clear() {
  for (auto& r : rows_) r.assign(kCols, ' ');
  col_ = row_ = 1;
}

void ScreenModel::Goto(int col, int row) {
  col_ = std::clamp(col, 1, kCols);
  row_ = std::clamp(row, 1, kRows);
}

void ScreenModel::Scroll() {
  for (int r = 0; r + 1 < kRows; ++r) rows_[r] = std::move(rows_[r + 1]);
  // The last row was moved from, so it is filled again: Put indexes its cells and needs all 80
  // there.
  rows_[kRows - 1].assign(kCols, ' ');
  row_ = kRows;
}

void ScreenModel::Put(char c) {
  // The wrap waits for the next character, so a NewLine right after column 80 moves down one row,
  // not two.
  if (col_ > kCols) {
    col_ = 1;
    if (++row_ > kRows) Scroll();
  }
  rows_[row_ - 1][col_ - 1] = c;
  ++col_;
}

void ScreenModel::NewLine() {
  col_ = 1;
  if (++row_ > kRows) Scroll();
}

std::string ScreenModel::Row(int n) const {
  std::string r = rows_[n - 1];
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

std::string ScreenModel::Paint(int upto_col, int upto_row) const {
  std::string out = "\x1b[H\x1b[2J";
  for (int r = 1; r <= kRows; ++r) {
    if (upto_row && r > upto_row) break;
    std::string text = Row(r);
    // With upto_col 5, a row of six characters keeps its first four.
    if (r == upto_row && text.size() >= static_cast<std::size_t>(upto_col))
      text.resize(static_cast<std::size_t>(upto_col - 1));
    if (text.empty()) continue;
    out += CursorTo(1, r);
    for (char c : text) AppendGlyph(out, static_cast<unsigned char>(c));
    // Nothing of what stood there before is left, whatever the terminal
    // made of the clear.
    out += "\x1b[K";
  }
  if (upto_row)
    out += CursorTo(std::min(upto_col, kCols), upto_row) + "\x1b[J";
  else
    out += CursorTo(std::min(col_, kCols), row_);
  return out;
}
