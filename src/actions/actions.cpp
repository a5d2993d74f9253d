/*
 * Does nothing: each action leaves the state as it was, and Eightafter returns an empty string.
 */
#include "actions/actions.h"
#include "play/state.h"

void Starword(State&) {}
void Atword(State&) {}
std::string Eightafter(std::string_view, std::string_view) { return {}; }
void TakeItem(State&) {}
void LookatItem(State&) {}
void ReadItem(State&) {}
void UnReadItem(State&) {}
void Prayer(State&) {}
void Curse(State&) {}
