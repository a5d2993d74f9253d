/*
 * Single tones and two fixed tunes, sent to the state's console.
 */
#pragma once

struct State;

void Tone(State& s, unsigned hz, unsigned ms);
void PlayFlute(State& s);
void PlayBad(State& s);
