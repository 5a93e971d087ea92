// The grid of 4 x 4-cell blocks: per block a list of counted references to the objects
// standing in it, walked with dead entries dropped, and the unit cache stamp.
#pragma once

#include <type_traits>
#include <utility>

#include "core/base_objects.h"
#include "core/object_list.h"
#include "core/object_ref_array.h"
#include "gamedata/class_ids.h"
#include "platform/types.h"
#include "gamedata/cell_maps.h"

extern CObjectRefArray* blockGrid[kBlockCount];
extern u16 unitCacheStamp;


void DeleteBlockListIfEmpty(i32 block);
void ClearBlockGrid();

// Visits every live entry of a block's list in order; visit may change the list. A visit
// that answers bool stops the walk by answering true.
template <class F>
void WalkBlockList(i32 block, F&& visit) {
  // The list is fetched anew each step: a visit may have deleted it.
  for (i32 i = -1; NextLive(blockGrid[block], i);) {
    if constexpr (std::is_same_v<decltype(visit(std::declval<CObjectBase*>())), bool>) {
      if (visit((*blockGrid[block])[i].Get())) return;
    } else {
      visit((*blockGrid[block])[i].Get());
    }
  }
}

void AdvanceUnitCacheStamp();
