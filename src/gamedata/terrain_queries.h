// Height queries on map positions: bilinear ground and water heights, and the standing
// height of a cell by its kind.
#pragma once

#include "core/base_objects.h"
#include "core/service.h"
#include "platform/types.h"

// Both write the height into pos.z (water: the whole z, layer bits cleared) and answer it.
u16 ComputeGroundHeight(CMapPos& pos);
u16 ComputeWaterHeight(CMapPos& pos);
// max(ground height, water height - 32), written into the height bits of pos.z.
u16 GroundOrLoweredWaterHeight(CMapPos& pos);
// Bridges are passive objects, which the maps know nothing of.
class IBridgeDecks {
 public:
  virtual ~IBridgeDecks() = default;
  // The deck height of the bridge standing on a bridge cell, or -1 without one.
  virtual i32 DeckHeight(i32 x, i32 y) { (void)x, (void)y; return -1; }
};
extern CServiceSlot<IBridgeDecks> bridgeDecks;
// The deck of the bridge on (x, y) when it is a bridge cell with a bridge, else -1.
i32 BridgeDeckAt(i32 x, i32 y);
// At the cell's centre: water kinds on the water surface, kind 6 on the ground or lowered
// water, the others on the ground; a higher bridge deck wins. Cells off the map answer the
// empty level's ground height.
u16 GetCellStandingHeight(i32 x, i32 y);
// The floor map value of a cell on layer 0 or 1; on water the water surface when it is higher.
// Cells off the map answer the empty level's ground height.
u16 GetCellFloorHeight(i32 x, i32 y, i32 layer);
