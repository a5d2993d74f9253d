// The command parser: one typed command, run through the keyword table.
#pragma once

struct State;

void ParseInput(State& s);

// One of the editor's commands left with nothing of it written, by a Ctrl-C
// or because its room changed on disk: the play loop takes the turn back.
struct DialogueLeft {
  bool by_signal = false;  // the Ctrl-C is then taken
};
