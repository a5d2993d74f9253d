/*
 * Plays the terminal for tests: input comes from a queue, output goes to both a transcript and a
 * modelled screen, and time is only a counter. ReadLine and ReadKey each take one entry from the
 * same queue, so a script needs an entry for every prompt and key wait. An empty queue throws
 * EndOfInput; an entry made by Signal throws as that signal.
 */
#include "support/fake_console.h"

#include <charconv>
#include <csignal>

#include "console/run_end.h"

FakeConsole::FakeConsole() {
  Clear();
  // Clear has just added a form feed; the transcript is to start empty.
  transcript.clear();
}

FakeConsole::FakeConsole(std::vector<std::string> lines) : FakeConsole() {
  for (auto& l : lines) input.push_back(std::move(l));
}

void FakeConsole::Clear() {
  screen_.Clear();
  transcript += '\f';
}

void FakeConsole::GotoXY(int c, int r) {
  screen_.Goto(c, r);
  transcript += CursorTo(c, r);
}

void FakeConsole::Write(std::string_view text) {
  transcript += text;
  for (char c : text) screen_.Put(c);
}

void FakeConsole::NewLine() {
  transcript += '\n';
  screen_.NewLine();
}

namespace {

// A typed line rarely starts with a NUL byte; one that only looks like the
// mark (the fuzzer types anything) is a typed line.
const std::string kSignalMark("\0signal ", 8);

void ThrowIfSignal(const std::string& entry) {
  if (entry.rfind(kSignalMark, 0) != 0) return;
  const char* first = entry.data() + kSignalMark.size();
  const char* last = entry.data() + entry.size();
  int sig = 0;
  auto [end, error] = std::from_chars(first, last, sig);
  // The rest of the entry must be a whole number from 1 to NSIG - 1; otherwise it counts as typed
  // text.
  if (error == std::errc() && end == last && sig > 0 && sig < NSIG) throw RunEnd::Signalled(sig);
}

}  // namespace

std::string FakeConsole::Signal(int sig) {
  return kSignalMark + std::to_string(sig);
}

std::string FakeConsole::ReadLine() {
  key_after_ms.reset();
  if (input.empty()) throw EndOfInput{};
  std::string line = std::move(input.front());
  input.pop_front();
  ThrowIfSignal(line);
  ++lines_read;
  // A terminal echoes what is typed and the Enter that ends it.
  for (char c : line) screen_.Put(c);
  screen_.NewLine();
  return line;
}

char FakeConsole::ReadKey() {
  key_after_ms.reset();
  if (input.empty()) throw EndOfInput{};
  std::string line = std::move(input.front());
  input.pop_front();
  ThrowIfSignal(line);
  ++keys_read;
  // Only the first character counts; the rest of the entry is dropped. An empty entry is the Enter
  // key.
  return line.empty() ? '\r' : line[0];
}

void FakeConsole::Wait(unsigned ms) {
  if (signal_in_wait) {
    int sig = *signal_in_wait;
    // Reset before the throw, so only one wait is interrupted.
    signal_in_wait.reset();
    throw RunEnd::Signalled(sig);
  }
  // The key cuts the wait short: at 300 ms with a key due at 500, a wait of 400 adds 200, and
  // later ones add 0 until a read takes the key.
  if (key_after_ms && waited_ms + ms > *key_after_ms)
    ms = *key_after_ms > waited_ms ? *key_after_ms - waited_ms : 0;
  waited_ms += ms;
}

void FakeConsole::Tone(unsigned hz, unsigned ms) {
  tones.emplace_back(hz, ms);
  Wait(ms);
}
void FakeConsole::Sleep(unsigned ms) {
  sleeps.push_back(ms);
  Wait(ms);
}

std::string FakeConsole::Row(int n) const {
  return screen_.Row(n);
}

std::string FakeConsole::Screen() const {
  std::string s;
  for (int r = 1; r <= kRows; ++r) s += Row(r) + "\n";
  return s;
}
