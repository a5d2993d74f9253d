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

// libedit's key hook takes no context of its own: the repaint of the read
// in progress, set only while EditLine runs.
const std::function<void()>* g_repaint = nullptr;

// Keys are read here so that a signal ends the read at once (the run's own
// handlers stay in place) instead of libedit retrying it.
int GetKey(FILE*) {
  for (;;) {
    unsigned char c;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n == 0 || errno != EINTR) return EOF;
    if (InterruptedRead()) return EOF;
    if (TakeRepaint() && g_repaint) {
      (*g_repaint)();
      rl_resize_terminal();
      rl_forced_update_display();
    }
  }
}

}  // namespace

bool LineEditorAvailable() {
  return true;
}

std::optional<std::string> EditLine(const std::string& prompt,
                                    const std::function<void()>& repaint) {
  static const bool kReady = [] {
    std::setlocale(LC_CTYPE, "");  // so typed UTF-8 edits as characters
    rl_catch_signals = 0;
    rl_catch_sigwinch = 0;
    rl_getc_function = GetKey;
    return true;
  }();
  (void)kReady;
  struct Current {
    explicit Current(const std::function<void()>& r) { g_repaint = &r; }
    ~Current() { g_repaint = nullptr; }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;
  } current(repaint);
  std::unique_ptr<char, void (*)(void*)> line(readline(prompt.c_str()), std::free);
  if (!line) return std::nullopt;
  if (*line.get()) add_history(line.get());
  return std::string(line.get());
}

#else

bool LineEditorAvailable() {
  return false;
}
std::optional<std::string> EditLine(const std::string&, const std::function<void()>&) {
  return std::nullopt;
}

#endif
