// A console with no terminal behind it, for runs that play themselves
// (vorlan-test's walkthroughs): each read asks Next for the typed line or
// key, what the program writes is kept as text and on a model of the
// screen, the clock stands still and notes and pauses take no time.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/screen_model.h"

class ScriptConsole : public Console {
 public:
  enum class Read { kLine, kKey };
  explicit ScriptConsole(DateTime now) : now_(now) {}

  // The next line, or the key as its first character (an empty line is
  // Enter); nothing ends the input. Called at each read before anything is
  // taken, so the caller sees output and screen as they stand.
  std::function<std::optional<std::string>(Read)> next;

  void Clear() override;
  void GotoXY(int col, int row) override;
  void Write(std::string_view text) override;
  void NewLine() override;
  std::string ReadLine() override;
  char ReadKey() override;
  void Tone(unsigned hz, unsigned ms) override;
  void Sleep(unsigned ms) override;
  void ReportError(std::string_view text) override;
  DateTime Now() override { return now_; }

  // What was written since the caller last emptied it, as code page 437
  // text: a line end for each new line, and a cleared screen, a move of the
  // cursor and an error report each begin a line of their own.
  std::string output;
  const ScreenModel& screen() const { return screen_; }
  int notes = 0, pauses = 0;

 private:
  void BreakLine();
  ScreenModel screen_;
  DateTime now_;
};
