#include "play/dark_room.h"

#include "play/play_loop.h"
#include "play/state.h"

// Shown lit until the word-by-word display is built.
void DarkRoom(State& s) { SeeRoom(s); }

void Pause(State& s) { s.io.con.Sleep(500); }

void ToggleLights(State& s) { s.play.Dark = !s.play.Dark; }
