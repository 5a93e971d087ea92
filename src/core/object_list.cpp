// The lazy clean-up walk of object lists.
#include "core/object_list.h"

u32 NextLive(CObjectRefArray* list, i32& index) {
  if (!list || index >= list->GetSize()) return 0;
  if (++index == list->GetSize()) return 0;
  while (index < list->GetSize()) {
    CObjectBase* object = (*list)[index].Get();
    if (object && object->IsInitialized()) return 1;
    // Out of the array first: the release may destroy an object that edits this list.
    CObjectBase* dead = (*list)[index].Detach();
    list->RemoveAt(index);
    if (dead) dead->Release();
  }
  return 0;
}

CObjectList::~CObjectList() { Clear(); }

void CObjectList::Add(CObjectBase* object) {
  if (!array) array = new CObjectRefArray();
  array->Add(CObjectRef<>(object));
}

void CObjectList::Clear() {
  CObjectRefArray* held = array;
  array = nullptr;
  delete held;
}
