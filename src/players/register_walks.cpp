// Walks of the player's registers.
#include "players/register_walks.h"

#include "core/object_ref_array.h"

void AddToList(CObjectList& list, CObjectBase* object) {
  list.GetOrCreate().Add(CObjectRef<>(object));
}

CObjectBase* NextLive(CObjectList& list, i32& index) {
  CObjectRefArray* array = list.Get();
  if (!array) return nullptr;
  if (index < 0) index = 0;
  while (index < array->GetSize()) {
    CObjectBase* object = (*array)[index].Get();
    if (object && object->IsInitialized()) return object;
    array->RemoveAt(index);
  }
  return nullptr;
}

bool RemoveFromList(CObjectList& list, CObjectBase* object, bool freeWhenEmpty) {
  bool found = false;
  for (i32 index = 0; CObjectBase* entry = NextLive(list, index); ++index) {
    if (entry == object) {
      list.Get()->RemoveAt(index);
      found = true;
      break;
    }
  }
  if (freeWhenEmpty && list.Get() && list.Get()->IsEmpty()) list.Reset();
  return found;
}

bool ListContains(CObjectList& list, CObjectBase* object) {
  for (i32 index = 0; CObjectBase* entry = NextLive(list, index); ++index)
    if (entry == object) return true;
  return false;
}

i32 ListSize(const CObjectList& list) { return list.Get() ? list.Get()->GetSize() : 0; }
