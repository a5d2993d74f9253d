// The title line's marker words, put where the commands read them.
#include "world/markers.h"

#include "actions/actions.h"
#include "play/state.h"

void Starword(State& s) {
  s.world.Position = MarkerWord(s.world.record.Line1, '*');
}

void Atword(State& s) {
  s.world.Position = MarkerWord(s.world.record.Line1, '@');
}
