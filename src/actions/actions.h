// The player's actions, rows of the parser's keyword table.
#pragma once

#include <string>
#include <string_view>

struct State;

// Marker words of the title line.
void Starword(State& s);
void Atword(State& s);
std::string Eightafter(std::string_view object, std::string_view text);

void TakeItem(State& s);
void LookatItem(State& s);
void ReadItem(State& s);
void UnReadItem(State& s);
void Prayer(State& s);
void Curse(State& s);

// The web address that ends PRAY's closing line, fixed when the program is
// built.
std::string_view PrayerUrl();
