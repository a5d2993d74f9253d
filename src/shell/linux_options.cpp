/*
 * Sorts the command line into folders, options that end the run, and words left for the "/"
 * switches, then answers the options that end the run. ReadCommandLine only collects: it writes
 * nothing and records at most one outcome through Decide, so that LinuxOptions can print it
 * afterwards and hand back an exit code. An empty result from LinuxOptions means that play goes on
 * with the collected folders and words.
 */
#include "shell/linux_options.h"

#include <cstring>
#include <utility>

#include "console/console.h"
#include "console/text.h"
#include "shell/command_line.h"
#include "vorlan_version.h"

namespace {

constexpr int kUsageErrorCode = 2;

// Kept apart from the table because UsageError prints this line alone, while --help prints the
// whole table, which begins with it.
const char* const kUsageLine = "Usage: vorlan [-C DIR] [/?] [/START] [/Debug] [/P ROOM]";

const char* const kUsage[] = {
    kUsageLine,
    "Play and build a text adventure whose rooms are the files of the current folder.",
    "",
    "  /?          show the help box and its tune, then stop (first word only)",
    "  /START      write the starter world, show the help box, stop (first word only)",
    "  /Debug      trace each procedure as it runs",
    "  /P ROOM     start in ROOM (its first 8 characters); rewrites Vorlan.cfg",
    "  -C DIR      play the world in DIR, as if started there (DIR must exist)",
    "  -h, --help  show this help and stop",
    "  --version   show the version and stop",
    "  --          end of the options: the words after it are read as switches only",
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

// Sets the line's action unless an earlier word already decided it: the
// first of help, version and a usage error counts.
void Decide(CommandLine& line, CommandLine::Action action, std::string error = {}) {
  // kPlay doubles as "nothing decided yet": for "--version --bogus" the version is shown and the
  // bad word goes unreported.
  if (line.action != CommandLine::Action::kPlay) return;
  line.action = action;
  line.error = std::move(error);
}

}  // namespace

CommandLine ReadCommandLine(int argc, char** argv) {
  CommandLine line;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A folder is taken from the argument as given, blanks and all; every
    // other argument is read as words, as the "/" switches always were.
    if (!options_ended && std::strncmp(arg, "-C", 2) == 0) {
      // Only the first two characters are compared, so "-Cworld" names the folder "world". A bare
      // "-C" takes the next argument whatever it is, even "--help".
      if (arg[2]) {
        line.folders.emplace_back(arg + 2);
      } else if (i + 1 < argc) {
        // The increment uses up the folder's argument; without it the loop would read the folder
        // again as words.
        line.folders.emplace_back(argv[++i]);
      } else {
        Decide(line, CommandLine::Action::kUsageError, "vorlan: option -C needs a folder");
      }
      continue;
    }
    std::vector<std::string> words;
    AppendWords(arg, words);
    for (std::string& word : words) {
      // The flag is tested for each word, so "--" takes effect from the very next one. A lone "-"
      // is no parameter and ends as an unknown option.
      if (options_ended || word[0] != '-') {
        line.params.push_back(std::move(word));
      } else if (word == "--") {
        options_ended = true;
      } else if (word == "--help" || word == "-h") {
        Decide(line, CommandLine::Action::kHelp);
      } else if (word == "--version") {
        Decide(line, CommandLine::Action::kVersion);
      } else {
        Decide(line, CommandLine::Action::kUsageError,
               "vorlan: unknown option " + VisibleEscapes(word));
      }
    }
  }
  return line;
}

// Also serves errors found after the options were read, such as a folder that cannot be entered,
// so that they all look alike and end with the same code.
int UsageError(const std::string& message, Console& con) {
  con.ReportError(message);
  con.ReportError(kUsageLine);
  con.ReportError("Try 'vorlan --help' for more information.");
  return kUsageErrorCode;
}

std::optional<int> LinuxOptions(const CommandLine& line, Console& con) {
  switch (line.action) {
    case CommandLine::Action::kHelp:
      for (const char* text : kUsage) con.WriteLine(text);
      return 0;
    case CommandLine::Action::kVersion:
      con.WriteLine("vorlan " VORLAN_VERSION);
      return 0;
    case CommandLine::Action::kUsageError:
      return UsageError(line.error, con);
    case CommandLine::Action::kPlay:
      break;
  }
  return std::nullopt;
}
