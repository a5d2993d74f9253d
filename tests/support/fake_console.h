// A console for tests: records everything written on the terminal's own
// model of the 80 by 25 screen (so it wraps and scrolls as the terminal
// does), plays back scripted input lines, keeps a fixed clock and never waits.
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/screen_model.h"

class FakeConsole : public Console {
 public:
  static constexpr int kCols = ScreenModel::kCols, kRows = ScreenModel::kRows;

  FakeConsole();
  explicit FakeConsole(std::vector<std::string> lines);

  void Clear() override;
  void GotoXY(int col, int row) override;
  void Write(std::string_view text) override;
  void NewLine() override;
  std::string ReadLine() override;
  char ReadKey() override;
  void Tone(unsigned hz, unsigned ms) override;
  void Sleep(unsigned ms) override;
  void ReportError(std::string_view text) override { errors += std::string(text) + "\n"; }
  DateTime Now() override { return clock; }

  void Type(std::string line) { input.push_back(std::move(line)); }
  // An input entry that stands for a signal arriving while the program
  // waits for that read (Ctrl-C is SIGINT): the read throws as the
  // terminal's does.
  static std::string Signal(int sig);
  // The next note or sleep is cut short by that signal.
  std::optional<int> signal_in_wait;
  // Row n of the screen (from 1), trailing blanks dropped.
  std::string Row(int n) const;
  std::string Screen() const;  // all rows, one per line

  std::deque<std::string> input;
  DateTime clock{1999, 3, 5, 5, 13, 7, 9};
  // Everything written: texts as they are, "\n" for line ends, "\f" for a
  // cleared screen, "\x1b[row;colH" for a cursor placement.
  std::string transcript;
  std::vector<std::pair<unsigned, unsigned>> tones;  // (hz, ms)
  std::vector<unsigned> sleeps;
  // A key pressed once notes and sleeps have taken this many milliseconds:
  // as on a terminal, it cuts the wait short, and the notes and sleeps after
  // it take no time until the next read takes the key.
  std::optional<unsigned> key_after_ms;
  unsigned waited_ms = 0;  // the time notes and sleeps took
  std::string errors;      // what went to standard error
  int keys_read = 0, lines_read = 0;
  // The cursor (from 1; col is 81 right after column 80 was written).
  int col() const { return screen_.col(); }
  int row() const { return screen_.row(); }

 private:
  void Wait(unsigned ms);
  ScreenModel screen_;
};
