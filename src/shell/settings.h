// Start-up defaults and the settings file "Vorlan.cfg".
#pragma once

struct State;

void Initialize(State& s);
// Reads the counter and start position; without a settings file it builds
// the starter world and ends the run.
void GetConfig(State& s);
void PutConfig(State& s);
