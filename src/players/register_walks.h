// Searches of the player's registers, walked with NextLive, so dead entries drop out lazily.
#pragma once

#include "platform/types.h"
#include "core/object_list.h"
#include "core/object_ref_array.h"
#include "players/player_containers_lists.h"

class CGeneric;
class CObjectBase;

// Removes the first entry holding object; false when it is not listed. With freeWhenEmpty
// an emptied list is deleted.
bool RemoveFromList(CObjectList& list, CObjectBase* object, bool freeWhenEmpty);
bool ListContains(CObjectList& list, CObjectBase* object);
// Entries held, dead ones included.
i32 ListSize(const CObjectList& list);
// The first live entry, dropping the dead ones before it; null when none is left.
CGeneric* FirstLiveObject(CObjectList& list);
