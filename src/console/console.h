// The one interface through which the program meets the user: screen,
// keyboard, speaker, delay and clock. Texts are code page 437 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct DateTime {
  int year = 0, month = 1, day = 1, day_of_week = 0;  // 0 = Sunday
  int hour = 0, minute = 0, second = 0;
};

class Console {
 public:
  virtual ~Console() = default;

  virtual void Clear() = 0;
  // Column and row count from 1 on an 80 by 25 screen.
  virtual void GotoXY(int col, int row) = 0;
  virtual void Write(std::string_view text) = 0;
  virtual void NewLine() = 0;
  void WriteLine(std::string_view text) {
    Write(text);
    NewLine();
  }

  // One typed line, without its line end. Throws EndOfInput.
  virtual std::string ReadLine() = 0;
  // One key press, not echoed. Throws EndOfInput.
  virtual char ReadKey() = 0;

  // Sound a note; returns when it has played.
  virtual void Tone(unsigned hz, unsigned ms) = 0;
  virtual void Sleep(unsigned ms) = 0;
  // Both may end early for a key: on a terminal, a key typed before or
  // during a note or a sleep ends it at once and is kept, unread, for the
  // next ReadLine or ReadKey; until that read, every note and sleep returns
  // at once, so the rest of a tune or of a dark room's pauses costs no time.
  // The caller still hands over every note (a WAV file gets each one whole)
  // and needs to know nothing of it. Piped input never ends a wait early.
  virtual DateTime Now() = 0;
  // The run-time error report, on standard error.
  virtual void ReportError(std::string_view text) = 0;

  // A whole number typed on a line: blanks and empty lines before it are
  // skipped, the number ends at the first blank, the rest of the line is
  // dropped. Empty when the word is not a decimal integer.
  std::optional<long> ReadNumber();
};

// The machine's clock in its local time zone.
DateTime LocalNow();

// Reads a signed decimal integer from a word; empty when it is not one.
// Digits beyond the range of long saturate.
std::optional<long> ParseInteger(std::string_view word);
