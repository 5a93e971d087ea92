// Objects standing where the editor changed the ground sit on it again: buildings level their
// footprint to its mean, everything else takes the ground's (or the water's) height.
#include <algorithm>
#include <vector>

#include "buildings/passives/passive.h"
#include "editor/editor_interface.h"
#include "gamedata/block_grid.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/terrain_queries.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"
#include "objects/map_object.h"
#include "terrain_analysis/terrain_limits.h"
#include "units/unit.h"

namespace {

// Movement kinds of a unit's record that float.
constexpr i32 kMovementAmphibious = 1;
constexpr i32 kMovementWater = 2;
// The object category a bridge deck answers to.
constexpr i32 kCategoryBridge = 4;

// Passives resting on other objects (bridges and their decks, tracks on them, railroad
// lines) keep the height their support gives them.
bool PassiveFollowsGround(CPassive& passive) {
  const u32 f = passive.GetPassiveFlags();
  if (f & kPassiveBridgeBits) return false;
  if ((f & kPassiveTrack) && (f & kPassiveNotSolid)) return false;
  return (f & kPassiveRailroadLine) == 0;
}

bool TakesPart(CGeneric& object) {
  const u32 id = object.GetClassId();
  if (object.position.Layer() != 0) return false;
  if (IsOfClass(id, kClassOwnedObject)) return true;
  if (!IsOfClass(id, kClassPassive)) return false;
  CPassive* passive = AsPassive(&object);
  return passive && PassiveFollowsGround(*passive);
}

i32 GroundHeightAt(const CMapPos& at) {
  CMapPos probe = at;
  return ComputeGroundHeight(probe);
}

void PlaceAtHeight(CMapObject& object, i32 height) {
  CMapPos at = object.position;
  at.z = WithHeight(at.z, height);
  const CByte3 turn = object.angles;
  object.SetPosition(at, turn, 0);
}

// The footprint's cells inside the level take the mean of their corners; false when none lies
// inside.
bool LevelFootprint(CMapObject& building, const CCellRect& level) {
  const u32 code = building.GetFootprintCode(building.angles.values[0]);
  const i32 cx = building.position.CellX(), cy = building.position.CellY();
  i32 sum = 0, count = 0;
  ForEachFootprintCell(code, cx, cy, [&](i32 x, i32 y) {
    if (!level.Contains(x, y)) return;
    sum += CornerAltitude(x, y) + CornerAltitude(x + 1, y) + CornerAltitude(x, y + 1) + CornerAltitude(x + 1, y + 1);
    count += 4;
  });
  if (count == 0) return false;
  const i32 mean = sum / count;
  ForEachFootprintCell(code, cx, cy, [&](i32 x, i32 y) {
    if (!level.Contains(x, y)) return;
    SetEditorAltitude(u16(mean), x, y);
    SetEditorAltitude(u16(mean), x + 1, y);
    SetEditorAltitude(u16(mean), x, y + 1);
    SetEditorAltitude(u16(mean), x + 1, y + 1);
  });
  PlaceAtHeight(building, mean);
  return true;
}

// A structure on a bridge cell stands on the deck.
void SeatStructure(CMapObject& structure) {
  i32 height = GroundHeightAt(structure.position);
  const i32 x = structure.position.CellX(), y = structure.position.CellY();
  if (CellKind(cellMaps.cellWords[CellIndex(x, y)]) == 5) {
    CObjectRef<CMapObject> found;
    if (CPassive* deck = AsPassive(FindObjectAtCell(kCategoryBridge, x, y, 0, found, nullptr)))
      height = deck->GetDrawZ();
  }
  CMapPos at = structure.position;
  at.z = WithHeight(at.z, height);
  structure.CopyPosition(at);
  structure.SettleOnTerrain();
  PlaceAtHeight(structure, HeightOf(structure.position.z));
}

void SeatUnit(CMapObject& object) {
  const i32 ground = GroundHeightAt(object.position);
  const CUnit* unit = AsUnit(&object);
  const i32 kind = unit ? unit->GetMovementClassOfRecord() : 0;
  const i32 water = CornerWaterLevel(object.position.CellX(), object.position.CellY());
  i32 height = ground;
  if (kind == kMovementWater) height = water;
  else if (kind == kMovementAmphibious) height = std::max(water, ground);
  PlaceAtHeight(object, height);
}

// The rectangle grown to whole blocks with one block to spare.
void GrowToBlocks(CCellRect& r) {
  r.x0 = std::min(r.x0, (r.x0 & ~3) - 4);
  r.y0 = std::min(r.y0, (r.y0 & ~3) - 4);
  r.x1 = std::max(r.x1, (r.x1 & ~3) + 4);
  r.y1 = std::max(r.y1, (r.y1 & ~3) + 4);
}

}  // namespace

i32 CEditorInterface::ReseatObjects(CCellRect& r) {
  if (!currentWorld) return 0;
  const CCellRect level = currentWorld->rect;
  r = Intersect(r.Grown(1), level);
  if (r.IsEmpty()) return 0;
  // Collected first: placing an object again may move it between block lists.
  std::vector<CObjectRef<CMapObject>> objects;
  for (i32 by = r.y0 / 4; by <= (r.y1 - 1) / 4; ++by)
    for (i32 bx = r.x0 / 4; bx <= (r.x1 - 1) / 4; ++bx) {
      if (!IsBlockOnMap(bx, by)) continue;
      WalkBlockList(BlockIndex(bx, by), [&](CObjectBase* entry) {
        CGeneric* object = AsGeneric(entry);
        if (object && IsOfClass(object->GetClassId(), kClassMapObject) && TakesPart(*object))
          objects.emplace_back(static_cast<CMapObject*>(object));
      });
    }
  i32 levelled = 0;
  for (CObjectRef<CMapObject>& held : objects) {
    CMapObject* object = held.Get();
    if (!object || !object->IsInitialized()) continue;
    const u32 id = object->GetClassId();
    if (IsOfClass(id, kClassBuilding)) {
      if (LevelFootprint(*object, level)) levelled = 1;
    } else if (IsOfClass(id, kClassPassive)) {
      PlaceAtHeight(*object, GroundHeightAt(object->position));
    } else if (IsOfClass(id, kClassPlayerStructure)) {
      SeatStructure(*object);
    } else {
      SeatUnit(*object);
    }
  }
  if (levelled) GrowToBlocks(r);
  return levelled;
}
