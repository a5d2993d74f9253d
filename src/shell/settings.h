// Start-up defaults and the settings file "Vorlan.cfg".
#pragma once

struct State;

void Initialize(State& s);
// The exit code of a run whose settings file is there but does not open.
constexpr int kSettingsUnreadable = 5;

// Reads the counter and start position; without a settings file it builds
// the starter world and ends the run.
void GetConfig(State& s);
void PutConfig(State& s);
