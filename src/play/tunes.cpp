#include "play/tunes.h"

#include "play/state.h"

void Tone(State& s, unsigned hz, unsigned ms) { s.io.con.Tone(hz, ms); }

// The tunes come with the sound layer.
void PlayFlute(State&) {}
void PlayBad(State&) {}
