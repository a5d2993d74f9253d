#include "console/line_editor.h"

#ifdef VORLAN_HAVE_LIBEDIT
#include <editline/readline.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "console/signals.h"

namespace {

// Keys are read here so that a signal ends the read at once (the run's own
// handlers stay in place) instead of libedit retrying it.
int GetKey(FILE*) {
  for (;;) {
    unsigned char c;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n == 0 || errno != EINTR) return EOF;
    if (InterruptedRead()) return EOF;
  }
}

}  // namespace

bool LineEditorAvailable() {
  return true;
}

std::optional<std::string> EditLine(const std::string& prompt) {
  static const bool kReady = [] {
    std::setlocale(LC_CTYPE, "");  // so typed UTF-8 edits as characters
    rl_catch_signals = 0;
    rl_getc_function = GetKey;
    return true;
  }();
  (void)kReady;
  std::unique_ptr<char, void (*)(void*)> line(readline(prompt.c_str()), std::free);
  if (!line) return std::nullopt;
  if (*line.get()) add_history(line.get());
  return std::string(line.get());
}

#else

bool LineEditorAvailable() {
  return false;
}
std::optional<std::string> EditLine(const std::string&) {
  return std::nullopt;
}

#endif
