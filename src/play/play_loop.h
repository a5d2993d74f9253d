#pragma once

struct State;

void PlayLoop(State& s);
void ParseInput(State& s);
void CantGo(State& s);
// Waits for one key without echo into LastKey; disarms the can't-go message.
void WaitKey(State& s);
// Shows the room's description lit.
void SeeRoom(State& s);
