// The player's actions, rows of the parser's keyword table.
#pragma once

#include <string_view>

#include "world/markers.h"

struct State;

// Marker words of the title line, into Position.
void Starword(State& s);
void Atword(State& s);

void TakeItem(State& s);
void LookatItem(State& s);
void ReadItem(State& s);
void UnReadItem(State& s);
void Prayer(State& s);
void Curse(State& s);

// The web address that ends PRAY's closing line, fixed when the program is
// built.
std::string_view PrayerUrl();
