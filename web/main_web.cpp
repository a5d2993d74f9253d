// The web edition's entry point: the program's runs over the world kept in
// the browser, one after the other, on the page's terminal.
#include <emscripten.h>

#include <string>
#include <vector>

#include "console/run_end.h"
#include "console/signals.h"
#include "host/browser_console.h"
#include "host/browser_disk.h"
#include "play/state.h"
#include "shell/driver.h"
#include "world/names.h"

EM_JS(void, vorlan_run_ended, (int code), { Module.vorlanHost.runEnded(code); });

// The command line the page asks for the next run ("/P Kitchen" to start in
// a chosen room), taken once: the runs after it start where the last quit.
// One character per byte, as the page keys names: a room's code page 437
// name passes as it is.
EM_JS(int, vorlan_params_size, (), { return (Module.vorlanHost.params || "").length; });
EM_JS(void, vorlan_params_take, (char* buf, int size), {
  const text = Module.vorlanHost.params || "";
  for (let i = 0; i < text.length && i < size; ++i) HEAPU8[buf + i] = text.charCodeAt(i) & 255;
  Module.vorlanHost.params = "";
});

namespace {

bool HasSettings(Disk& disk) {
  NameIndex names;
  return names.Find(disk, "Vorlan.cfg").has_value();
}

std::vector<std::string> NextParams() {
  int size = vorlan_params_size();
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  vorlan_params_take(text.data(), size + 1);
  text.resize(static_cast<std::size_t>(size));
  std::vector<std::string> params;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
    std::size_t end = text.find(' ', at);
    params.push_back(text.substr(at, end - at));
    at = end;
  }
  return params;
}

}  // namespace

int main() {
  BrowserConsole con;
  BrowserDisk disk;
  for (;;) {
    bool had_settings = HasSettings(disk);
    int code = 0;
    RaiseSignal(0);  // a Ctrl+C that ended the last run is spent
    {
      State state(con, disk);
      code = RunVorlan(state, NextParams());
    }
    // A first visit finds no world: the run writes the starter world, and
    // the next run plays it at once, as a user would start it again.
    if (code == 0 && !had_settings && HasSettings(disk)) continue;
    if (BrowserConsole::InputEnded()) {
      // The page was closed or hidden and the run saved as Q does. Should
      // the page come back, the next run starts at once where it left off.
      vorlan_run_ended(code);
      BrowserConsole::WaitForInput();
      continue;
    }
    con.FreshLine();
    con.WriteLine(code == 0 ? "The run has ended. Press a key to play again."
                            : "The run ended with exit code " + std::to_string(code) +
                                  ". Press a key to play again.");
    con.Flush();
    vorlan_run_ended(code);
    try {
      con.ReadKey();
    } catch (const RunEnd&) {
    } catch (const EndOfInput&) {
      BrowserConsole::WaitForInput();
    }
  }
}
