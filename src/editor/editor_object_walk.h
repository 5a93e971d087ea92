// Walks over the objects listed in the current world's 4 x 4-cell blocks, for the editor's
// tools that count, refresh or remove objects.
#pragma once

#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/generic.h"

// The blocks from (x0 / 4, y0 / 4) to ((x1 - 1) / 4, (y1 - 1) / 4). A visit that answers
// true has removed an object: the block's list is walked again from its start, the object
// held until the visit is over. Dead entries are dropped by the walk itself.
template <class F>
void ForEachObjectInBlocks(const CCellRect& r, F&& visit) {
  if (r.IsEmpty()) return;
  for (i32 by = r.y0 / kBlockSize; by <= (r.y1 - 1) / kBlockSize; ++by)
    for (i32 bx = r.x0 / kBlockSize; bx <= (r.x1 - 1) / kBlockSize; ++bx) {
      if (!IsBlockOnMap(bx, by)) continue;
      for (bool again = true; again;) {
        again = false;
        WalkBlockList(BlockIndex(bx, by), [&](CObjectBase* entry) {
          CGeneric* object = AsGeneric(entry);
          if (!object) return false;
          CObjectRef<CGeneric> held(object);
          again = visit(*object);
          return again;
        });
      }
    }
}

template <class F>
void ForEachLevelObject(F&& visit) {
  if (currentWorld) ForEachObjectInBlocks(currentWorld->rect, visit);
}
