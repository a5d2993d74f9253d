/*
 * Plays a console from a callback: ReadLine and ReadKey take their input from next, while written
 * text goes both to output and, cell by cell, to screen_. Clear and GotoXY move the model but
 * leave only a line break in output. When next is unset or gives nothing, both reads throw
 * EndOfInput.
 */
#include "console/script_console.h"

#include "console/run_end.h"

void ScriptConsole::BreakLine() {
  if (!output.empty() && output.back() != '\n') output += '\n';
}

void ScriptConsole::Clear() {
  BreakLine();
  screen_.Clear();
}

void ScriptConsole::GotoXY(int col, int row) {
  BreakLine();
  screen_.Goto(col, row);
}

void ScriptConsole::Write(std::string_view text) {
  if (text.find('\t') == std::string_view::npos) {
    output.append(text);
    for (char c : text) screen_.Put(c);
    return;
  }
  for (char c : text) {
    // From column 3 this puts six blanks and stops at 9; a tab at column 9 goes on to 17.
    if (c == '\t') {
      // To the next tab stop, as the terminal shows it.
      do {
        output += ' ';
        screen_.Put(' ');
      } while ((screen_.col() - 1) % 8 != 0 && screen_.col() <= ScreenModel::kCols);
    } else {
      output += c;
      screen_.Put(c);
    }
  }
}

void ScriptConsole::NewLine() {
  output += '\n';
  screen_.NewLine();
}

std::string ScriptConsole::ReadLine() {
  std::optional<std::string> line = next ? next(Read::kLine) : std::nullopt;
  if (!line) throw EndOfInput{};
  // A terminal shows what is typed, and the Enter that ends it.
  for (char c : *line) screen_.Put(c);
  // The typed line shows on the screen only; output does not get it.
  screen_.NewLine();
  return std::move(*line);
}

char ScriptConsole::ReadKey() {
  std::optional<std::string> key = next ? next(Read::kKey) : std::nullopt;
  if (!key) throw EndOfInput{};
  return key->empty() ? '\r' : (*key)[0];
}

void ScriptConsole::Tone(unsigned, unsigned) {
  ++notes;
}
void ScriptConsole::Sleep(unsigned) {
  ++pauses;
}

void ScriptConsole::ReportError(std::string_view text) {
  // The report goes to output alone, and screen_ stays as it was.
  BreakLine();
  output += text;
  output += '\n';
}
