/*
 * Reports a command that moved nobody; callers set Oldposition first.
 */
#include "actions/stayed.h"

#include "play/callbacks.h"
#include "play/state.h"

void SayIfStayed(State& s, std::string_view message) {
  // Case counts: Kitchen to KITCHEN is a move.
  if (s.world.Position != s.world.Oldposition) return;
  s.io.con.WriteLine(message);
  WaitKey(s);
}
