#include "console/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "console/cp437.h"
#include "console/line_editor.h"
#include "console/run_end.h"
#include "console/signals.h"
#include "console/sound.h"

namespace {

constexpr std::size_t kLongestLine = 4096;  // longer typed lines keep their start

}  // namespace

Terminal::Terminal() : in_tty_(::isatty(STDIN_FILENO)), out_tty_(::isatty(STDOUT_FILENO)) {
  InstallSignals();
  const char* sound = std::getenv("VORLAN_SOUND");
  sound_choice_ = sound ? sound : "auto";
}

// A WAV file is there from the start of a run, notes or not; a speaker or a
// sound card is opened only when the first note plays, so a run without a
// tune never touches one.
void Terminal::OpenSoundFile() {
  if (!sound_ && sound_choice_.rfind("wav:", 0) == 0) OpenSound();
}

void Terminal::OpenSound() {
  sound_ = std::make_unique<Sound>(ChooseSound(sound_choice_, WaitScale()), WaitScale());
}

Terminal::~Terminal() {
  Flush();
  RestoreTerminal();
}

void Terminal::Flush() {
  std::string_view data = out_;
  while (!data.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // output gone: nothing more to show
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  out_.clear();
  prompt_from_ = 0;
}

void Terminal::Clear() {
  out_ += out_tty_ ? "\x1b[2J\x1b[H" : "\f";
  prompt_from_ = out_.size();
  column_ = 1;
}

void Terminal::GotoXY(int col, int row) {
  if (out_tty_) out_ += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  prompt_from_ = out_.size();
  column_ = col;
}

void Terminal::Write(std::string_view text) {
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      do {
        out_ += ' ';
        ++column_;
      } while ((column_ - 1) % 8 != 0);
    } else {
      AppendGlyph(out_, c);
      ++column_;
    }
    if (column_ > 80) column_ -= 80;
  }
  if (out_.size() > 8192) Flush();
}

void Terminal::NewLine() {
  out_ += '\n';
  prompt_from_ = out_.size();
  column_ = 1;
}

int Terminal::NextByte(bool wait) {
  if (in_at_ == in_.size()) {
    if (!wait) {
      pollfd p{STDIN_FILENO, POLLIN, 0};
      int ready;
      while ((ready = ::poll(&p, 1, 30)) < 0 && errno == EINTR) CheckSignals();
      if (ready <= 0) return -2;
    }
    CheckSignals();  // a signal that came while the program was busy
    char buf[512];
    ssize_t n;
    for (;;) {
      n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n >= 0 || errno != EINTR) break;
      CheckSignals();
    }
    CheckSignals();
    if (n <= 0) return -1;
    in_.assign(buf, static_cast<std::size_t>(n));
    in_at_ = 0;
  }
  return static_cast<unsigned char>(in_[in_at_++]);
}

std::string Terminal::NextLine() {
  Flush();
  std::string line;
  bool any = false;
  for (;;) {
    int c = NextByte(true);
    if (c < 0) {
      if (!any) throw EndOfInput{};
      break;
    }
    any = true;
    if (c == '\n') break;
    if (line.size() < kLongestLine) line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string Terminal::ReadLine() {
  if (in_tty_ && out_tty_ && in_at_ == in_.size() && LineEditorAvailable()) {
    // The text written since the last line end is the editor's prompt, so
    // that it redraws the line whole.
    std::string prompt = out_.substr(prompt_from_);
    out_.resize(prompt_from_);
    Flush();
    CheckSignals();
    std::optional<std::string> typed = EditLine(prompt);
    CheckSignals();
    column_ = 1;
    if (!typed) throw EndOfInput{};
    if (typed->size() > kLongestLine) typed->resize(kLongestLine);
    return Utf8ToCp437(*typed);
  }
  std::string line = NextLine();
  column_ = 1;
  return Utf8ToCp437(line);
}

char Terminal::ReadKey() {
  if (!in_tty_ || !TerminalModesSaved()) {
    std::string line = Utf8ToCp437(NextLine());
    return line.empty() ? '\r' : line[0];
  }
  Flush();
  KeyMode mode;
  int c = NextByte(true);
  if (c < 0) throw EndOfInput{};
  if (c == 0x1b) {
    // The rest of a special key's sequence belongs to this one press.
    int next = NextByte(false);
    if (next == '[') {
      // Parameters and intermediates up to the final byte; the Linux
      // console's function keys put one more "[" first (ESC [ [ A).
      int b = NextByte(false);
      if (b == '[') b = NextByte(false);
      while (b >= 0x20 && b < 0x40) b = NextByte(false);
    } else if (next == 'O') {
      NextByte(false);
    }
    return '\x1b';
  }
  if (c >= 0xC0) {
    std::string seq(1, static_cast<char>(c));
    int need = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    while (need-- > 0) {
      int b = NextByte(false);
      if (b < 0) break;
      seq += static_cast<char>(b);
    }
    return Utf8ToCp437(seq)[0];
  }
  return static_cast<char>(c);
}

void Terminal::Tone(unsigned hz, unsigned ms) {
  Flush();  // the screen is complete before the note holds the program
  if (!sound_) OpenSound();
  sound_->Tone(hz, ms);
}

void Terminal::Sleep(unsigned ms) {
  Flush();
  Wait(ms * WaitScale());
}

DateTime Terminal::Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                  tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

void Terminal::ReportError(std::string_view text) {
  Flush();
  std::string line(text);
  line += '\n';
  ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}
