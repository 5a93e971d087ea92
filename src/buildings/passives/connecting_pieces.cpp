// Connecting pieces: pieces of one record group that show their links to their neighbours.
#include "buildings/passives/passive.h"

void CPassive::UpdateConnectedPiece() {}
void CPassive::UpdateConnectedNeighbours() {}
u8 GetConnectionMask(i32 recordId, i32 x, i32 y, i32 level) {
  (void)recordId, (void)x, (void)y, (void)level;
  return 0;
}
void ChooseConnectedPiece(i32 recordId, i32 x, i32 y, i32 level, i32 px, i32 py,
                          i32* outVariant, u8* outDirection) {
  (void)recordId, (void)x, (void)y, (void)level, (void)px, (void)py;
  *outVariant = 0;
  *outDirection = 0;
}
