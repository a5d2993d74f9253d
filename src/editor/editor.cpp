/*
 * Gives each editor command an empty body that leaves the state unchanged.
 */
#include "editor/editor.h"
#include "play/state.h"

void ZeeOut(State&) {}
void LineItem(State&) {}
void ModifyRoom(State&) {}
void Writebook(State&) {}
void ShowRoom(State&) {}
void Justlike(State&) {}
void NextRoom(State&) {}
void Makefive(State&) {}
