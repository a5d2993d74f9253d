/*
 * Draws the help for the commands as one fixed screen and waits for a key before the game goes on.
 * SeeCOMMAND puts the box together from FrameTop, FrameLine and FrameBottom and writes the command
 * list below it: 1 + 13 + 1 + 9 = 24 lines. The frame helpers count bytes as columns, which suits
 * the single-byte code page.
 */
#include "play/help_screen.h"

#include "play/callbacks.h"
#include "play/state.h"

// A fixed text of the help box: its "6.3" is part of the screen users know
// and stays when the release version (project() in CMakeLists.txt) moves on.
const char* const kCreditLine = " Vorlan  v. 6.3 - adventures in plain text files";
// The header declares this extern; without that, a const at namespace scope would be local to this
// file.
const char* const kContactLine = " Free software (MIT); news and help: see README.md";

std::string FrameTop() {
  return "\xC9" + std::string(57, '\xCD') + "\xBB";
}
std::string FrameBottom() {
  return "\xC8" + std::string(57, '\xCD') + "\xBC";
}
std::string FrameLine(std::string_view text) {
  // Longer text is cut at 57 bytes and shorter text padded below, so the right vertical stands in
  // column 59 either way.
  std::string inner(text.substr(0, 57));
  inner.resize(57, ' ');
  return "\xBA" + inner + "\xBA";
}

namespace {

// Lines 2 to 14, between the frame's verticals.
const char* const kFramed[] = {
    kCreditLine,
    kContactLine,
    " Vorlan runs and maintain ADVENTURE files in Vorlan.",
    " Vorlan operates on 12 line text files. Use any editor.",
    " Line 1 Current, *Conditional. @Previous Position",
    " Line 2 - 5 Description",
    " Line 6 - 11 NSEWUD Position.",
    " Line 12 READ(Line1*Position), (Line1ObjectPosition)",
    "",
    " Directions are N,S,E,W,U,D Read,R,L,Look,Help...(Pray)",
    "  Vorlan uses files for all locations",
    "  Vorlan /P [File] Starts at given location.",
    "  Vorlan will build 5 rooms to start, if none are found.",
};

// Lines 16 to 24, below the frame.
const char* const kCommands[] = {
    "   *** Build your own Adventure from text files ***",
    "ZEEOUT displays the current room record.",
    "LINEITEM modifies one line of a room record.",
    "ModifyRoom builds a room record file from scratch.",
    "Justlike,NextRoom builds a room from another file record.",
    "Writebook builds a room record for READing",
    "Makefive makes five linked room files. ",
    "Toggle changes lights.",
    "Go Home takes you to livingrm.",
};

}  // namespace

void SeeCOMMAND(State& s) {
  Console& con = s.io.con;
  s.io.Trace("SeeCOMMAND");
  con.Clear();
  con.WriteLine(FrameTop());
  for (const char* text : kFramed) con.WriteLine(FrameLine(text));
  con.WriteLine(FrameBottom());
  for (const char* line : kCommands) con.WriteLine(line);
  // WaitKey also disarms the can't-go message, so a SEECOMMAND that moves nowhere does not ask for
  // a second key.
  WaitKey(s);
}
