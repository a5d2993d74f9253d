// The command parser: one typed command, run through the keyword table.
#pragma once

struct State;

void ParseInput(State& s);

// A Ctrl-C inside one of the editor's commands: the command is left with
// nothing of it written, and the play loop takes the turn back.
struct DialogueLeft {};
