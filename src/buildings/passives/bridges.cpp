// Bridge pieces: their cells, their links to neighbouring pieces and the span planning.
#include "buildings/passives/passive.h"

void CPassive::MarkBridgeCells(u32 kind, i32 x, i32 y, u8 direction) {
  CMapObject::MarkCells(kind, x, y, 0, direction);
}
void CPassive::LinkBridge() {}
void CPassive::AddBridgeLink(i32 code) { (void)code; }
void CPassive::BlockBridgeCells() {}
i32 IsBridgeRecord(i32 recordId) {
  (void)recordId;
  return 0;
}
void CheckBridgePlacement(const u16 (*span)[3], i32 count, i32 i, i32 landSide, u16 z,
                          i32 recordId, i32* outVariant, u8* outDirection) {
  (void)span, (void)count, (void)i, (void)landSide, (void)z, (void)recordId;
  *outVariant = 0;
  *outDirection = 0;
}
void LowerTerrainUnderBridge(i32 x, i32 y, u16 z, i32 landSide) {
  (void)x, (void)y, (void)z, (void)landSide;
}
