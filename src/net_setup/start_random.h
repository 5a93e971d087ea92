// The game start's own random generator: every peer seeds it with the game's start seed before
// the game setup is filled, so all draw the same races and positions. It shares no state with
// the game's random bank or the runtime's rand, so no draw elsewhere can split the peers.
#pragma once

#include "platform/types.h"

class CStartRandom {
 public:
  void Seed(u32 seed) { state_ = seed; }
  // 0..0x7FFF.
  u32 Draw() {
    state_ = state_ * 214013u + 2531011u;
    return (state_ >> 16) & 0x7FFF;
  }

 private:
  u32 state_ = 1;
};

// The calling thread's generator.
CStartRandom& StartRandom();
