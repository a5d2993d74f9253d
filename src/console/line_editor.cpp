#include "console/line_editor.h"

#ifdef VORLAN_HAVE_LIBEDIT
#include <editline/readline.h>

#include <clocale>
#include <cstdlib>
#include <memory>

bool LineEditorAvailable() { return true; }

std::optional<std::string> EditLine(const std::string& prompt) {
  static const bool kLocale = [] {
    std::setlocale(LC_CTYPE, "");  // so typed UTF-8 edits as characters
    return true;
  }();
  (void)kLocale;
  std::unique_ptr<char, void (*)(void*)> line(readline(prompt.c_str()), std::free);
  if (!line) return std::nullopt;
  if (*line.get()) add_history(line.get());
  return std::string(line.get());
}

#else

bool LineEditorAvailable() { return false; }
std::optional<std::string> EditLine(const std::string&) { return std::nullopt; }

#endif
