#include "play/parser.h"

#include <csignal>

#include "actions/actions.h"
#include "console/run_end.h"
#include "editor/edit_write.h"
#include "editor/editor.h"
#include "play/callbacks.h"
#include "play/dark_room.h"
#include "play/help_screen.h"
#include "play/state.h"
#include "world/named_rooms.h"
#include "world/room.h"

namespace {

using enum Match;

struct Keyword {
  const char* word;
  Match test;
  void (*action)(State&);
};

// XYZZY and GO HOME: a room fixed in the parser, loaded and shown at once.
void GoTo(State& s, std::string_view room) {
  World& w = s.world;
  if (!(w.Position == kDrainRoom)) w.Position = room;
  GetRoom(s.io, w, w.Position);
  SeeRoom(s);
}

// The editor's commands ask their questions one after another; a Ctrl-C
// while one runs leaves that command, not the run, as does an edit refused
// over a changed file. Their writes come after the last answer, so nothing
// of a command left so is written.
template <void (*Command)(State&)>
void Dialogue(State& s) {
  try {
    Command(s);
  } catch (const EditRefused&) {
    throw DialogueLeft{false};
  } catch (const RunEnd& end) {
    if (end.signal != SIGINT) throw;
    throw DialogueLeft{true};
  }
}

// The keyword table, tested against the typed line upper-cased:
//
// - Every row is tested, in this order, whatever matched before; later rows
//   overwrite what earlier ones set, and a command runs with Position as
//   the rows above it left it.
// - A row matches when the line begins with its word: NORTH goes north,
//   EXIT east, HELLO shows the help, and words that share their first
//   letters overlap (NEXTROOM runs after the N and NE rows). Only TOGGLE
//   counts anywhere in the line.
// - TAKE, LOOK, READ, UNR and PRAY replace the line while they run; the rows
//   after them test the text they left.
// - After the turn, the play loop gives the can't-go message only when the
//   line (as the commands left it) holds no "H" anywhere, so a line with an
//   H in it never brings the message and does not raise the count.
// - XYZZY and GO HOME go nowhere when Position is "Drain", spelt exactly
//   so: they load and show the Drain again.
constexpr Keyword kKeywords[] = {
    {"N", kBegins, [](State& s) { s.world.Position = s.world.record.Line6; }},
    {"S", kBegins, [](State& s) { s.world.Position = s.world.record.Line7; }},
    {"E", kBegins, [](State& s) { s.world.Position = s.world.record.Line8; }},
    {"W", kBegins, [](State& s) { s.world.Position = s.world.record.Line9; }},
    {"U", kBegins, [](State& s) { s.world.Position = s.world.record.Line10; }},
    {"D", kBegins, [](State& s) { s.world.Position = s.world.record.Line11; }},
    {"NW", kBegins, [](State& s) { s.world.Position = s.world.record.Line10; }},
    {"NE", kBegins, [](State& s) { s.world.Position = s.world.record.Line6; }},
    {"SW", kBegins, [](State& s) { s.world.Position = s.world.record.Line10; }},
    {"SE", kBegins, [](State& s) { s.world.Position = s.world.record.Line7; }},
    {"FUC", kBegins, Curse},
    {"DAMN", kBegins, [](State& s) { s.world.Position = kDamnRoom; }},
    {"SHI", kBegins, Curse},
    {"Q", kBegins, [](State& s) { s.play.Quit = true; }},
    {"?", kBegins, [](State& s) { s.io.con.WriteLine(s.world.record.Line1); }},
    {"ZEEOUT", kBegins, Dialogue<ZeeOut>},
    {"MODIFY", kBegins, Dialogue<ModifyRoom>},
    {"MAKEFIVE", kBegins, Dialogue<Makefive>},
    {"WRITEBOOK", kBegins, Dialogue<Writebook>},
    {"JUSTLIKE", kBegins, Dialogue<Justlike>},
    {"NEXTROOM", kBegins, Dialogue<NextRoom>},
    {"SEECOMMAND", kBegins, SeeCOMMAND},
    {"H", kBegins, SeeCOMMAND},
    {"TOGGLE", kContains, ToggleLights},
    {"XYZZY", kBegins, [](State& s) { GoTo(s, kXyzzyRoom); }},
    {"GO HOME", kBegins, [](State& s) { GoTo(s, kHomeRoom); }},
    {"LINEITEM", kBegins, Dialogue<LineItem>},
    {"TAKE", kBegins, TakeItem},
    {"LOOK", kBegins, LookatItem},
    {"READ", kBegins, ReadItem},
    {"UNR", kBegins, UnReadItem},
    {"PRAY", kBegins, Prayer},
};

}  // namespace

void ParseInput(State& s) {
  Console& con = s.io.con;
  World& w = s.world;
  Play& p = s.play;
  s.io.Trace("ParseInput");
  p.InputLine.clear();
  p.Complain = true;
  con.NewLine();
  w.Oldposition = w.Position;
  con.Write("NSEWUDHQ ?: ");
  p.InputLine = con.ReadLine();
  p.InputLine = UpperCase(p.InputLine);
  for (const Keyword& row : kKeywords) {
    if (Matches(p.InputLine, row.word, row.test)) row.action(s);
  }
  if (w.Position.empty()) w.Position = w.Oldposition;
  if (BeginsWith(p.InputLine, "Z") && s.io.Debug) Dialogue<ZeeOut>(s);
  if (p.InputLine.empty()) p.Complain = false;
}
