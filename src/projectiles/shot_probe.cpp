/*
 * Tests one point of a shot's path against the world and reports free, near the floor, near
 * something solid, a hit or outside. Both trace functions fill a set of rules and pass it to one
 * shared probe, which checks floor, fliers, edge pieces and then neighbouring cells, stopping at
 * the first that decides. The object struck goes into the caller's slot, which can stay empty on a
 * hit when only ground was met.
 */
#include "projectiles/shot_probe.h"

#include <cstdlib>

#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "projectiles/shot_geometry.h"
#include "projectiles/shot_targets.h"

namespace {

constexpr i32 kNearFloor = 96;
constexpr i32 kFlierReach = 128;
constexpr i32 kEdgeReach = 20;
constexpr u8 kEdgeObjectBit = 0x10;

// Guided shots also consider edge objects on the ground and skip the flier map. The ignored object
// is passed over only in the search for fliers.
struct CProbeRules {
  bool guided = false;
  CGeneric* target = nullptr;
  CGeneric* ignore = nullptr;
};

// A box and not a sphere: each axis must differ by less than 128, so 127 is within reach and 128
// is not.
bool WithinReach(const CMapPos& a, const CMapPos& b) {
  return std::abs(i32(a.x) - b.x) < kFlierReach && std::abs(i32(a.y) - b.y) < kFlierReach &&
         std::abs(i32(a.z) - b.z) < kFlierReach;
}

CMapPos PositionOfPart0(CGeneric& object) {
  CMapPos at;
  object.GetPositionFor(0, &at);
  return at;
}

u32 StructureCode(u32 word, i32 level) { return CellObjectMarker(word, level); }

bool StandsOnCell(CMapObject& object, i32 x, i32 y, i32 level) {
  if (object.IsOneCell())
    return object.position.CellX() == x && object.position.CellY() == y &&
           object.position.Layer() == level;
  return object.OccupiesCell(x, y, level);
}

// Edge objects are left to ProbeEdgePieces for unguided shots, since a piece on a cell's edge does
// not fill the cell.
bool IsGroundCandidate(CMapObject& object, i32 x, i32 y, i32 level, const CProbeRules& rules) {
  if (!IsHittable(object) || IsAirborneFlier(object)) return false;
  if (!rules.guided && IsEdgeObject(object)) return false;
  return StandsOnCell(object, x, y, level);
}

// Every entry of the block's list, as a counted top object; the visit answers true to stop.
template <class F>
void WalkTopObjects(i32 bx, i32 by, F&& visit) {
  if (!IsBlockOnMap(bx, by)) return;
  WalkBlockList(BlockIndex(bx, by), [&](CObjectBase* entry) -> bool {
    CObjectRef<CMapObject> top(TopMapObject(entry));
    return top && visit(*top);
  });
}

// The shot is already below the floor limit, so this is a hit whether or not an object is found to
// take it.
i32 ProbeBelowFloor(i32 x, i32 y, i32 level, const CFloorTest& floor, CObjectRef<CGeneric>& slot,
                    const CProbeRules& rules) {
  if (floor.bridgeKind) {
    WalkTopObjects(x >> 2, y >> 2, [&](CMapObject& object) {
      if (!IsGroundCandidate(object, x, y, level, rules)) return false;
      // Something standing on a bridge takes the hit before the bridge does: a bridge piece in the
      // slot is replaced by the next candidate, any other object stays. The walk therefore never
      // stops early.
      if (!slot || IsBridgePiece(*slot)) slot.Reset(&object);
      return false;
    });
  } else if (floor.occupied) {
    WalkTopObjects(x >> 2, y >> 2, [&](CMapObject& object) {
      if (!IsGroundCandidate(object, x, y, level, rules)) return false;
      slot.Reset(&object);
      return true;
    });
  }
  return kProbeHit;
}

// The guided target is tested first and directly, so it is found even when listed in another
// block. Other fliers are sought only in the block of the point.
bool ProbeFliers(const CMapPos& point, i32 x, i32 y, CObjectRef<CGeneric>& slot,
                 const CProbeRules& rules) {
  if (rules.target && WithinReach(point, PositionOfPart0(*rules.target))) {
    slot.Reset(rules.target);
    return true;
  }
  // The map lookup saves an unguided shot the list walk when no flier is recorded on the cell.
  if (!rules.guided && cellMaps.flier[CellIndex(x, y)] == 0) return false;
  bool hit = false;
  WalkTopObjects(x >> 2, y >> 2, [&](CMapObject& object) {
    if (&object == rules.ignore || !IsAirborneFlier(object)) return false;
    if (!WithinReach(point, PositionOfPart0(object))) return false;
    slot.Reset(&object);
    return hit = true;
  });
  return hit;
}

// Edge offsets at which a piece stands on an edge of a cell starting at base.
bool IsEdgeCoordinate(i32 value, i32 base) {
  return value == base - 1 || value == base || value == base + 255 || value == base + 256;
}

// A piece on a shared edge may be listed in the next block, so a cell at a block border searches
// that one too: x 4 gives columns 1 and 0, x 7 gives 1 and 2, x 5 only 1.
bool ProbeEdgePieces(const CMapPos& point, i32 x, i32 y, i32 level, i32 step,
                     CObjectRef<CGeneric>& slot, const CProbeRules& rules) {
  if (!(cellMaps.cellFlags[CellIndex(x, y)] & kEdgeObjectBit)) return false;
  const i32 columns[2] = {x >> 2, (x & 3) == 0 ? (x - 1) >> 2 : (x & 3) == 3 ? (x + 1) >> 2 : -1};
  const i32 rows[2] = {y >> 2, (y & 3) == 0 ? (y - 1) >> 2 : (y & 3) == 3 ? (y + 1) >> 2 : -1};
  // A longer step widens the reach, so that a fast shot does not jump over a thin piece between
  // two probes. With step 30 a piece 49 units away is hit, one at 50 is not.
  const i32 reach = step + kEdgeReach;
  bool hit = false;
  for (i32 c = 0; c < 2 && !hit; ++c) {
    if (c == 1 && (columns[1] < 0 || columns[1] == columns[0])) break;
    for (i32 r = 0; r < 2 && !hit; ++r) {
      if (r == 1 && (rows[1] < 0 || rows[1] == rows[0])) break;
      WalkTopObjects(columns[c], rows[r], [&](CMapObject& object) {
        if (!IsEdgeObject(object) || !IsHittable(object)) return false;
        if (object.position.Layer() != level) return false;
        CObjectMesh* mesh = object.GetMesh(0);
        const i32 top = i32(object.position.z) + (mesh ? mesh->GetHeight() : 0);
        // The shot passes over a piece whose top is lower; without a mesh the top is the piece's
        // own z.
        if (i32(point.z) > top) return false;
        const i32 ox = object.position.x;
        const i32 oy = object.position.y;
        if ((rules.guided || (oy >> 8) == y) && IsEdgeCoordinate(ox, x * 256)) {
          if (std::abs(i32(point.x) - ox) >= reach) return false;
        } else if ((rules.guided || (ox >> 8) == x) && IsEdgeCoordinate(oy, y * 256)) {
          if (std::abs(i32(point.y) - oy) >= reach) return false;
        } else {
          return false;
        }
        slot.Reset(&object);
        return hit = true;
      });
    }
  }
  return hit;
}

// Does no bounds check, so the caller must keep x and y inside the world and level at 0 or 1.
bool IsCellClear(i32 x, i32 y, i32 level) {
  const i32 cell = CellIndex(x, y);
  const u32 word = cellMaps.cellWords[cell];
  return StructureCode(word, level) == 0 && !(level == 0 && CellKind(word) == kCellKindBridge) &&
         !(cellMaps.cellFlags[cell] & kEdgeObjectBit) && cellMaps.squadPresence[level][cell] == 0 &&
         cellMaps.flier[cell] == 0;
}

i32 Probe(const CMapPos& point, CObjectRef<CGeneric>& slot, const CProbeRules& rules, i32 step,
          i32 tolerance, i32 mode) {
  const i32 x = point.CellX();
  const i32 y = point.CellY();
  const i32 level = point.Layer();
  // The floor maps hold levels 0 and 1 only.
  if (!currentWorld || !currentWorld->ContainsCell(x, y) || level > 1) return kProbeOutside;
  const CFloorTest floor = TestShotAgainstFloor(x, y, level, point.z, tolerance, mode);
  // The floor decides before fliers and edge pieces do, so a shot below it never reports one of
  // those from the later checks.
  if (floor.below) return ProbeBelowFloor(x, y, level, floor, slot, rules);
  if (ProbeFliers(point, x, y, slot, rules)) return kProbeHit;
  if (ProbeEdgePieces(point, x, y, level, step, slot, rules)) return kProbeHit;
  // Mode 0 skips the neighbours. Otherwise the cell and its four direct neighbours, not the
  // diagonal ones, must be clear; the bounds tests skip neighbours outside the world, where x1 and
  // y1 are exclusive.
  if (mode == 0) return floor.near ? kProbeNearFloor : kProbeFree;
  const CCellRect& world = currentWorld->rect;
  bool clear = IsCellClear(x, y, level);
  if (clear && x > world.x0) clear = IsCellClear(x - 1, y, level);
  if (clear && x < world.x1 - 1) clear = IsCellClear(x + 1, y, level);
  if (clear && y > world.y0) clear = IsCellClear(x, y - 1, level);
  if (clear && y < world.y1 - 1) clear = IsCellClear(x, y + 1, level);
  if (!clear) return kProbeNearSolid;
  return floor.near ? kProbeNearFloor : kProbeFree;
}

}  // namespace

CFloorTest TestShotAgainstFloor(i32 x, i32 y, i32 level, u16 z, i32 tolerance, i32 mode) {
  CFloorTest test;
  const i32 cell = CellIndex(x & 255, y & 255);
  test.occupied = StructureCode(cellMaps.cellWords[cell], level) != 0 ||
                  (level <= 1 && cellMaps.squadPresence[level][cell] != 0);
  test.bridgeKind = ShotCellKind(x, y, level) == kCellKindBridge;
  const i32 floor = GetCellFloorHeight(x, y, level);
  const i32 h = HeightOf(z);
  // The tolerance lets a shot dip below an empty cell's floor only. With floor 500 and tolerance
  // 40, height 470 passes over empty ground but is below on an occupied cell.
  const i32 limit = test.occupied ? floor : floor - tolerance;
  if (h < limit) {
    test.below = 1;
    test.near = mode == 1;
  } else {
    // In mode 1, heights under floor + 96 count as near, including those inside the tolerance:
    // with floor 500, 595 is near and 596 is not.
    test.near = mode == 1 && h - floor < kNearFloor;
  }
  return test;
}

i32 TraceShotPath(const CMapPos& point, CObjectRef<CGeneric>& hitSlot, CGeneric* ignore,
                  i32 step, i32 tolerance, i32 mode) {
  hitSlot.Release();
  CProbeRules rules;
  rules.ignore = ignore;
  return Probe(point, hitSlot, rules, step, tolerance, mode);
}

// Unlike TraceShotPath this does not clear hitSlot first, so an object already in it stays there
// unless the probe replaces it.
i32 TraceGuidedShotPath(const CMapPos& point, CObjectRef<CGeneric>& hitSlot, CGeneric* target,
                        CGeneric* shooter, i32 step, i32 tolerance, i32 mode) {
  CProbeRules rules;
  rules.guided = true;
  rules.target = target;
  rules.ignore = shooter;
  return Probe(point, hitSlot, rules, step, tolerance, mode);
}
