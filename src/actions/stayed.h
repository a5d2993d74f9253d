// The ending that TAKE, LOOK, READ, UNR and PRAY share.
#pragma once

#include <string_view>

struct State;

// When the command left the player where they stood (Position equals
// Oldposition): the message on a line of its own, then a key.
void SayIfStayed(State& s, std::string_view message);
