#include "play/play_loop.h"

#include "console/run_end.h"
#include "console/signals.h"
#include "play/callbacks.h"
#include "play/dark_room.h"
#include "play/parser.h"
#include "play/state.h"
#include "play/tunes.h"
#include "world/room.h"

namespace {

const char* const kCantGo[] = {
    "             You can't go there !",
    "             You can't go that way...",
    "             You cannot go that way...",
    "             You blunder into something and stumble back...",
    "             You can't go that way...",
    "             You sit down and rest a minute...",
    "             When was the last time you prayed ?",
    "             You stop...",
    "             You go back and forth...",
    "             You stop and breathe heavily... ",
};
const char* const kCantGoOther = " You can't go that way...";

// Where the player stood when the turn began, so that a run cut short (the
// end of input, a room without a name to load, a signal) ends as Q would
// have there, and a dialogue left by Ctrl-C leaves the turn as it began.
struct TurnStart {
  RoomRecord record;
  Text80 position;
  Text80 memo;
};

TurnStart Remember(const State& s) {
  return {s.world.record, s.world.Position, s.editor.Memo};
}

void Restore(State& s, const TurnStart& t) {
  s.world.record = t.record;
  s.world.Position = t.position;
  s.editor.Memo = t.memo;
}

// Loads the room, shows it, runs one command.
void Turn(State& s, TurnStart& start) {
  World& w = s.world;
  Play& p = s.play;
  // The room as this one read found it: an edit of it later in the turn
  // is written only over these same bytes.
  w.seen.Forget();
  w.seen.GetRoomSeen(s.io, w, w.Position);
  // The player stands in this room from now on: a signal during its tune
  // or its darkness saves it.
  start = Remember(s);
  if (Contains(w.record.Line1, "DARK")) p.Dark = true;
  if (Contains(w.record.Line1, "LIGHT")) p.Dark = false;
  if (Contains(w.record.Line1, "TOGGLE")) p.Dark = !p.Dark;
  if (!p.Dark)
    SeeRoom(s);
  else
    DarkRoom(s);
  if (!(w.Position == w.Oldposition)) {
    if (Contains(w.record.Line1, "FLUTE")) PlayFlute(s);
    if (Contains(w.record.Line1, "BAD")) PlayBad(s);
  }
  ParseInput(s);
  if (w.Position == w.Oldposition && !p.Quit && !Contains(p.InputLine, "H")) CantGo(s);
}

}  // namespace

void PlayLoop(State& s) {
  Play& p = s.play;
  p.Quit = false;
  p.EndSignal = 0;
  TurnStart start = Remember(s);
  do {
    try {
      Turn(s, start);
    } catch (const EndOfInput&) {
      Restore(s, start);
      p.Quit = true;
    } catch (const EmptyRoomName&) {
      // Also a room left without a position by the turn before (UNR goes up
      // first): the player is still where that turn began.
      Restore(s, start);
      p.Quit = true;
    } catch (const DialogueLeft& left) {
      // The room is shown again, as it is on disk, and the prompt comes
      // back; nothing of the command shows.
      if (left.by_signal) TakeSignal();
      Restore(s, start);
    } catch (const RunEnd& end) {
      if (!end.signal) throw;
      TakeSignal();
      Restore(s, start);
      p.Quit = true;
      p.EndSignal = end.signal;
    }
  } while (!p.Quit);
}

void CantGo(State& s) {
  Console& con = s.io.con;
  Play& p = s.play;
  con.Clear();
  for (int i = 0; i < 7; ++i) con.NewLine();
  // The count wraps from 32767 to -32768, which takes kCantGoOther.
  p.CantGoCount = static_cast<std::int16_t>(static_cast<std::uint16_t>(p.CantGoCount) + 1u);
  if (p.Complain) {
    // Counts 1 to 10 pick entries 0 to 9 of kCantGo; 11 to 20 get kCantGoOther.
    int n = p.CantGoCount;
    con.WriteLine(n >= 1 && n <= 10 ? kCantGo[n - 1] : kCantGoOther);
    WaitKey(s);
    if (p.CantGoCount == 20) p.CantGoCount = 0;
  }
  p.Complain = true;
}

void WaitKey(State& s) {
  s.play.LastKey = s.io.con.ReadKey();
  s.play.Complain = false;
}

void SeeRoom(State& s) {
  Console& con = s.io.con;
  World& w = s.world;
  s.io.Trace("SeeRoom");
  con.Clear();
  for (int i = 0; i < 7; ++i) con.NewLine();
  for (const Text80* line : {&w.record.Line2, &w.record.Line3, &w.record.Line4, &w.record.Line5})
    con.WriteLine(*line);
  for (int i = 0; i < 4; ++i) con.NewLine();
}
