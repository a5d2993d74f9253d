#include "shell/linux_options.h"

#include "console/console.h"

#ifndef VORLAN_VERSION
#define VORLAN_VERSION "6.3"
#endif

namespace {

const char* const kUsage[] = {
    "Usage: vorlan [/?] [/START] [/Debug] [/P ROOM]",
    "Play and build a text adventure whose rooms are the files of the current folder.",
    "",
    "  /?          show the help box and its tune, then stop (first word only)",
    "  /START      write the starter world, show the help box, stop (first word only)",
    "  /Debug      trace each procedure as it runs",
    "  /P ROOM     start in ROOM (its first 8 characters); rewrites Vorlan.cfg",
    "  -h, --help  show this help and stop",
    "  --version   show the version and stop",
    "",
    "Environment:",
    "  VORLAN_WAIT_SCALE  factor for every timed wait: 0 no waiting, 1 normal (default)",
    "  VORLAN_SOUND       auto (default), speaker, alsa, wav:PATH or off",
    "  VORLAN_NOW         the clock of the run, as 2026-12-24 09:30:00 (for tests)",
    "",
    "Files (in the current folder):",
    "  room files    twelve lines each: title, four lines of description, the exits",
    "                north, south, east, west, up, down, and what the room holds",
    "  Vorlan.cfg    read at start (run counter, start room), written at the end",
    "  Vorlan.log    one entry appended per run that ends through Q",
    "  Itemlist      the item store, read at start and written back as ITEMLIST",
    "",
    "Without Vorlan.cfg a starter world of five rooms is written. See vorlan(6).",
};

}  // namespace

std::optional<int> LinuxOptions(const std::vector<std::string>& params, Console& con) {
  for (const std::string& p : params) {
    if (p == "--help" || p == "-h") {
      for (const char* line : kUsage) con.WriteLine(line);
      return 0;
    }
    if (p == "--version") {
      con.WriteLine("vorlan " VORLAN_VERSION);
      return 0;
    }
  }
  return std::nullopt;
}
