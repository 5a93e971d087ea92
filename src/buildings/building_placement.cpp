// Placing a building on the terrain: levelling or tunnelling the ground under it, marking its
// cells, the mini-map, dust and its first activation.
#include "buildings/building.h"

i32 CBuilding::PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 flags) {
  return COwnedObject::PlaceAtCell(x, y, level, direction, flags);
}
void CBuilding::PlaceOrdinary(i32 x, i32 y, i32 layer, u8 direction, i32 activate) {
  (void)x, (void)y, (void)layer, (void)direction, (void)activate;
}
void CBuilding::PlaceFrame(i32 x, i32 y, i32 layer, u8 direction) {
  (void)x, (void)y, (void)layer, (void)direction;
}
void CBuilding::Activate() {}
void CBuilding::MarkCells(u32 mark, i32 x, i32 y, i32 level, i32 direction) {
  COwnedObject::MarkCells(mark, x, y, level, direction);
}
void CBuilding::MarkFootprintCells(i32 on) { MarkCells(on ? kMarkBuilding : 0, -1, -1, -1, -1); }
void CBuilding::RefreshMiniMapCells(i32 on) { (void)on; }
void CBuilding::ClearCellEdges() {}
void CBuilding::SpawnFootprintDust(i32 x, i32 y, i32 layer, u8 direction) {
  (void)x, (void)y, (void)layer, (void)direction;
}
void CBuilding::SpawnEdgeDust(i32 x, i32 y, i32 layer, u8 direction) {
  (void)x, (void)y, (void)layer, (void)direction;
}
void CBuilding::SpawnDustAt(i32 x, i32 y, i32 layer, i32 side, i32 recordId) {
  (void)x, (void)y, (void)layer, (void)side, (void)recordId;
}
u16 CBuilding::GetCellHeightAt(i32 c, i32 r, u8 direction) const {
  (void)c, (void)r, (void)direction;
  return 0;
}
