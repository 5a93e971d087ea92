// The object model's side of the worlds', the terrain analysis' and the parameter database's
// services.
#include "objects/level_objects.h"

#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/level_services.h"
#include "gamedata/class_ids.h"
#include "gamedata/tick_flags.h"
#include "objects/free_objects.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/object_parts.h"
#include "objects/object_services.h"
#include "objects/terrain_edits.h"
#include "objects/top_objects.h"
#include "objects/unit_method_natives.h"
#include "terrain_analysis/terrain_recompute.h"

namespace {

// Connects the object model to the level and terrain services through two stateless adapters that
// RegisterObjectServices installs. Most level calls walk the level's free objects and pass the
// request to a method of each object that fits, testing the class before casting to CMapObject.
// Production points take another path: their cells come from the level's own list, objects are
// created on them from one record, and they are found again by searching the block of the cell.
constexpr u32 kProductionPointFlagOfMode[2] = {0x200, 0x40};

// Creates an object of the record without player and places it on the cell, direction 0.
void CreateAtCell(i32 record, i32 x, i32 y, i32 layer) {
  CGeneric* object = CreateObjectFromRecord(record, nullptr, 0);
  if (!object) return;
  // Placing comes before the release: the last argument makes a map object enter the block grid,
  // whose reference keeps it alive once the creator's own is given up. The pointer must not be
  // used afterwards.
  object->PlaceAtCell(x, y, layer, 0, 1);
  object->Release();
}

template <class F>
void ForEachProductionPoint(const CLevelMaps& level, F&& visit) {
  for (i32 position = level.GetFirstProductionPoint(); position != 0;) {
    u32 number = 0;
    i32 x = 0, y = 0, layer = 0;
    // The cursor moves on before visit runs, and 0 ends the walk. The point's number is read but
    // not passed on.
    position = level.GetNextProductionPoint(position, number, x, y, layer);
    visit(x, y, layer);
  }
}

class CObjectModelLevelObjects final : public ILevelObjects {
 public:
  void TickObjects(CLevel& level, u32 tickFlags) override {
    // Visibility is refreshed for the whole level before the first object ticks, so no tick sees a
    // half-refreshed level. The full-refresh flag counts only together with the slow-update flag
    // and is stripped from what Tick receives.
    if (tickFlags & kTickFlagSlowUpdate) {
      const i32 fullRefresh = (tickFlags & kTickFlagFullRefresh) != 0;
      ForEachFreeObject(level, [&](CGeneric& object) { object.UpdateVisibility(fullRefresh); });
    }
    ForEachFreeObject(level, [&](CGeneric& object) { object.Tick(tickFlags & ~kTickFlagFullRefresh); });
  }

  void MarkFootprints(CLevel& level) override {
    ForEachFreeObject(level, [](CGeneric& object) {
      if (IsOfClass(object.GetClassId(), kClassMapObject))
        static_cast<CMapObject&>(object).MarkFootprintCells(1);
    });
  }

  // Units and other map objects are handled by separate calls. CMapObject::RegisterSlot adds to
  // the block's player counters, so running the same half twice would count its objects twice.
  void RegisterObjectsAgain(CLevel& level, bool units) override {
    ForEachFreeObject(level, [&](CGeneric& object) {
      if (!IsOfClass(object.GetClassId(), kClassMapObject)) return;
      const bool isUnit = (object.GetClassId() & kClassUnit) == kClassUnit;
      if (isUnit == units) static_cast<CMapObject&>(object).RegisterSlot();
    });
  }

  void NotifyObjectsLoaded(CLevel& level) override {
    ForEachFreeObject(level, [](CGeneric& object) {
      if (IsOfClass(object.GetClassId(), kClassMapObject))
        static_cast<CMapObject&>(object).OnLevelLoaded();
    });
  }

  void ReleaseLinksToWorld(CLevel& level, CLevel* world) override {
    // Owned objects let go of theirs with their owners.
    ForEachFreeObject(level, [&](CGeneric& object) {
      if (!IsOfClass(object.GetClassId(), kClassOwnedObject)) object.ReleaseLinksToWorld(world);
    });
  }

  // Collects one bit per player, so owners with bits 2 and 8 give 10. Player structures are passed
  // over: a player who has nothing else does not appear in the mask.
  u16 PlayersOwningObjects(CLevel& level) override {
    u16 players = 0;
    ForEachFreeObject(level, [&](CGeneric& object) {
      if (IsOfClass(object.GetClassId(), kClassPlayerStructure)) return;
      if (CObjectOwner* player = object.GetPlayer()) players = u16(players | player->GetPlayerBit());
    });
    return players;
  }

  // For an entry that is no generic object, bx and by keep the caller's values.
  bool ObjectBlock(CObjectBase* entry, i32& bx, i32& by) override {
    CGeneric* object = AsGeneric(entry);
    if (!object) return false;
    bx = object->position.BlockX();
    by = object->position.BlockY();
    return true;
  }

  void CreateDeferredObject(i32 recordId, i32 x, i32 y, i32 layer, u32 value,
                            i32 player) override {
    // The deferred service is asked first; the object is created at once only if it declines.
    // value and player go to that service alone.
    if (deferredObjects->Create(recordId, x, y, layer, value, player)) return;
    CreateAtCell(recordId, x, y, layer);
  }

  void PlaceProductionPointObjects(CLevelMaps& level) override {
    const i32 record = passiveQueries->ProductionPointRecord();
    // A record of -1 means there is nothing to place, and productionPointsPlaced is left as it
    // was.
    if (record == -1) return;
    ForEachProductionPoint(level, [&](i32 x, i32 y, i32 layer) { CreateAtCell(record, x, y, layer); });
    level.productionPointsPlaced = 1;
  }

  void RemoveProductionPointObjects(CLevelMaps& level) override {
    ForEachProductionPoint(level, [](i32 x, i32 y, i32 layer) {
      // The counted reference keeps the object alive while Remove takes it out of the grid. Points
      // where no object is found are skipped.
      CObjectRef<> found;
      if (FindProductionPointObject(x, y, layer, found, 0))
        static_cast<CGeneric*>(found.Get())->Remove(0, nullptr);
    });
  }
};

// Terrain edits name inclusive rectangles.
class CObjectModelTerrainObjects final : public ITerrainObjects {
 public:
  i32 MarkObjectCellsInRect(CLevelMaps&, const CCellRect& rect, i32 layer) override {
    return ReapplyStructureEdges(rect.x0, rect.y0, rect.x1 - 1, rect.y1 - 1, layer);
  }
  i32 SettleObjectsInRect(CLevelMaps&, const CCellRect& rect, i32 layer) override {
    return ResettleObjectsInRect(rect.x0, rect.y0, rect.x1 - 1, rect.y1 - 1, layer);
  }
};

CObjectModelLevelObjects objectModelLevelObjects;
CObjectModelTerrainObjects objectModelTerrainObjects;

}  // namespace

void RegisterObjectServices() {
  levelObjects.Install(&objectModelLevelObjects);
  terrainObjects.Install(&objectModelTerrainObjects);
  RegisterExperienceTableRefill();
  AddUnitMethodNativeInstaller();
}

i32 FindProductionPointObject(i32 x, i32 y, i32 layer, CObjectRef<>& out, i32 mode) {
  // This test must come first, since the block index below is formed from the cell. On a 0 answer
  // out is not touched.
  if (!IsCellOnMap(x, y)) return 0;
  CMapObject* answer = nullptr;
  WalkTopObjects(BlockIndex(x / kBlockSize, y / kBlockSize), [&](CMapObject& top) {
    if (!ClassIdMatches(top.GetClassId(), kClassProductionPoint) ||
        !passiveQueries->HasPassiveFlags(top, kProductionPointFlagOfMode[mode & 1]) ||
        top.position.Layer() != layer || !top.OccupiesCell(x, y, layer))
      return false;
    answer = &top;
    return true;
  });
  if (!answer) return 0;
  out.Reset(answer);
  return 1;
}
