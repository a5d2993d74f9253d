// The world editor's commands, rows of the parser's keyword table.
#pragma once

struct State;

void ZeeOut(State& s);
void LineItem(State& s);
void ModifyRoom(State& s);
void Writebook(State& s);
void ShowRoom(State& s);
void Justlike(State& s);
void NextRoom(State& s);
void Makefive(State& s);
