// The rain and wind loops over the game: their levels and playing bits, driven once per sound
// update from the weather of the world the listener is in.
#pragma once

#include "platform/types.h"

class CLevel;

inline constexpr u32 kRainLoopPlaying = 1;
inline constexpr u32 kWindLoopPlaying = 2;

struct AmbientState {
  i32 rainLevel = 0;
  i32 windLevel = 0;
  u32 playing = 0;
};
extern AmbientState ambientState;

// Stops both loops and clears the playing bits; the levels stay.
void StopAmbientLoops();
// Rain from the summed block rain bytes of the window (blocks x0..x1, y0..y1), wind from the
// world's wind speed; eyeHeight in cells places the loops below the listener.
void UpdateAmbientLoops(const CLevel& world, u32 rainSum, i32 x0, i32 x1, i32 y0, i32 y1,
                        float eyeHeight);
