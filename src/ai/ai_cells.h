// The cells a computer player may look at: its world's rectangle on the map, a square's
// half-width clamped so the square stays inside it, and the tests its walks share.
#pragma once

#include "core/base_objects.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/class_ids.h"
#include "objects/generic.h"
#include "platform/types.h"

class CMapObject;
class CObjectBase;
class CPlayer;

// Key-building slot of the shelters whose nearness protects a target; the category of units
// that guard one; the distance that stands for none found.
inline constexpr i32 kAIShelterSlot = 11;
inline constexpr i32 kAIGuardCategory = 10;
inline constexpr i32 kAIFarAway = 10000;

// The object's flag word: it takes part in play (the object's active bit), it is moving (bit 11).
inline constexpr u32 kAIFlagLive = kFlagActive;
inline constexpr u32 kAIFlagMoving = 1u << 11;

// The record of a game object; -1 for anything else.
i32 RecordOf(CObjectBase* object);
// A human sits in one of the owned object's crew seats.
bool HasCrewAboard(CObjectBase* object);
// One of the unit's weapons is in a firing state (2..4); false for anything but a unit.
bool HasEngagedWeapon(CGeneric* object);
// The unit's first weapon target, null for anything but a unit.
CGeneric* WeaponTargetOf(CGeneric* object);
// The owner's player number, -1 for none.
i32 OwnerNumberOf(CGeneric* object);
// A building of building kind 3: a capturable site.
bool IsSiteBuilding(CObjectBase* object);
inline bool IsOfClassPath(const CObjectBase* object, u32 path) {
  return object && IsOfClass(object->GetClassId(), path);
}
inline bool IsLiveObject(const CObjectBase* object) {
  return object && (object->flags & kAIFlagLive) != 0;
}
// |cx - x| <= r and |cy - y| <= r.
inline bool InSquare(i32 cx, i32 cy, i32 x, i32 y, i32 r) {
  return cx - x <= r && x - cx <= r && cy - y <= r && y - cy <= r;
}

// The whole map without a player or world.
CCellRect AIWorldRect(const CPlayer* player);
// r shrunk edge by edge (right, bottom, left, top) to keep the square inside rect; negative
// when (x, y) lies outside.
i32 ClampRadiusToRect(i32 x, i32 y, i32 r, const CCellRect& rect);

// Every object of the 4 x 4-cell blocks that cover the square, the square clamped to the world.
template <class Visit>
void ForObjectsInBlocksAround(const CPlayer* player, i32 x, i32 y, i32 r, Visit&& visit) {
  const CCellRect rect = Intersect(CellsThrough(x - r, y - r, x + r, y + r), AIWorldRect(player));
  if (rect.IsEmpty()) return;
  for (i32 bx = rect.x0 >> 2; bx <= (rect.x1 - 1) >> 2; ++bx)
    for (i32 by = rect.y0 >> 2; by <= (rect.y1 - 1) >> 2; ++by)
      WalkBlockList(BlockIndex(bx, by), [&](CObjectBase* object) {
        if (auto* generic = AsGenericOrNull(object)) visit(*generic);
      });
}
// The player's shared template of the record turned to rotation, held while the caller works;
// null without one.
CMapObject* AIPrototype(CPlayer* player, i32 recordId, i32 rotation, CObjectRef<>& hold);
// The prototype is a building that may stand at the cell on level 0.
bool CanPlaceBuilding(CMapObject& prototype, i32 x, i32 y, i32 rotation);
