// Walking a world's free objects: those standing in its blocks without a container.
#pragma once

#include "core/base_objects.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "objects/generic.h"

// Every live object without container in the level's blocks, rows outer, each list in its
// order; each is held while visited, so one that its visit releases goes only afterwards.
template <class F>
void ForEachFreeObject(const CLevelMaps& level, F&& visit) {
  for (i32 by = level.rect.y0 / kBlockSize; by < level.rect.y1 / kBlockSize; ++by)
    for (i32 bx = level.rect.x0 / kBlockSize; bx < level.rect.x1 / kBlockSize; ++bx) {
      if (!IsBlockOnMap(bx, by)) continue;
      WalkBlockList(BlockIndex(bx, by), [&](CObjectBase* entry) {
        CGeneric* object = AsGeneric(entry);
        if (!object || object->container) return;
        CObjectRef<CGeneric> held(object);
        visit(*object);
      });
    }
}
