// The lazy clean-up walk of object lists.
#include "core/object_list.h"

u32 NextLive(CObjectList list, i32& index) {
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

void AddToObjectList(CObjectList& list, CObjectBase* object) {
  if (!list) list = new CObjectRefArray();
  list->Add(CObjectRef<>(object));
}

void DeleteObjectList(CObjectList& list) {
  CObjectList held = list;
  list = nullptr;
  delete held;
}
