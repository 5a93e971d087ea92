// Whether a building may stand at a cell: the cells under and around its footprint, shores,
// depot dock cells; and the footprint masks of the placement cursor.
#include "buildings/building.h"

i32 CBuilding::CanPlaceAt(const CMapPos& position, i32 rotation, i32 ignoreOccupied,
                          i32 forPlayerView) {
  return CanPlaceAtEx(position, rotation, ignoreOccupied, forPlayerView, 0, CMapPos{});
}
i32 CBuilding::CanPlaceAtEx(const CMapPos& position, i32 rotation, i32 ignoreOccupied,
                            i32 forPlayerView, i32 matchEnabled, const CMapPos& matchPosition) {
  (void)position, (void)rotation, (void)ignoreOccupied, (void)forPlayerView, (void)matchEnabled,
      (void)matchPosition;
  return 0;
}
i32 CBuilding::GetShoreAltitude(i32 x, i32 y, i32 layer, u8 direction, i32& found, i32& height) {
  (void)x, (void)y, (void)layer, (void)direction;
  found = 0;
  height = 0;
  return 1;
}
bool CBuilding::IsShoreCell(i32 x, i32 y, i32 layer) {
  (void)x, (void)y, (void)layer;
  return false;
}
bool CBuilding::IsNearDepotDock(i32 x, i32 y, i32 layer, const CCellRect& world) {
  (void)x, (void)y, (void)layer, (void)world;
  return false;
}
bool CBuilding::IsDepotDockCell(i32 x, i32 y, i32 layer) {
  (void)x, (void)y, (void)layer;
  return false;
}
void CBuilding::GetFootprintMask(i32 x, i32 y, u8 direction, u64& mask, u64& cornerBit,
                                 i32& anchorX, i32& anchorY) {
  (void)x, (void)y, (void)direction;
  mask = cornerBit = 0;
  anchorX = anchorY = 0;
}
bool CBuilding::FootprintsOverlap(i32 x1, i32 y1, i32 layer1, u64 mask1, u64 cornerBit1,
                                  i32 anchorX1, i32 anchorY1, i32 x2, i32 y2, i32 layer2,
                                  u64 mask2, u64 cornerBit2, i32 anchorX2, i32 anchorY2) {
  (void)x1, (void)y1, (void)layer1, (void)mask1, (void)cornerBit1, (void)anchorX1, (void)anchorY1,
      (void)x2, (void)y2, (void)layer2, (void)mask2, (void)cornerBit2, (void)anchorX2,
      (void)anchorY2;
  return false;
}
