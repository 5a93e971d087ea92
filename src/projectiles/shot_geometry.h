// The geometry every shot computes alike on every peer: headings and elevations from the
// shared octant table, octagonal distances, table products, ground and floor heights.
#pragma once

#include "core/base_objects.h"
#include "core/direction_math.h"
#include "core/random.h"
#include "gamedata/terrain_queries.h"
#include "platform/types.h"

// Direction byte of (dx, dy); (0, 0) gives 64.
inline u8 Heading(i32 dx, i32 dy) { return BearingOfDelta(dx, dy); }
// Signed pitch of a rise dz over a horizontal run h (64 straight up).
i8 Elevation(i32 dz, i32 h);
// max + min / 2 of the absolute values.
i32 ShotDistance2(i32 dx, i32 dy);
// max + mid / 2 + min / 4 of the absolute values.
i32 ShotDistance3(i32 dx, i32 dy, i32 dz);
// Between two positions, heights without their level bits.
i32 ShotDistance2(const CMapPos& a, const CMapPos& b);
i32 ShotDistance3(const CMapPos& a, const CMapPos& b);
// value x sin or cos of a direction byte, rounded as every peer rounds it.
inline i32 RndSin(i32 value, u8 angle) { return RoundedTableProduct(value, Sine(angle)); }
inline i32 RndCos(i32 value, u8 angle) { return RoundedTableProduct(value, Cosine(angle)); }
// Truncated square root of a sum that may exceed 32 bits, exact in integers.
u32 IntegerRoot(u64 sum);

// The ground that impacts and scattered shots land on: on level 0 the larger of terrain
// altitude and layer height, 2048 on the levels above.
i32 GroundHeight(i32 x, i32 y, i32 level);
// The cell kind a shot sees on a level: the word's kind on level 0; 0 with an open floor, 15
// without one above.
u32 ShotCellKind(i32 x, i32 y, i32 level);
