// The web edition's entry point: the program's runs over the world kept in
// the browser, one after the other, on the page's terminal.
#include <emscripten.h>

#include <string>

#include "console/browser_console.h"
#include "console/browser_disk.h"
#include "console/run_end.h"
#include "play/state.h"
#include "shell/driver.h"
#include "world/names.h"

EM_JS(void, vorlan_run_ended, (int code), { Module.vorlanHost.runEnded(code); });

namespace {

bool HasSettings(Disk& disk) {
  NameIndex names;
  return names.Find(disk, "Vorlan.cfg").has_value();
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
      code = RunVorlan(state, {});
    }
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
