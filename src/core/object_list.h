// An object list: one pointer to an array of counted game-object references, null until the
// list first holds something. Dead objects stay until a walk meets them: NextLive is the one
// way lists are walked, and it drops the dead entries it passes.
#pragma once

#include "core/object_ref_array.h"
#include "platform/types.h"

using CObjectList = CObjectRefArray*;

// From index (start with -1) to the next live entry, dropping dead ones on the way; 1 while
// index names a live object. A list without array answers 0 and leaves index alone.
u32 NextLiveDroppingDead(CObjectList list, i32& index);
inline u32 NextLive(CObjectList list, i32& index) {
  // Most entries are live: those need no call.
  if (list && index + 1 < list->GetSize()) {
    const CObjectRef<>& next = (*list)[index + 1];
    if (next && next->IsInitialized()) {
      ++index;
      return 1;
    }
  }
  return NextLiveDroppingDead(list, index);
}

// Makes the array on first use and appends with one reference.
void AddToObjectList(CObjectList& list, CObjectBase* object);
// Releases every entry and the array.
void DeleteObjectList(CObjectList& list);
