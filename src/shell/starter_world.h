#pragma once

struct State;

// Writes a settings file and five linked rooms into the folder, each only
// where no file of its name is, and appends its line to the log.
void MakeDummy(State& s);
