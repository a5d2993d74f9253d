/*
 * Plays two fixed six-note tunes by handing their notes, in table order, to the console one at a
 * time.
 */
#include "play/tunes.h"

#include <cstdint>

#include "play/state.h"

namespace {

struct Note {
  std::uint16_t hz, ms;
};

// 43 seconds.
constexpr Note kFlute[] = {{196, 4000}, {262, 4000}, {330, 4000},
                           {392, 8000}, {330, 2000}, {392, 21000}};
// 41 seconds; the last note is 267 Hz, off the scale on purpose.
constexpr Note kBad[] = {{370, 4000}, {349, 4000}, {330, 4000},
                         {311, 4000}, {294, 4000}, {267, 21000}};

// N is deduced from the array, so a tune can gain or lose notes with no count to update.
template <std::size_t N>
void PlayTune(State& s, const Note (&tune)[N]) {
  for (const Note& note : tune) Tone(s, note.hz, note.ms);
}

}  // namespace

void Tone(State& s, unsigned hz, unsigned ms) {
  s.io.con.Tone(hz, ms);
}

void PlayFlute(State& s) {
  PlayTune(s, kFlute);
}
void PlayBad(State& s) {
  PlayTune(s, kBad);
}
