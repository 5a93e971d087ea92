// Walks of the player's registers.
#include "players/register_walks.h"

#include "core/object_ref_array.h"

CObjectBase* NextLive(CObjectList& list, i32& index) {
  if (!list) return nullptr;
  if (index < 0) index = 0;
  while (index < list->GetSize()) {
    CObjectBase* object = (*list)[index].Get();
    if (object && object->IsInitialized()) return object;
    list->RemoveAt(index);
  }
  return nullptr;
}

bool RemoveFromList(CObjectList& list, CObjectBase* object, bool freeWhenEmpty) {
  bool found = false;
  for (i32 index = 0; CObjectBase* entry = NextLive(list, index); ++index) {
    if (entry == object) {
      list->RemoveAt(index);
      found = true;
      break;
    }
  }
  if (freeWhenEmpty && list && list->IsEmpty()) DeleteObjectList(list);
  return found;
}

bool ListContains(CObjectList& list, CObjectBase* object) {
  for (i32 index = 0; CObjectBase* entry = NextLive(list, index); ++index)
    if (entry == object) return true;
  return false;
}

i32 ListSize(const CObjectList& list) { return list ? list->GetSize() : 0; }
