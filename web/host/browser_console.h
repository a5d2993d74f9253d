// The console of the web edition: an 80 by 25 terminal in the page. Output
// goes to the page's terminal as UTF-8; keys come from the page's queue of
// typed bytes. A read, a sleep or a note waits on the page without holding
// it. A key pressed during a sleep or a note ends the wait at once and
// stays queued for the next read. Ctrl+C is the terminal's SIGINT. When the
// page goes away the input ends, as at the end of a terminal's input: the
// run saves as Q does. Besides the screen, the page is told the program's
// own text (not the line being edited) and each typed line, for screen
// readers and the transcript.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/console.h"

class BrowserConsole : public Console {
 public:
  static constexpr int kCols = 80, kRows = 25;

  BrowserConsole();

  void Clear() override;
  void GotoXY(int col, int row) override;
  void Write(std::string_view text) override;
  void NewLine() override;
  std::string ReadLine() override;
  char ReadKey() override;
  void Tone(unsigned hz, unsigned ms) override;
  void Sleep(unsigned ms) override;
  DateTime Now() override;
  void ReportError(std::string_view text) override;

  // Starts a new line unless the cursor stands in column 1.
  void FreshLine();
  void Flush();
  // True once the page has ended the input (it is being closed or hidden);
  // WaitForInput holds until the page takes input again.
  static bool InputEnded();
  static void WaitForInput();

 private:
  // The next typed byte, waiting for one; -1 when none is queued and
  // waiting was not asked for.
  int NextByte(bool wait);
  bool KeyWaiting();
  // Waits up to ms (scaled), ending early when a key is typed.
  void Wait(double ms);
  // One key press: a byte, or a whole escape sequence or UTF-8 character.
  std::string NextKey();

  // Output through the screen model, so that line editing knows where the
  // line it edits stands after wrapping and scrolling.
  void Put(unsigned char byte);
  void PutLineEnd();
  void PutCursor(int col, int row);
  // Redraws the edited line from (col, row) and puts the cursor at index at.
  void DrawLine(const std::string& line, std::size_t at);

  std::string out_;
  std::string said_;                 // the program's own text since the last flush, UTF-8
  int col_ = 1, row_ = 1;            // col_ is 81 while a wrap is pending
  int scrolled_ = 0;                 // rows scrolled off the top by the output so far
  int line_col_ = 1, line_row_ = 1;  // where the edited line begins
  std::string in_;
  std::size_t in_at_ = 0;
  std::vector<std::string> history_;
  double wait_scale_ = 1;
};
