// Walks of the player's registers.
#include "players/register_walks.h"

#include "core/object_ref_array.h"
#include "objects/generic.h"

// Searches, counts and trims object lists whose entries may have died. The walks start at index -1
// and let NextLive step to the next live entry, so even a plain search can shorten the list.
bool RemoveFromList(CObjectList& list, CObjectBase* object, bool freeWhenEmpty) {
  bool found = false;
  for (i32 index = -1; NextLive(list, index);) {
    if ((*list)[index].Get() == object) {
      // Out of the array before the release, which may end the object.
      CObjectBase* held = (*list)[index].Detach();
      list->RemoveAt(index);
      held->Release();
      found = true;
      break;
    }
  }
  // Runs also when the object was not found, since the walk may have dropped the last dead
  // entries.
  if (freeWhenEmpty && list && list->IsEmpty()) DeleteObjectList(list);
  return found;
}

bool ListContains(CObjectList& list, CObjectBase* object) {
  for (i32 index = -1; NextLive(list, index);)
    if ((*list)[index].Get() == object) return true;
  return false;
}

i32 ListSize(const CObjectList& list) { return list ? list->GetSize() : 0; }

// Also null when the first live entry is not a CGeneric; later entries are not tried.
CGeneric* FirstLiveObject(CObjectList& list) {
  i32 index = -1;
  return NextLive(list, index) ? dynamic_cast<CGeneric*>((*list)[index].Get()) : nullptr;
}
