/*
 * Turns the program's arguments into words, acts on the switches among them and prints the help
 * box. Words from SplitParams go to CheckParams, which changes the state or leaves by throwing
 * RunEnd::Usage. ShowUsage prints only if UsageWanted was set before that throw.
 */
#include "shell/command_line.h"

#include "console/run_end.h"
#include "play/help_screen.h"
#include "play/state.h"
#include "play/tunes.h"
#include "shell/settings.h"
#include "shell/starter_world.h"
#include "world/room_format.h"

namespace {
// Blanks and the ASCII control characters, DEL among them, part words.
bool Separates(char c) {
  // Where char is signed, a byte above 0x7F would be negative without the cast and count as a
  // separator.
  auto b = static_cast<unsigned char>(c);
  return b <= ' ' || b == 0x7F;
}
}  // namespace

void AppendWords(const char* arg, std::vector<std::string>& words) {
  std::string word;
  for (const char* c = arg;; ++c) {
    if (*c && !Separates(*c)) {
      word += *c;
      continue;
    }
    // The terminating zero gets here too, so the last word is stored before the loop ends; a run
    // of separators adds nothing.
    if (!word.empty()) words.push_back(word);
    word.clear();
    if (!*c) break;
  }
}

std::vector<std::string> SplitParams(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) AppendWords(argv[i], words);
  return words;
}

void CheckParams(State& s, const std::vector<std::string>& params) {
  std::string first = params.empty() ? "" : params[0];
  if (first == "/?") {
    s.settings.UsageWanted = true;
    throw RunEnd::Usage();
  }
  // Only these two spellings of the first word match; "/start" falls through to the joined text
  // below.
  if (first == "/START" || first == "/Start") {
    s.settings.UsageWanted = true;
    MakeDummy(s);
    throw RunEnd::Usage();
  }
  Text255 joined;
  // Joining drops the blanks, so "/P Hall" and "/PHall" both become "/PHALL".
  for (const std::string& p : params) joined = joined.str() + p;
  joined = UpperCase(joined);
  if (Contains(joined, "/DEBUG")) s.io.Debug = true;
  if (int at = TextPos("/P", joined)) {
    GetConfig(s);
    // For "/PHALL" at is 1, so the name starts at character 3. Position is set before PutConfig
    // runs, and any words after the room run into its name, up to kRoomNameLength.
    s.world.Position = SubText(joined, at + 2, kRoomNameLength);
    PutConfig(s);
  }
}

namespace {

// Lines 2 to 19 of the help box, between the frame's verticals.
const char* const kHelpBox[] = {
    kCreditLine,
    kContactLine,
    " Vorlan runs and maintain adventure files in Vorlan.",
    " Vorlan operates on 12 line text files. Use any editor.",
    " Line 1 Current, *Conditional. @Previous Position",
    " Line 2 - 5 Written Text description of Position",
    " Line 6 Filename of Position to N (North)",
    " Line 7 Filename of Position to S (South)",
    " Line 8 Filename of Position to E (East)",
    " Line 9 Filename of Position to W (West)",
    " Line 10 Filename of Position to U (Up)",
    " Line 11 Filename of Position to D (Down)",
    " Line 12 READ(Line1*Position), (Line1ObjectPosition)",
    "",
    " Directions are N,S,E,W,U,D Read,R,L,Look,Help...(Pray)",
    "  Vorlan uses files for all locations.",
    "  Vorlan /P [File] Starts at given position file",
    "  Vorlan will build 5 rooms to start if none are found.",
};

}  // namespace

void ShowUsage(State& s) {
  Console& con = s.io.con;
  s.io.Trace("ShowUsage");
  if (!s.settings.UsageWanted) return;
  con.WriteLine(FrameTop());
  for (const char* text : kHelpBox) con.WriteLine(FrameLine(text));
  con.WriteLine(FrameBottom());
  con.WriteLine("   *** Build your own Adventure from text files  ***");
  PlayFlute(s);
}
