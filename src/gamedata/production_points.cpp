// Placing and removing the production-point objects of a level, and finding the one on a cell.
#include "gamedata/production_points.h"

#include "core/archive_stream.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"

CProductionPointServices productionPointServices;

void CLevelMaps::PlaceProductionPoints() {
  const i32 record =
      productionPointServices.productionPointRecord ? productionPointServices.productionPointRecord() : -1;
  if (record == -1) return;
  if (productionPoints.GetCount() == 0) {
    productionPointsPlaced = 1;
    return;
  }
  for (i32 position = GetFirstProductionPoint(); position != 0;) {
    u32 number = 0;
    i32 x = 0, y = 0, layer = 0;
    position = GetNextProductionPoint(position, number, x, y, layer);
    if (!productionPointServices.createAtCell) continue;
    if (CObjectBase* object = productionPointServices.createAtCell(record, x, y, layer)) object->Release();
  }
  productionPointsPlaced = 1;
}

void CLevelMaps::SetProductionPointsPlaced(i32 on) {
  if (on != 0 && productionPointsPlaced == 0) {
    PlaceProductionPoints();
    return;
  }
  if (on != 0 || productionPointsPlaced != 1) return;
  for (i32 position = GetFirstProductionPoint(); position != 0;) {
    u32 number = 0;
    i32 x = 0, y = 0, layer = 0;
    position = GetNextProductionPoint(position, number, x, y, layer);
    CObjectRef<> found;
    if (FindProductionPointObject(x, y, layer, found, 0) && productionPointServices.removeObject)
      productionPointServices.removeObject(found.Get());
  }
  productionPointsPlaced = 0;
}

i32 FindProductionPointObject(i32 x, i32 y, i32 layer, CObjectRef<>& out, i32 mode) {
  if (!IsCellOnMap(x, y) || !productionPointServices.standsOn) return 0;
  CObjectBase* answer = nullptr;
  WalkBlockList(BlockIndex(x / kBlockSize, y / kBlockSize), [&](CObjectBase* entry) {
    if (answer) return;
    CObjectBase* top = productionPointServices.topObject ? productionPointServices.topObject(entry) : entry;
    if (top && ClassIdMatches(top->GetClassId(), kClassProductionPoint) &&
        productionPointServices.standsOn(top, x, y, layer, mode))
      answer = top;
  });
  if (!answer) return 0;
  out.Reset(answer);
  return 1;
}
