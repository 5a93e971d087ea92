// Where a game object stands and whom it belongs to, kept apart from the object in a dense
// store: a CGeneric's position and an owned object's player are this record's fields, not
// copies, so they are right after every move and owner change whoever writes them. The
// block-list entries point at their object's record, so a scan over many blocks reads these
// few bytes side by side instead of each object's memory.
#pragma once

#include "core/base_objects.h"
#include "gamedata/block_grid.h"
#include "platform/types.h"

class CObjectOwner;

struct CObjectPlace {
  CMapPos position;
  // The object's initialised flag as its own life-cycle steps last set it; a walk that
  // trusts it must still ask the object before acting on one it found alive.
  u8 live = 0;
  CObjectOwner* owner = nullptr;
};

// A cleared record from the store; never null. Records live until the process ends and are
// handed out again once given back. Safe from any thread.
CObjectPlace* AcquireObjectPlace();
void ReleaseObjectPlace(CObjectPlace* place);

// Visits the live entries of a block's list in order as WalkBlockList does, with the class
// id and place record each entry keeps (null for objects without one). Liveness comes from
// the records where there are some, so passing an entry reads nothing of its object; a
// record marked dead is confirmed on the object and dropped with the dead after it. A visit
// answering true stops the walk.
template <class F>
void WalkBlockPlaces(i32 block, F&& visit) {
  for (i32 i = -1;;) {
    // The list is fetched anew each step: a visit may have deleted it.
    CClassedObjectArray* list = blockGrid[block];
    const bool more = list && i + 1 < list->GetSize();
    const CClassedObjectRef* next = more ? &(*list)[i + 1] : nullptr;
    if (next && (next->place ? next->place->live != 0 : *next && (*next)->IsInitialized())) {
      ++i;
    } else {
      if (!NextLiveDroppingDead(list, i)) return;
      next = &(*list)[i];
    }
    if (visit(next->Get(), next->classId, next->place)) return;
  }
}
