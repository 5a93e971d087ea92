// The walk over a block list that searches use: each live entry's top object, so an
// attachment stands for its owner.
#pragma once

#include "gamedata/block_grid.h"
#include "gamedata/class_ids.h"
#include "objects/map_object.h"

// visit(CMapObject&) answers true to stop the walk.
template <class F>
void WalkTopObjects(i32 block, F&& visit) {
  WalkBlockList(block, [&](CObjectBase* entry) {
    CGeneric* generic = AsGeneric(entry);
    CGeneric* top = generic ? generic->GetTopObject() : nullptr;
    return top && IsOfClass(top->GetClassId(), kClassMapObject) &&
           visit(*static_cast<CMapObject*>(top));
  });
}
