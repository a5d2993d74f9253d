#pragma once

#include <string>
#include <vector>

struct State;

// One run of the program over the world in the state's folder; returns the
// exit code.
int RunVorlan(State& s, const std::vector<std::string>& params);
