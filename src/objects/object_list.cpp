// The object registers' lists.
#include "objects/object_list.h"

// Holds counted references in an array made on demand; both searches walk through NextLive, so
// even Contains drops dead entries.
CObjectList::~CObjectList() { Free(); }

void CObjectList::Free() {
  delete array;
  array = nullptr;
}

void CObjectList::Add(CObjectBase* object) {
  if (!array) array = new CObjectRefArray;
  array->Add(CObjectRef<>(object));
}

CObjectBase* CObjectList::NextLive(i32& index) {
  if (!array) return nullptr;
  if (index < 0) index = 0;
  while (index < array->GetSize()) {
    CObjectBase* object = (*array)[index].Get();
    if (object && object->IsInitialized()) return object;
    // Index stays, as the next entry moves into the gap: with entry 2 dead, old entry 3 becomes 2.
    array->RemoveAt(index);
  }
  return nullptr;
}

bool CObjectList::Remove(CObjectBase* object, bool freeWhenEmpty) {
  bool found = false;
  for (i32 index = 0; CObjectBase* entry = NextLive(index); ++index) {
    if (entry == object) {
      array->RemoveAt(index);
      found = true;
      break;
    }
  }
  // Dead entries dropped by the walk can empty the list even when object was not found.
  if (freeWhenEmpty && array && array->IsEmpty()) Free();
  return found;
}

bool CObjectList::Contains(CObjectBase* object) {
  for (i32 index = 0; CObjectBase* entry = NextLive(index); ++index)
    if (entry == object) return true;
  return false;
}
