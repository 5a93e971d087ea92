// Finding the deployable unit that stands on a cell, as a building leaves one behind, and
// taking over a loaded one.
#pragma once

#include "gamedata/block_grid.h"
#include "units/moving_building.h"

namespace testing_support {

inline CMovingBuilding* MovingBuildingAt(i32 x, i32 y) {
  CMovingBuilding* found = nullptr;
  WalkBlockList(BlockIndex(x >> 2, y >> 2), [&](CObjectBase* object) {
    auto* generic = static_cast<CGeneric*>(object);
    if (generic->GetClassId() == kClassMovingBuilding && generic->position.CellX() == x &&
        generic->position.CellY() == y)
      found = static_cast<CMovingBuilding*>(generic);
  });
  return found;
}

// A loaded object comes back with the counts it was saved with; the caller is its one holder.
inline void KeepOneCount(CObjectBase* object) {
  while (object && object->GetRefCount() > 1) object->Release();
}

}  // namespace testing_support
