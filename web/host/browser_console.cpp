#include "host/browser_console.h"

#include <emscripten.h>

#include <csignal>

#include "console/cp437.h"
#include "console/run_end.h"
#include "console/signals.h"

// The page's side: Module.vorlanHost (web/src/bridge.js, ConsoleHost) holds the terminal,
// the queue of typed bytes and the sound.

// The screen's bytes, and the program's own text in them (said_len bytes at
// said), both UTF-8.
EM_JS(void, vorlan_write, (const char* text, int len, const char* said, int said_len),
      { Module.vorlanHost.write(UTF8ToString(text, len), UTF8ToString(said, said_len)); });
EM_JS(void, vorlan_typed_line, (const char* text, int len),
      { Module.vorlanHost.typedLine(UTF8ToString(text, len)); });
EM_JS(int, vorlan_input_ended, (), { return Module.vorlanHost.inputEnded() ? 1 : 0; });
EM_ASYNC_JS(void, vorlan_wait_for_input, (), { await Module.vorlanHost.waitForInput(); });

EM_JS(int, vorlan_key_waiting, (), { return Module.vorlanHost.keyWaiting() ? 1 : 0; });

EM_JS(int, vorlan_take_keys, (char* buf, int cap), {
  const bytes = Module.vorlanHost.takeKeys(cap);
  HEAPU8.set(bytes, buf);
  return bytes.length;
});

// Resolves when a key is queued, or after ms when ms is not negative.
EM_ASYNC_JS(void, vorlan_wait_key, (double ms), { await Module.vorlanHost.waitKey(ms); });

// 1: a line is read, 2: a key is waited for.
EM_JS(void, vorlan_reading, (int what), { Module.vorlanHost.reading(what); });

EM_JS(void, vorlan_tone_start, (int hz), { Module.vorlanHost.toneStart(hz); });
EM_JS(void, vorlan_tone_stop, (), { Module.vorlanHost.toneStop(); });
EM_JS(double, vorlan_wait_scale, (), { return Module.vorlanHost.waitScale; });
EM_JS(void, vorlan_report_error, (const char* text, int len),
      { Module.vorlanHost.reportError(UTF8ToString(text, len)); });

namespace {

// Longer typed lines keep their start. No text of the program keeps more
// than 255 characters of a line, and a line of this length still fits on
// the screen from any row.
constexpr std::size_t kLongestLine = 1024;

constexpr char kCtrlC = '\x03', kCtrlD = '\x04', kEsc = '\x1b';

bool IsLineEnd(const std::string& key) {
  return key == "\r" || key == "\n";
}

// Ctrl+C does what the terminal's SIGINT does.
void Interrupt() {
  RaiseSignal(SIGINT);
  CheckSignals();
}

}  // namespace

BrowserConsole::BrowserConsole() {
  double scale = vorlan_wait_scale();
  wait_scale_ = scale >= 0 ? scale : 1;
}

void BrowserConsole::Put(unsigned char byte) {
  if (col_ > kCols) {
    col_ = 1;
    if (row_ == kRows)
      ++scrolled_;
    else
      ++row_;
  }
  AppendGlyph(out_, byte);
  ++col_;
}

void BrowserConsole::PutLineEnd() {
  out_ += "\r\n";
  col_ = 1;
  if (row_ == kRows)
    ++scrolled_;
  else
    ++row_;
}

void BrowserConsole::PutCursor(int col, int row) {
  col_ = col < 1 ? 1 : col > kCols ? kCols : col;
  row_ = row < 1 ? 1 : row > kRows ? kRows : row;
  out_ += "\x1b[" + std::to_string(row_) + ";" + std::to_string(col_) + "H";
}

void BrowserConsole::Clear() {
  out_ += "\x1b[2J\x1b[H";
  said_ += '\n';
  col_ = row_ = 1;
}

void BrowserConsole::GotoXY(int col, int row) {
  if (row != row_) said_ += '\n';
  PutCursor(col, row);
}

void BrowserConsole::Write(std::string_view text) {
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      do Put(' ');
      while ((col_ - 1) % 8 != 0);
    } else {
      Put(c);
    }
  }
  AppendUtf8(said_, text);
  if (out_.size() > 8192) Flush();
}

void BrowserConsole::NewLine() {
  PutLineEnd();
  said_ += '\n';
}

void BrowserConsole::FreshLine() {
  if (col_ != 1) {
    PutLineEnd();
    said_ += '\n';
  }
}

void BrowserConsole::Flush() {
  if (out_.empty() && said_.empty()) return;
  vorlan_write(out_.data(), static_cast<int>(out_.size()), said_.data(),
               static_cast<int>(said_.size()));
  out_.clear();
  said_.clear();
}

bool BrowserConsole::InputEnded() {
  return vorlan_input_ended() != 0;
}

void BrowserConsole::WaitForInput() {
  vorlan_wait_for_input();
}

bool BrowserConsole::KeyWaiting() {
  // An ended input ends every wait at once, as a typed key does.
  return in_at_ < in_.size() || vorlan_key_waiting() || vorlan_input_ended();
}

int BrowserConsole::NextByte(bool wait) {
  if (in_at_ == in_.size()) {
    if (!vorlan_key_waiting()) {
      if (!wait) return -1;
      Flush();
      if (vorlan_input_ended()) throw EndOfInput{};
      vorlan_wait_key(-1);
    }
    char buf[4096];
    int n = vorlan_take_keys(buf, sizeof buf);
    in_.assign(buf, static_cast<std::size_t>(n > 0 ? n : 0));
    in_at_ = 0;
    if (in_.empty()) return wait ? NextByte(true) : -1;
  }
  return static_cast<unsigned char>(in_[in_at_++]);
}

std::string BrowserConsole::NextKey() {
  int c = NextByte(true);
  std::string key(1, static_cast<char>(c));
  // The page queues a special key's sequence or a character's bytes at
  // once, so what belongs to this press is already there.
  if (c == kEsc) {
    int next = NextByte(false);
    if (next == '[' || next == 'O') {
      key += static_cast<char>(next);
      // Parameters and intermediates up to the final byte.
      for (;;) {
        int b = NextByte(false);
        if (b < 0) break;
        key += static_cast<char>(b);
        if (next == 'O' || b < 0x20 || b >= 0x40) break;
      }
    } else if (next >= 0) {
      --in_at_;
    }
  } else if (c >= 0xC0) {
    int need = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    while (need-- > 0) {
      int b = NextByte(false);
      if (b < 0) break;
      if ((b & 0xC0) != 0x80) {
        --in_at_;
        break;
      }
      key += static_cast<char>(b);
    }
  }
  return key;
}

void BrowserConsole::DrawLine(const std::string& line, std::size_t at) {
  PutCursor(line_col_, line_row_);
  int before = scrolled_;
  for (char c : line) Put(static_cast<unsigned char>(c));
  line_row_ -= scrolled_ - before;
  // What a longer line left behind goes; a pending wrap must not erase the
  // last character.
  if (col_ <= kCols) {
    out_ += "\x1b[J";
  } else if (row_ < kRows) {
    PutCursor(1, row_ + 1);
    out_ += "\x1b[J";
  }
  std::size_t linear = static_cast<std::size_t>(line_col_ - 1) + at;
  int row = line_row_ + static_cast<int>(linear / kCols);
  int col = static_cast<int>(linear % kCols) + 1;
  while (row > kRows) {
    PutCursor(kCols, kRows);
    PutLineEnd();
    --line_row_;
    --row;
  }
  PutCursor(col, row);
}

std::string BrowserConsole::ReadLine() {
  if (col_ > kCols) PutLineEnd();
  line_col_ = col_;
  line_row_ = row_;
  std::string line;
  std::size_t at = 0;
  std::size_t recalled = history_.size();
  std::string draft;  // the line being typed while an earlier one is shown
  Flush();
  vorlan_reading(1);
  for (;;) {
    std::string key = NextKey();
    if (IsLineEnd(key)) break;
    if (key[0] == kCtrlC) Interrupt();
    if (key[0] == kCtrlD && line.empty()) {
      PutLineEnd();
      throw EndOfInput{};
    }
    bool redraw = true;
    if (key == "\x7f" || key == "\b") {
      if (at > 0) line.erase(--at, 1);
    } else if (key == "\x1b[3~" || key[0] == kCtrlD) {
      if (at < line.size()) line.erase(at, 1);
    } else if (key == "\x1b[D" || key == "\x1bOD") {
      if (at > 0) --at;
    } else if (key == "\x1b[C" || key == "\x1bOC") {
      if (at < line.size()) ++at;
    } else if (key == "\x1b[H" || key == "\x1bOH" || key == "\x01") {
      at = 0;
    } else if (key == "\x1b[F" || key == "\x1bOF" || key == "\x05") {
      at = line.size();
    } else if (key == "\x15") {  // Ctrl-U
      line.erase(0, at);
      at = 0;
    } else if (key == "\x1b[A" || key == "\x1bOA") {
      if (recalled == 0) continue;
      if (recalled == history_.size()) draft = line;
      line = history_[--recalled];
      at = line.size();
    } else if (key == "\x1b[B" || key == "\x1bOB") {
      if (recalled == history_.size()) continue;
      line = ++recalled == history_.size() ? draft : history_[recalled];
      at = line.size();
    } else if (static_cast<unsigned char>(key[0]) < 0x20 || key[0] == kEsc) {
      continue;  // other control keys edit nothing
    } else {
      std::string typed = Utf8ToCp437(key);
      if (line.size() + typed.size() > kLongestLine) continue;
      if (at == line.size()) {
        // Typing at the end of the line, the common case, draws only the
        // new character.
        int before = scrolled_;
        for (char c : typed) Put(static_cast<unsigned char>(c));
        line_row_ -= scrolled_ - before;
        redraw = false;
      }
      line.insert(at, typed);
      at += typed.size();
    }
    if (redraw) DrawLine(line, at);
    Flush();
  }
  DrawLine(line, line.size());
  PutLineEnd();
  std::string shown = Cp437ToUtf8(line);
  vorlan_typed_line(shown.data(), static_cast<int>(shown.size()));
  if (!line.empty() && (history_.empty() || history_.back() != line)) history_.push_back(line);
  return line;
}

char BrowserConsole::ReadKey() {
  Flush();
  vorlan_reading(2);
  std::string key = NextKey();
  if (key[0] == kCtrlC) Interrupt();
  if (key.size() > 1 && key[0] != kEsc) return Utf8ToCp437(key)[0];
  return key[0];
}

void BrowserConsole::Wait(double ms) {
  if (ms <= 0 || KeyWaiting()) return;
  vorlan_wait_key(ms);
}

void BrowserConsole::Tone(unsigned hz, unsigned ms) {
  Flush();  // the screen is complete before the note holds the program
  double scaled = ms * wait_scale_;
  if (scaled <= 0 || KeyWaiting()) return;
  vorlan_tone_start(static_cast<int>(hz));
  Wait(scaled);
  vorlan_tone_stop();
}

void BrowserConsole::Sleep(unsigned ms) {
  Flush();
  Wait(ms * wait_scale_);
}

DateTime BrowserConsole::Now() {
  return LocalNow();
}

void BrowserConsole::ReportError(std::string_view text) {
  // The page has no standard error to show: the report goes on the screen.
  FreshLine();
  Write(text);
  PutLineEnd();
  Flush();
  vorlan_report_error(text.data(), static_cast<int>(text.size()));
}
