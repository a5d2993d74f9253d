/*
 * Shows a room word by word, and flips the darkness flag.
 */
#pragma once

struct State;

void DarkRoom(State& s);
void ToggleLights(State& s);
