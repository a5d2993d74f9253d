#include "console/posix/line_editor.h"

#ifdef VORLAN_HAVE_LIBEDIT
#include <dlfcn.h>
#include <editline/readline.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "console/cp437.h"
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
  decltype(&::rl_initialize) initialize;
  decltype(&::rl_parse_and_bind) parse_and_bind;
};

// The line editor works in characters of the locale's character set; the
// terminal speaks UTF-8 whatever the locale says (the program's output is
// UTF-8), so a locale without it takes C.UTF-8 for its characters. False
// when no UTF-8 locale is there at all.
bool Utf8Characters() {
  auto utf8 = [] { return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0; };
  return (std::setlocale(LC_CTYPE, "") && utf8()) ||
         (std::setlocale(LC_CTYPE, "C.UTF-8") && utf8());
}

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
          ::dlsym(handle, "rl_forced_update_display")),
      reinterpret_cast<decltype(&::rl_initialize)>(::dlsym(handle, "rl_initialize")),
      reinterpret_cast<decltype(&::rl_parse_and_bind)>(::dlsym(handle, "rl_parse_and_bind"))};
  if (!lib.readline || !lib.add_history || !lib.catch_signals || !lib.getc_function ||
      !lib.catch_sigwinch || !lib.resize_terminal || !lib.forced_update_display ||
      !lib.initialize || !lib.parse_and_bind || !Utf8Characters()) {
    ::dlclose(handle);
    return std::nullopt;
  }
  *lib.catch_signals = 0;
  *lib.catch_sigwinch = 0;
  *lib.getc_function = GetKey;
  lib.initialize();
  // Tab would complete the names of the folder's files, the world's rooms.
  lib.parse_and_bind("bind ^I ed-ignore");
  return lib;  // the library stays loaded for the rest of the run
}

// Loaded once; null when the library is missing.
const EditLib* Edit() {
  static const std::optional<EditLib> lib = LoadEdit();
  return lib ? &*lib : nullptr;
}

// The keys read ahead of the line being edited: libedit's key callback has
// no place of its own, so EditLine lends it the caller's for the call.
std::string*& TypedAhead() {
  static std::string* keys = nullptr;
  return keys;
}

// Keys are read here so that a signal ends the read at once (the run's own
// handlers stay in place) instead of libedit retrying it.
int ReadByte() {
  if (InterruptedRead()) return EOF;
  if (std::string* keys = TypedAhead(); keys && !keys->empty()) {
    auto c = static_cast<unsigned char>(keys->front());
    keys->erase(0, 1);
    return c;
  }
  const EditLib* edit = Edit();
  for (;;) {
    // Before every byte, not only after a read that a signal cut short: a
    // signal that came while the editor was busy (a long paste) is acted
    // on at once, and the wait below lets none slip in before it.
    if (InterruptedRead()) return EOF;
    if (RepaintIfWanted()) {
      edit->resize_terminal();
      edit->forced_update_display();
    }
    if (!WaitReady(STDIN_FILENO, POLLIN)) continue;
    unsigned char c;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    // A terminal left non-blocking: nothing typed yet is no end, and the
    // wait above waits for it.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    return EOF;
  }
}

// libedit takes each value returned here for one character. A typed UTF-8
// character is given as the code page 437 character it becomes, so that
// the line shows what the program will get ("?" for one it has not); a
// byte that is no UTF-8 as the code page 437 character of that byte.
int GetKey(FILE*) {
  int c = ReadByte();
  if (c < 0x80) return c;  // EOF too
  std::string typed(1, static_cast<char>(c));
  for (int more = Utf8Length(static_cast<unsigned char>(c)) - 1; more > 0; --more) {
    int next = ReadByte();
    if (next < 0) break;
    if ((next & 0xC0) != 0x80) {
      if (std::string* keys = TypedAhead()) keys->insert(0, 1, static_cast<char>(next));
      break;
    }
    typed += static_cast<char>(next);
  }
  return static_cast<int>(Cp437Char(static_cast<unsigned char>(Utf8ToCp437(typed)[0])));
}

}  // namespace

bool LineEditorAvailable() {
  return Edit() != nullptr;
}

std::optional<std::string> EditLine(const std::string& prompt, std::string& typed_ahead) {
  const EditLib* edit = Edit();
  if (!edit) return std::nullopt;
  TypedAhead() = &typed_ahead;
  std::unique_ptr<char, void (*)(void*)> line(edit->readline(prompt.c_str()), std::free);
  TypedAhead() = nullptr;
  if (!line) return std::nullopt;
  if (*line) edit->add_history(line.get());
  return std::string(line.get());
}

#else

bool LineEditorAvailable() {
  return false;
}
std::optional<std::string> EditLine(const std::string&, std::string&) {
  return std::nullopt;
}

#endif
