// The grid of 4 x 4-cell blocks: per block a list of counted references to the objects
// standing in it, walked with dead entries dropped, and the unit cache stamp.
#pragma once

#include <type_traits>
#include <utility>

#include "core/base_objects.h"
#include "core/object_ref_array.h"
#include "gamedata/class_ids.h"
#include "platform/types.h"
#include "gamedata/cell_maps.h"

extern CObjectRefArray* blockGrid[kBlockCount];
extern u16 unitCacheStamp;


// Drops a dead entry at index i (release, close the gap); false when i reached the end.
bool SkipDeadBlockEntries(i32 block, i32 i);
void DeleteBlockListIfEmpty(i32 block);
void ClearBlockGrid();

// Visits every live entry of a block's list in order; visit may change the list. A visit
// that answers bool stops the walk by answering true.
template <class F>
void WalkBlockList(i32 block, F&& visit) {
  for (i32 i = -1;;) {
    CObjectRefArray* list = blockGrid[block];
    if (!list || i + 1 >= list->GetSize()) return;
    ++i;
    if (!SkipDeadBlockEntries(block, i)) return;
    if constexpr (std::is_same_v<decltype(visit(std::declval<CObjectBase*>())), bool>) {
      if (visit((*blockGrid[block])[i].Get())) return;
    } else {
      visit((*blockGrid[block])[i].Get());
    }
  }
}

void AdvanceUnitCacheStamp();
