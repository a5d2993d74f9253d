// The web edition's entry point: the program's runs over the world kept in
// the browser, one after the other, on the page's terminal.
#include <emscripten.h>

#include <string>
#include <vector>

#include "console/browser_console.h"
#include "console/browser_disk.h"
#include "console/run_end.h"
#include "play/state.h"
#include "shell/driver.h"
#include "world/names.h"

EM_JS(void, vorlan_run_ended, (int code), { Module.vorlanHost.runEnded(code); });
// The command line the page asked the next run to start with ("/P" and a
// room for the studio's "Play from here"): its word count, then each word.
EM_JS(int, vorlan_next_run_words, (), {
  const words = Module.vorlanHost.nextRun;
  Module.vorlanHost.nextRun = null;
  Module.vorlanHost.stopRun = false;
  Module.vorlanHost.runWords = words || [];
  return Module.vorlanHost.runWords.length;
});
EM_JS(int, vorlan_run_word_size, (int i), { return Module.vorlanHost.runWords[i].length; });
EM_JS(void, vorlan_run_word_copy, (int i, char* to), { HEAPU8.set(Module.vorlanHost.runWords[i], to); });
EM_JS(int, vorlan_next_run_asked, (), { return Module.vorlanHost.nextRun ? 1 : 0; });

namespace {

bool HasSettings(Disk& disk) {
  NameIndex names;
  return names.Find(disk, "Vorlan.cfg").has_value();
}

std::vector<std::string> NextRunParams() {
  std::vector<std::string> words(static_cast<std::size_t>(vorlan_next_run_words()));
  for (std::size_t i = 0; i < words.size(); ++i) {
    words[i].resize(static_cast<std::size_t>(vorlan_run_word_size(static_cast<int>(i))));
    vorlan_run_word_copy(static_cast<int>(i), words[i].data());
  }
  return words;
}

}  // namespace

int main() {
  BrowserConsole con;
  BrowserDisk disk;
  for (;;) {
    bool had_settings = HasSettings(disk);
    int code = 0;
    {
      State state(con, disk);
      code = RunVorlan(state, NextRunParams());
    }
    // The page ended the run to start the one it asked for.
    if (vorlan_next_run_asked()) continue;
    // A first visit finds no world: the run writes the starter world, and
    // the next run plays it at once, as a user would start it again.
    if (code == 0 && !had_settings && HasSettings(disk)) continue;
    con.FreshLine();
    con.WriteLine(code == 0 ? "The run has ended. Press a key to play again."
                            : "The run ended with exit code " + std::to_string(code) +
                                  ". Press a key to play again.");
    con.Flush();
    vorlan_run_ended(code);
    try {
      con.ReadKey();
    } catch (const RunEnd&) {
    } catch (const EndOfInput&) {}
  }
}
