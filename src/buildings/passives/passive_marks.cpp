// How passives write themselves into the cell maps and set the crossings of their cells.
#include "buildings/passives/passive.h"

#include "objects/cell_occupancy.h"

void CPassive::MarkCells(u32 kind, i32 x, i32 y, i32 level, i32 direction) {
  CMapObject::MarkCells(kind, x, y, level, direction);
}
void CPassive::MarkFlatCells(u32 kind, i32 x, i32 y, u8 direction) {
  CMapObject::MarkCells(kind, x, y, 0, direction);
}
void CPassive::RefreshMiniMapCells(i32 on) { (void)on; }
void CPassive::BlockCells() { CMapObject::UpdateEdgeBits(); }
void CPassive::BlockDeckCells() {}
i32 CPassive::CanDeckCross(i32 deckSide, i32 x, i32 y, i32 level) {
  (void)deckSide, (void)x, (void)y, (void)level;
  return 0;
}
void CPassive::BlockCornerCells() {}
void CPassive::BlockEdgeCells() {}
void CPassive::SetEdgeMarkers(i32 on) { (void)on; }
i32 CPassive::IsCornerCoveredBy(CMapObject& other, i32 x, i32 y, i32 level, u8 direction,
                                i32 any) {
  (void)other, (void)x, (void)y, (void)level, (void)direction, (void)any;
  return 0;
}
i32 CPassive::IsEdgeCoveredBy(CMapObject& other, i32 x, i32 y, i32 level, u8 direction,
                              i32 any) {
  (void)other, (void)x, (void)y, (void)level, (void)direction, (void)any;
  return 0;
}
u32 CPassive::GetCellMarkCode() const { return (GetPassiveFlags() & kPassiveMiniMapBits) + 0x50; }
bool CPassive::IsRaisedRailroad() const {
  return (GetPassiveFlags() & (kPassiveTrack | kPassiveNotSolid)) ==
         (kPassiveTrack | kPassiveNotSolid);
}
i32 IsCellShownOccupied(i32 x, i32 y, i32 level) {
  (void)x, (void)y, (void)level;
  return 0;
}
