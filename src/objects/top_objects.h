// The walk over a block list that searches use: each live entry's top object, so an
// attachment stands for its owner.
#pragma once

#include "gamedata/block_grid.h"
#include "gamedata/class_ids.h"
#include "objects/map_object.h"

// visit(CMapObject&) answers true to stop the walk.
template <class F>
void WalkTopObjects(i32 block, F&& visit) {
  bool stop = false;
  WalkBlockList(block, [&](CObjectBase* entry) {
    if (stop) return;
    auto* generic = dynamic_cast<CGeneric*>(entry);
    CGeneric* top = generic ? generic->GetTopObject() : nullptr;
    auto* object = top && IsOfClass(top->GetClassId(), kClassMapObject)
                       ? static_cast<CMapObject*>(top)
                       : nullptr;
    if (object && visit(*object)) stop = true;
  });
}
