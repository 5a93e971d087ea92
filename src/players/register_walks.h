// Walks of the player's registers: an entry whose object is no longer initialised is
// released and removed when a walk meets it, so the lists shrink lazily.
#pragma once

#include "platform/types.h"
#include "players/player_container_forms.h"

class CObjectBase;

// The live object at index or after it, index moved onto it; null at the end.
CObjectBase* NextLive(CObjectList& list, i32& index);
// Removes the first entry holding object; false when it is not listed. With freeWhenEmpty
// an emptied list is deleted.
bool RemoveFromList(CObjectList& list, CObjectBase* object, bool freeWhenEmpty);
bool ListContains(CObjectList& list, CObjectBase* object);
// Entries held, dead ones included.
i32 ListSize(const CObjectList& list);
