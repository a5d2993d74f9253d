#include "play/dark_room.h"

#include <string>

#include "play/callbacks.h"
#include "play/state.h"

namespace {

// Long enough to read one word, short enough that a description flows.
constexpr unsigned kPauseMs = 400;

void Centre(Console& con) {
  con.Clear();
  con.GotoXY(38, 12);
}

// After a word is held: an empty screen, the cursor where the prompt follows.
void EndSegment(State& s) {
  Pause(s);
  s.io.con.Clear();
  s.io.con.GotoXY(10, 20);
}

}  // namespace

void DarkRoom(State& s) {
  Console& con = s.io.con;
  const World& w = s.world;
  Text255 joined = w.record.Line2.str() + " " + w.record.Line3.str() + " " + w.record.Line4.str() +
                   " " + w.record.Line5.str();
  std::string text = joined.str();
  if (text.size() < Text255::kCapacity) text += '#';
  const std::size_t n = text.size();
  std::size_t i = 0;
  for (;;) {
    Centre(con);
    // The first character of a segment is shown whatever it is, a "#" too.
    for (;;) {
      con.Write(std::string_view(text).substr(i, 1));
      if (text[i] == ' ') {
        Pause(s);
        Centre(con);
      }
      if (++i == n) {
        // The text ran out before a closing "#": there is none to stop on.
        EndSegment(s);
        return;
      }
      if (text[i] == '#') break;
    }
    EndSegment(s);
    if (i + 1 == n) return;
    ++i;  // past the "#"
  }
}

void Pause(State& s) {
  s.io.con.Sleep(kPauseMs);
}

void ToggleLights(State& s) {
  s.play.Dark = !s.play.Dark;
}
