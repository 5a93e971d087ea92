// Questions the route code and the make-way negotiation ask of the units around them.
#pragma once

#include "gamedata/cell_maps.h"
#include "gamedata/path_regions.h"
#include "objects/cell_occupancy.h"
#include "units/unit.h"

// Nothing moves, turns or changes pose, except the kinds that turn or pose in place.
inline bool IsSettled(const CUnit& unit) {
  const i32 anim = unit.GetAnimationKind();
  return unit.stepDeltaX == 0 && unit.stepDeltaY == 0 && (unit.stepDeltaDir == 0 || anim == 3) &&
         (unit.stepDeltaPose == 0 || anim == 2) && unit.stepDeltaZ == 0 && unit.stepArcDelta == 0;
}

// The ground unit other than a squad on the cell, or null (also off the map).
inline CUnit* GroundUnitOnCell(i32 x, i32 y, i32 layer, const CUnit* self) {
  if (!IsCellOnMap(x, y)) return nullptr;
  CObjectRef<CMapObject> found;
  return AsUnit(FindObjectAtCell(5, x, y, layer, found, self));
}

// Adds to out the squads of the players in playerMask that cross the diagonal step d from
// (x, y): those in the two cells beside it stepping across its path, when both cells have
// squads passing.
void CollectCrossingSquads(i32 x, i32 y, i32 layer, i32 d, u16 playerMask, CObjectRefArray& out);

// The players whose objects count as friends of the unit: its allies and its own player.
inline u16 AlliesOf(const CUnit& unit) {
  if (!unit.player) return 0;
  const i32 n = unit.player->GetIffNumber();
  return u16(unit.player->friendMask | (n >= 0 ? 1u << n : 0u));
}

// A step from (x, y) in direction d that the unit may take: on the map, the edge open and
// ground it can enter.
inline bool IsStepOpenTo(CUnit& unit, i32 x, i32 y, i32 layer, i32 d) {
  const i32 tx = x + kDirDx[d];
  const i32 ty = y + kDirDy[d];
  if (!IsCellOnMap(tx, ty) || !IsStepOpen(x, y, d, layer)) return false;
  const i32 groundClass = GroundClassOfCell(tx, ty, layer);
  return groundClass != 0xFF && unit.GetTerrainAccess()[groundClass] != 0;
}

inline bool StandsOnGoal(const CUnit& unit, i32 x, i32 y, i32 layer) {
  return unit.goalX == x && unit.goalY == y && unit.GoalLayer() == layer;
}

// More squads stand in the cell than the unit itself (its own count is in the cell's when it
// marks the cell as standing).
inline bool IsSquadCrowded(CUnit& unit, i32 x, i32 y, i32 layer) {
  if (!IsCellOnMap(x, y)) return false;
  const i32 standing = cellMaps.squadPresence[layer][CellIndex(x, y)] >> 8;
  return standing > (unit.HasCellOccupancy(kCellIdleUnit, x, y, layer) ? 1 : 0);
}
