// The grid of 4 x 4-cell blocks: per block a classed list of counted references to the
// objects standing in it, walked with dead entries dropped, and the unit cache stamp.
#pragma once

#include <type_traits>
#include <utility>

#include "core/base_objects.h"
#include "core/object_list.h"
#include "core/object_ref_array.h"
#include "gamedata/class_ids.h"
#include "platform/types.h"
#include "gamedata/cell_maps.h"

extern CClassedObjectArray* blockGrid[kBlockCount];
extern u16 unitCacheStamp;


void DeleteBlockListIfEmpty(i32 block);
void ClearBlockGrid();

// Visits every live entry of a block's list in order; visit may change the list. A visit
// that answers bool stops the walk by answering true. A visit may take the object alone or
// the object and the class id its entry keeps.
template <class F>
void WalkBlockList(i32 block, F&& visit) {
  // The list is fetched anew each step: a visit may have deleted it.
  for (i32 i = -1; NextLive(blockGrid[block], i);) {
    const CClassedObjectRef& entry = (*blockGrid[block])[i];
    auto call = [&] {
      if constexpr (std::is_invocable_v<F&, CObjectBase*, u32>)
        return visit(entry.Get(), entry.classId);
      else
        return visit(entry.Get());
    };
    if constexpr (std::is_same_v<decltype(call()), bool>) {
      if (call()) return;
    } else {
      call();
    }
  }
}

void AdvanceUnitCacheStamp();
