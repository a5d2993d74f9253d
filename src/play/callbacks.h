// The helpers of play/ that the commands call back while they run: all that
// actions/ and editor/ may use of play/ besides the data in state.h.
#pragma once

struct State;

// A turn that went nowhere: a cleared screen, the count raised, and the next
// can't-go message with a key wait when the turn armed it; then armed again.
void CantGo(State& s);
// Waits for one key without echo into LastKey; disarms the can't-go message.
void WaitKey(State& s);
// Shows the room's description lit.
void SeeRoom(State& s);
// One fixed wait, the same every time.
void Pause(State& s);
