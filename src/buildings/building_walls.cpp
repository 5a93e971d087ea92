// Joins of a building with its neighbours of the same group and the edge pieces under it.
#include "buildings/building.h"

void CBuilding::UpdateConnections(i32 immediate) { (void)immediate; }

void CBuilding::SetJoin(i32 front, i32 joined, i32 immediate) {
  (void)front, (void)joined, (void)immediate;
}

void CBuilding::StepJoinAnimations() {}

void CBuilding::UpdateEdgePassives() {}

bool CBuilding::IsEndCell(i32 x, i32 y, i32 layer) {
  (void)x, (void)y, (void)layer;
  return false;
}

void CBuilding::ClearEdgesUnderFootprint(i32 x, i32 y, i32 layer, u8 direction) {
  (void)x, (void)y, (void)layer, (void)direction;
}
