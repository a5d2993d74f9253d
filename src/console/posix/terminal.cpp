#include "console/posix/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "console/cp437.h"
#include "console/posix/line_editor.h"
#include "console/sound.h"

namespace {

constexpr std::size_t kLongestLine = 4096;  // longer typed lines keep their start

// A terminal that takes no cursor codes says so with TERM=dumb or no TERM.
bool UnderstandsCodes() {
  const char* term = std::getenv("TERM");
  return term && *term && std::strcmp(term, "dumb") != 0;
}

// The width of the terminal's window when it is known to be smaller than
// the screen, else 0.
int WindowTooSmall() {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return 0;
  return ws.ws_col < ScreenModel::kCols || ws.ws_row < ScreenModel::kRows ? ws.ws_col : 0;
}

}  // namespace

// Output that nobody takes (a full pipe, a terminal stopped with Ctrl-S)
// holds the run only until a signal comes: what is left then is dropped,
// and so is any later output that would wait, until a write goes through
// again, so that the run ends (or goes on) at once and saves.
void Terminal::WriteOut(std::string_view data) {
  while (!data.empty()) {
    pollfd p{STDOUT_FILENO, POLLOUT, 0};
    if (::poll(&p, 1, 0) == 0 &&
        (SignalsSoFar() != signals_at_write_ || !WaitReady(STDOUT_FILENO, POLLOUT, true)))
      return;
    const unsigned signals = SignalsSoFar();
    // A piece that a pipe ready for writing takes whole, without a wait.
    ssize_t n = ::write(STDOUT_FILENO, data.data(), std::min<std::size_t>(data.size(), PIPE_BUF));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // output gone: nothing more to show
    signals_at_write_ = signals;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

Terminal::Terminal()
    : in_tty_(::isatty(STDIN_FILENO)),
      out_tty_(::isatty(STDOUT_FILENO)),
      codes_(out_tty_ && UnderstandsCodes()),
      keys_(false) {
  InstallSignals();
  keys_ = in_tty_ && TerminalModesSaved();
  SetRepaint([this] { Repaint(); });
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
  SoundWait wait = [this](double ms) { return Hold(ms); };
  sound_ = std::make_unique<Sound>(ChooseSound(sound_choice_, WaitScale(), wait), WaitScale());
}

Terminal::~Terminal() {
  SetRepaint(nullptr);
  // The shell's prompt that follows starts on a line of its own.
  if (out_tty_ && column_ != 1) NewLine();
  Flush();
  RestoreTerminal();
}

void Terminal::Flush() {
  WriteOut(out_);
  out_.clear();
  prompt_from_ = 0;
  PromptStarts();
}

void Terminal::PromptStarts() {
  prompt_col_ = screen_.col();
  prompt_row_ = screen_.row();
}

void Terminal::Clear() {
  out_ += codes_ ? "\x1b[2J\x1b[H" : "\f";
  prompt_from_ = out_.size();
  column_ = 1;
  if (codes_) screen_.Clear();
  PromptStarts();
}

void Terminal::GotoXY(int col, int row) {
  if (codes_) {
    out_ += CursorTo(col, row);
    screen_.Goto(col, row);
  }
  prompt_from_ = out_.size();
  column_ = col;
  PromptStarts();
}

void Terminal::Write(std::string_view text) {
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      do {
        out_ += ' ';
        if (codes_) screen_.Put(' ');
        ++column_;
      } while ((column_ - 1) % 8 != 0);
    } else {
      AppendGlyph(out_, c);
      if (codes_) screen_.Put(ch);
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
  if (codes_) screen_.NewLine();
  PromptStarts();
}

// What the terminal showed of a typed line as it was typed, and the Enter.
void Terminal::Echoed(std::string_view line) {
  if (!codes_ || !in_tty_) return;
  for (char c : line) screen_.Put(c);
  screen_.NewLine();
  PromptStarts();
}

void Terminal::Repaint() {
  if (!codes_) return;
  if (int width = WindowTooSmall()) {
    // Painted there, the screen's rows would wrap into each other. The
    // note stands alone on the first row, cut to the window, the line being
    // typed below it; the screen comes back whole once the window is large
    // enough.
    if (!editing_) Flush();  // the line editor's prompt starts where it did
    std::string_view note = kWindowTooSmall;
    WriteOut(std::string("\x1b[H\x1b[2J") +
             std::string(note.substr(0, static_cast<std::size_t>(width))) + "\r\n");
    return;
  }
  if (editing_) {
    // The line editor draws its prompt and the half-typed line itself,
    // from where the prompt started.
    WriteOut(screen_.Paint(prompt_col_, prompt_row_));
    return;
  }
  Flush();
  WriteOut(screen_.Paint());
}

int Terminal::NextByte(bool wait) {
  if (in_at_ == in_.size()) {
    auto Interrupted = [] {
      CheckSignals();
      RepaintIfWanted();
    };
    if (!wait) {
      pollfd p{STDIN_FILENO, POLLIN, 0};
      int ready;
      while ((ready = ::poll(&p, 1, 30)) < 0 && errno == EINTR) Interrupted();
      if (ready <= 0) return -2;
    }
    Interrupted();  // a signal that came while the program was busy
    char buf[512];
    ssize_t n;
    for (;;) {
      if (!WaitReady(STDIN_FILENO, POLLIN)) {
        Interrupted();
        continue;
      }
      n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n >= 0) break;
      int err = errno;
      // Standard input set non-blocking by whoever opened it: nothing
      // typed yet is not the end of input, and the wait above waits for it.
      if (err == EAGAIN || err == EWOULDBLOCK) continue;
      if (err == EINTR) {
        Interrupted();
        continue;
      }
      if (!input_failure_) input_failure_ = RunEnd::Runtime(err, reading_);
      break;
    }
    // What the read brought is kept before a signal is acted on: the
    // prompt after a dialogue that Ctrl-C left reads it as typed ahead.
    if (n > 0) {
      in_.assign(buf, static_cast<std::size_t>(n));
      in_at_ = 0;
    }
    CheckSignals();
    if (n <= 0) return -1;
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
  reading_ = "ReadLine";
  if (in_tty_ && codes_ && LineEditorAvailable()) {
    // The text written since the last line end is the editor's prompt, so
    // that it redraws the line whole.
    std::string prompt = out_.substr(prompt_from_);
    out_.resize(prompt_from_);
    WriteOut(out_);
    out_.clear();
    prompt_from_ = 0;
    CheckSignals();
    // Keys that a wait left unread are the line's first keys.
    std::string ahead = in_.substr(in_at_);
    in_.clear();
    in_at_ = 0;
    editing_ = true;  // no exception leaves EditLine: libedit's C code runs under it
    if (!window_told_) {
      // A window too small from the start gets the note a resize would
      // give, once, before the editor draws its prompt below it.
      window_told_ = true;
      if (WindowTooSmall()) Repaint();
    }
    std::optional<std::string> typed = EditLine(prompt, ahead);
    editing_ = false;
    in_ = std::move(ahead);
    CheckSignals();
    if (!typed) throw EndOfInput{};
    column_ = 1;
    if (typed->size() > kLongestLine) typed->resize(kLongestLine);
    std::string line = Utf8ToCp437(*typed);
    Echoed(line);
    return line;
  }
  ShowTypedAhead();
  std::string line = Utf8ToCp437(NextLine());
  column_ = 1;
  Echoed(line);
  return line;
}

// Keys that a wait left unread were typed unseen: shown behind the prompt,
// up to the line's end when they hold one, where the terminal's own echo
// of the rest of the line follows them.
void Terminal::ShowTypedAhead() {
  if (!in_tty_ || in_at_ == in_.size()) return;
  std::string_view kept = std::string_view(in_).substr(in_at_);
  std::size_t end = kept.find('\n');
  std::string_view shown = kept.substr(0, end);
  if (!shown.empty() && shown.back() == '\r') shown.remove_suffix(1);
  AppendUtf8(out_, Utf8ToCp437(shown));
  if (end != std::string_view::npos) out_ += '\n';
}

char Terminal::ReadKey() {
  reading_ = "ReadKey";
  if (!keys_) {
    std::string line = Utf8ToCp437(NextLine());
    column_ = 1;
    Echoed(line);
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

bool Terminal::InputWaiting() {
  if (in_at_ < in_.size()) return true;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

bool Terminal::Hold(double ms) {
  WaitFor what;
  if (keys_) {
    if (InputWaiting()) return false;
    what.input = true;
  }
  return Wait(ms, what);
}

// On a terminal, notes and pauses run in key mode: a key typed meanwhile
// is not echoed into the screen, ends the wait at once, and is left for the
// next read; the notes and pauses after it do not wait.
void Terminal::Tone(unsigned hz, unsigned ms) {
  Flush();  // the screen is complete before the note holds the program
  if (!sound_) OpenSound();
  std::optional<KeyMode> mode;
  if (keys_) mode.emplace();
  sound_->Tone(hz, ms, !keys_ || !InputWaiting());
}

void Terminal::Sleep(unsigned ms) {
  Flush();
  std::optional<KeyMode> mode;
  if (keys_) mode.emplace();
  Hold(ms * WaitScale());
}

DateTime Terminal::Now() {
  return LocalNow();
}

void Terminal::ReportError(std::string_view text) {
  Flush();
  std::string line(text);
  line += '\n';
  ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}
