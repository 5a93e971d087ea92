// The probe that asks what lies at one point of a shot's path: open air, air near the floor,
// air beside something solid, a hit, or the outside of the world.
#pragma once

#include "core/base_objects.h"
#include "objects/generic.h"
#include "platform/types.h"

enum ShotProbeResult : i32 {
  kProbeFree = 0,
  kProbeNearFloor = 1,   // mode 1 only: less than 96 above the floor
  kProbeNearSolid = 2,   // mode 1 only: the cell or a side neighbour holds something solid
  kProbeHit = 3,         // the object in the slot, the ground when it is empty
  kProbeOutside = 4,
};

struct CFloorTest {
  u32 occupied = 0;
  u32 bridgeKind = 0;
  u32 near = 0;
  u32 below = 0;
};

// Cell, level and the point's full z; occupied cells give no tolerance.
CFloorTest TestShotAgainstFloor(i32 x, i32 y, i32 level, u16 z, i32 tolerance, i32 mode);

// Releases what hitSlot holds first. ignore is never taken as an airborne hit.
i32 TraceShotPath(const CMapPos& point, CObjectRef<CGeneric>& hitSlot, CGeneric* ignore,
                  i32 step, i32 tolerance, i32 mode);
// For guided shots: the target is hit within 128 on each axis, fliers are always looked for,
// edge pieces are taken on every edge of the cell. The slot must be empty.
i32 TraceGuidedShotPath(const CMapPos& point, CObjectRef<CGeneric>& hitSlot, CGeneric* target,
                        CGeneric* shooter, i32 step, i32 tolerance, i32 mode);

// Writes position and angles without a move through the block grid.
inline void SetPlacement(CGeneric& object, const CMapPos& position, const CByte3& angles) {
  object.position = position;
  object.angles = angles;
}
