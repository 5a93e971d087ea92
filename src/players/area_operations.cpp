// The area walk over the block grid and its per-object actions.
#include "players/area_operations.h"

#include <algorithm>

#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "objects/footprints.h"
#include "objects/map_object.h"
#include "objects/top_objects.h"

namespace {

constexpr u32 kNoPlayerBit = 0x8000;

// Ownership is tried first, so a passive whose owner is in the mask passes without the CanBeHit
// test. The bit 15 route serves what that test rejects, and ownedOnly closes it. The distance is
// in cells, finer than the walk's block test.
bool Qualifies(CMapObject& object, const CArea& area) {
  CObjectOwner* owner = object.GetPlayer();
  bool admitted = owner && (owner->GetPlayerBit() & area.playerMask) != 0;
  if (!admitted && !area.ownedOnly && (area.playerMask & kNoPlayerBit))
    admitted = IsOfClass(object.GetClassId(), kClassPassive) && object.CanBeHit();
  if (!admitted || object.position.Layer() != area.layer) return false;
  // Compares with the radius as given, not the capped one; the walk has already limited which
  // blocks are offered.
  return OctagonalDistance(object.position.CellX() - area.x, object.position.CellY() - area.y) <=
         area.radius;
}

// A cheap test that spares walking blocks without the mask's players. With bit 15 open to passives
// the block mask is not consulted at all.
bool BlockIsWanted(i32 block, const CArea& area) {
  if (!area.ownedOnly && (area.playerMask & kNoPlayerBit)) return true;
  return (cellMaps.blockPlayerMask[block] & area.playerMask & 0xFFFF) != 0;
}

// The class test must come first: it is what makes the downcast valid, and other objects are left
// alone.
void Damage(CGeneric& object, i32 hull, i32 crew) {
  if (!IsOfClass(object.GetClassId(), kClassMapObject)) return;
  auto& target = static_cast<CMapObject&>(object);
  target.TakeDamage(target.position, CByte3(), -1, hull, crew, 0, 1, -1);
}

bool IsBuilding(CGeneric& object) { return IsOfClass(object.GetClassId(), kClassBuilding); }

void Clear(CGeneric& object) {
  object.NotifyDestroyed(0, nullptr);
  object.Remove(0, nullptr);
}

// Visits the list's objects that are still active when reached; an action may end any of
// them, and the list's own references keep them alive meanwhile.
template <class F>
void ForEachActive(CObjectRefArray& objects, F&& act) {
  // The size is read again on each pass because the action runs between passes.
  for (i32 i = 0; i < objects.GetSize(); ++i) {
    CObjectBase* entry = objects[i].Get();
    CGeneric* object = entry ? AsGeneric(entry) : nullptr;
    if (object && object->IsInitialized() && object->IsActive()) act(*object);
  }
}

}  // namespace

u32 ForEachObjectInArea(const CArea& area, i32 argument, AreaObjectAction action) {
  const i32 r = std::min(area.radius, kMaxAreaRadius);
  // Testing r for negative values before the bounds matters, as they are built from it. Centres up
  // to r cells outside the map are accepted, since their area can still reach in.
  if (!area.world || r < 0 || area.x < -r || area.x >= kMapSize + r || area.y < -r ||
      area.y >= kMapSize + r)
    return 0;
  const CCellRect& rect = area.world->rect;
  // Cells to blocks of four, rounded up: radius 8 gives 2 blocks, radius 9 gives 3.
  const i32 blockRadius = (r >> 2) + ((r & 3) ? 1 : 0);
  // The block range is cut to the world and the map. For x 10 and radius 5, cells 5 to 15 give
  // blocks 1 to 3. rect.x1 is exclusive, hence the minus one: an x1 of 64 ends at block 15.
  const i32 bx0 = std::max({(area.x - r) >> 2, rect.x0 >> 2, 0});
  const i32 bx1 = std::min({(area.x + r) >> 2, (rect.x1 - 1) >> 2, kBlockMapSize - 1});
  const i32 by0 = std::max({(area.y - r) >> 2, rect.y0 >> 2, 0});
  const i32 by1 = std::min({(area.y + r) >> 2, (rect.y1 - 1) >> 2, kBlockMapSize - 1});
  const i32 cbx = area.x >> 2;
  const i32 cby = area.y >> 2;
  CObjectRefArray found;
  u32 work = 0;
  for (i32 by = by0; by <= by1; ++by) {
    for (i32 bx = bx0; bx <= bx1; ++bx) {
      const i32 block = BlockIndex(bx, by);
      if (OctagonalDistance(bx - cbx, by - cby) > blockRadius || !BlockIsWanted(block, area))
        continue;
      // The block's objects are collected before the action runs, so an action that removes
      // objects does not do so in the middle of this walk.
      WalkTopObjects(block, [&](CMapObject& object) {
        if (Qualifies(object, area)) found.Add(CObjectRef<>(&object));
        return false;
      });
      // Counted before the action, which gets the list by reference and could change it. Three
      // visited blocks listing 0, 2 and 5 objects add 1 + 3 + 6 = 10.
      work += 1 + u32(found.GetSize());
      action(found, argument);
      // Without this the next block's action would receive this block's objects again.
      found.SetSize(0);
    }
  }
  return work;
}

u32 ForEachObjectInArea(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius,
                        i32 argument, AreaObjectAction action) {
  return ForEachObjectInArea(CArea{world, playerMask, x, y, layer, radius, false}, argument, action);
}

void KillObjectList(CObjectRefArray& objects, i32) {
  ForEachActive(objects, [](CGeneric& object) {
    Damage(object, object.GetHitPoints(), object.GetCrewHitPoints());
  });
}

void KillObjectListEx(CObjectRefArray& objects, i32) {
  ForEachActive(objects, [](CGeneric& object) {
    // A zero hull amount spares the building while its crew still takes full damage.
    Damage(object, IsBuilding(object) ? 0 : object.GetHitPoints(), object.GetCrewHitPoints());
  });
}

void ClearObjectList(CObjectRefArray& objects, i32) { ForEachActive(objects, Clear); }

void ClearObjectListEx(CObjectRefArray& objects, i32) {
  ForEachActive(objects, [](CGeneric& object) {
    if (IsBuilding(object))
      Damage(object, 0, object.GetCrewHitPoints());
    else
      Clear(object);
  });
}

void DamageObjectList(CObjectRefArray& objects, i32 percent) {
  // Keeps a direct caller's percentage from producing negative damage or more than the full hit
  // points.
  percent = std::clamp(percent, 0, 100);
  ForEachActive(objects, [percent](CGeneric& object) {
    // Multiplying before dividing keeps the fraction: 25 percent of 30 is 750 / 100 = 7, rounded
    // down. Small values can come to 0, as 1 percent of 99 does.
    Damage(object, object.GetHitPoints() * percent / 100, object.GetCrewHitPoints() * percent / 100);
  });
}

u32 KillObjectsInArea(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius) {
  return ForEachObjectInArea(world, playerMask, x, y, layer, radius, 0, KillObjectList);
}

u32 KillObjectsInAreaEx(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius) {
  return ForEachObjectInArea(world, playerMask, x, y, layer, radius, 0, KillObjectListEx);
}

u32 ClearObjectsInArea(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius) {
  return ForEachObjectInArea(world, playerMask, x, y, layer, radius, 0, ClearObjectList);
}

u32 ClearObjectsInAreaEx(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius) {
  return ForEachObjectInArea(world, playerMask, x, y, layer, radius, 0, ClearObjectListEx);
}

// The percentage travels as the walk's argument, which the kill and clear actions ignore.
u32 DamageObjectsInArea(CLevel* world, u32 playerMask, i32 x, i32 y, i32 layer, i32 radius,
                        i32 percent) {
  return ForEachObjectInArea(world, playerMask, x, y, layer, radius, percent, DamageObjectList);
}
