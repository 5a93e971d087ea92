// The side of a map object that a shot hits, from the impact position, the shot's direction
// and pitch and the body extents of the object's mesh; the heights objects stand at.
#pragma once

#include "platform/types.h"

struct CHitBody {
  i32 x = 0;
  i32 y = 0;
  i32 z = 0;
  u8 direction = 0;
  i32 extents[4] = {};  // E0..E3: u from -E0 to +E1, v from -E2 to +E3
  i32 height = 0;
};

// 0 north, 1 east, 2 south, 3 west, 4 top.
i32 ComputeHitSide(const CHitBody& body, i32 px, i32 py, i32 pz, u8 shotDirection,
                   i8 shotPitch);

struct CMapPos;
class CMapObject;

// The ground and water height functions are those of "gamedata/terrain_queries.h".
// Adjustable: how far boats sit below the water surface, how high hovering units float, and
// how far a wobbling hull may roll from the slope.
extern i32 waterLowering;    // 32
extern i32 class3Raise;      // 64
extern i32 wobbleAmplitude;  // 16
inline constexpr u16 kUpperLevelHeight = 2048;

using HeightFunction = u16 (*)(CMapPos& position);

HeightFunction ChooseHeightFunction(CMapObject& object, u32 cellKind);
