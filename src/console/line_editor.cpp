#include "console/line_editor.h"

#ifdef VORLAN_HAVE_LIBEDIT
#include <dlfcn.h>
#include <editline/readline.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "console/signals.h"

namespace {

int GetKey(FILE*);

// libedit is loaded the first time a line is typed at a terminal, so that
// a run reading a pipe does not pay for loading it at start.
struct EditLib {
  decltype(&::readline) readline;
  decltype(&::add_history) add_history;
  decltype(&rl_catch_signals) catch_signals;
  decltype(&rl_getc_function) getc_function;
  decltype(&rl_catch_sigwinch) catch_sigwinch;
  decltype(&::rl_resize_terminal) resize_terminal;
  decltype(&::rl_forced_update_display) forced_update_display;
};

std::optional<EditLib> LoadEdit() {
  void* handle = ::dlopen("libedit.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return std::nullopt;
  EditLib lib{
      reinterpret_cast<decltype(&::readline)>(::dlsym(handle, "readline")),
      reinterpret_cast<decltype(&::add_history)>(::dlsym(handle, "add_history")),
      static_cast<decltype(&rl_catch_signals)>(::dlsym(handle, "rl_catch_signals")),
      static_cast<decltype(&rl_getc_function)>(::dlsym(handle, "rl_getc_function")),
      static_cast<decltype(&rl_catch_sigwinch)>(::dlsym(handle, "rl_catch_sigwinch")),
      reinterpret_cast<decltype(&::rl_resize_terminal)>(::dlsym(handle, "rl_resize_terminal")),
      reinterpret_cast<decltype(&::rl_forced_update_display)>(
          ::dlsym(handle, "rl_forced_update_display"))};
  if (!lib.readline || !lib.add_history || !lib.catch_signals || !lib.getc_function ||
      !lib.catch_sigwinch || !lib.resize_terminal || !lib.forced_update_display) {
    ::dlclose(handle);
    return std::nullopt;
  }
  std::setlocale(LC_CTYPE, "");  // so typed UTF-8 edits as characters
  *lib.catch_signals = 0;
  *lib.catch_sigwinch = 0;
  *lib.getc_function = GetKey;
  return lib;  // the library stays loaded for the rest of the run
}

// Loaded once; null when the library is missing.
const EditLib* Edit() {
  static const std::optional<EditLib> lib = LoadEdit();
  return lib ? &*lib : nullptr;
}

// Keys are read here so that a signal ends the read at once (the run's own
// handlers stay in place) instead of libedit retrying it.
int GetKey(FILE*) {
  const EditLib* edit = Edit();
  for (;;) {
    unsigned char c;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A terminal left non-blocking: nothing typed yet is no end.
      pollfd p{STDIN_FILENO, POLLIN, 0};
      if (::poll(&p, 1, -1) >= 0) continue;
      if (errno != EINTR) return EOF;
    } else if (n == 0 || errno != EINTR) {
      return EOF;
    }
    if (InterruptedRead()) return EOF;
    if (RepaintIfWanted()) {
      edit->resize_terminal();
      edit->forced_update_display();
    }
  }
}

}  // namespace

bool LineEditorAvailable() {
  return Edit() != nullptr;
}

std::optional<std::string> EditLine(const std::string& prompt) {
  const EditLib* edit = Edit();
  if (!edit) return std::nullopt;
  std::unique_ptr<char, void (*)(void*)> line(edit->readline(prompt.c_str()), std::free);
  if (!line) return std::nullopt;
  if (*line) edit->add_history(line.get());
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
