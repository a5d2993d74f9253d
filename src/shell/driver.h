#pragma once

#include <string>
#include <vector>

struct State;
struct Settings;

// One run of the program over the world in the state's folder; returns the
// exit code.
int RunVorlan(State& s, Settings& run, const std::vector<std::string>& params);
