// The command parser: one typed command, run through the keyword table.
#pragma once

struct State;

void ParseInput(State& s);
