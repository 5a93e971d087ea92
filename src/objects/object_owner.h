// CObjectOwner: the player an object belongs to, as the object model sees it. The players
// derive their per-world player from it; each body here is what an owner answers while no
// player serves it.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

inline constexpr u32 kNoIffNumber = 0xFFFFFFFF;

class CObjectOwner : public CFlagObject {
 public:
  CObjectOwner() = default;
  CObjectOwner(const CObjectOwner&) = delete;
  CObjectOwner& operator=(const CObjectOwner&) = delete;

  // The player number 0..15, or -1 for an owner without one.
  i32 GetIffNumber() const { return iffNumber < 16 ? i32(iffNumber) : -1; }
  u16 GetPlayerBit() const { return iffNumber < 16 ? u16(1u << iffNumber) : 0; }

  // Player number: the index of the owner's counter and mask bit in the block grid.
  u32 iffNumber = kNoIffNumber;
  // Its own bit and its allies' bits.
  u16 friendMask = 0;
  // The friend masks of the players that spy on it.
  u16 sharedViewMask = 0;
};
