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

// The same for the top objects of class classX alone (a map-object class). The entries' own
// class ids pass over the other objects without reading them; an attachment is always asked
// for its owner, whatever class that is.
template <class F>
void WalkTopObjectsOfClass(i32 block, u32 classX, F&& visit) {
  WalkBlockList(block, [&](CObjectBase* entry, u32 classId) {
    if (classId == kClassObjectAttachment) {
      CGeneric* top = static_cast<CGeneric*>(entry)->GetTopObject();
      return top && IsOfClass(top->GetClassId(), classX) && visit(*static_cast<CMapObject*>(top));
    }
    return IsOfClass(classId, classX) &&
           visit(*static_cast<CMapObject*>(static_cast<CGeneric*>(entry)));
  });
}
