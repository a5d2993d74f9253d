#pragma once

struct State;

// Writes a settings file, a log and five linked rooms into the folder.
void MakeDummy(State& s);
