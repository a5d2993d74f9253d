#pragma once

struct State;

// Turns until the player quits: load the room, show it, read and run one
// command.
void PlayLoop(State& s);
