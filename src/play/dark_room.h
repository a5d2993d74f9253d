#pragma once

struct State;

void DarkRoom(State& s);
// One fixed wait, the same every time.
void Pause(State& s);
void ToggleLights(State& s);
