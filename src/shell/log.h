#pragma once

struct State;

void CheckallFiles(State& s);
void CheckForFiles(State& s, int which);
// Appends the run's entry to "Vorlan.log". Returns 0, or the error code
// after showing the warning (the run then goes on to save the item store).
int MakeLogFile(State& s);
