// The cells a computer player may look at: its world's rectangle on the map, a square's
// half-width clamped so the square stays inside it, and the tests its walks share.
#pragma once

#include "core/base_objects.h"
#include "gamedata/cell_maps.h"
#include "platform/types.h"

class CMapObject;
class CObjectBase;
class CPlayer;

// The record of a game object; -1 for anything else.
i32 RecordOf(CObjectBase* object);
// |cx - x| <= r and |cy - y| <= r.
inline bool InSquare(i32 cx, i32 cy, i32 x, i32 y, i32 r) {
  return cx - x <= r && x - cx <= r && cy - y <= r && y - cy <= r;
}

// The whole map without a player or world.
CCellRect AIWorldRect(const CPlayer* player);
// r shrunk edge by edge (right, bottom, left, top) to keep the square inside rect; negative
// when (x, y) lies outside.
i32 ClampRadiusToRect(i32 x, i32 y, i32 r, const CCellRect& rect);

// The player's shared template of the record turned to rotation, held while the caller works;
// null without one.
CMapObject* AIPrototype(CPlayer* player, i32 recordId, i32 rotation, CObjectRef<>& hold);
// The prototype is a building that may stand at the cell on level 0.
bool CanPlaceBuilding(CMapObject& prototype, i32 x, i32 y, i32 rotation);
