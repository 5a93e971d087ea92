// What a projectile strike asks of the projectiles: one falling from the start the player
// worked out for its flight type. The body is what happens while nobody serves it: nothing.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class CObjectOwner;
struct CMapPos;

// Projectile flight types a strike launches in their own way.
inline constexpr i32 kStrikeFlightSteep = 4;
inline constexpr i32 kStrikeFlightLow = 5;

class IStrikeProjectiles {
 public:
  virtual ~IStrikeProjectiles() = default;
  // A projectile of the record, credited to owner, from start to target: flight types 4 and
  // 5 by their strike launches, any other dropped straight down with the side mask.
  virtual void FireProjectile(i32 recordId, i32 flightType, const CMapPos& start,
                              const CMapPos& target, CObjectOwner& owner, u16 sideMask) {
    (void)recordId, (void)flightType, (void)start, (void)target, (void)owner, (void)sideMask;
  }
};
extern CServiceSlot<IStrikeProjectiles> strikeProjectiles;
