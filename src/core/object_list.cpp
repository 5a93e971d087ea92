// The lazy clean-up walk of object lists.
#include "core/object_list.h"

#include <utility>
#include <vector>

namespace {

template <class Entry>
bool IsLive(const Entry& entry) {
  return entry && entry->IsInitialized();
}

// Drops every dead entry from index on in one pass, the live ones keeping their order, and
// only then releases the dropped ones in list order: a release may destroy an object that
// edits this list, which by then is whole again. One pass, so that a quarter dead costs no
// more than a few moves per live entry.
template <class List>
void DropDeadFrom(List& list, i32 index) {
  // A few dead entries at a time are the rule: those are held without an allocation.
  constexpr i32 kHeldOnStack = 32;
  CObjectBase* held[kHeldOnStack];
  i32 heldCount = 0;
  std::vector<CObjectBase*> more;
  i32 kept = index;
  for (i32 read = index; read < list.GetSize(); ++read) {
    if (IsLive(list[read])) {
      if (kept != read) list[kept] = std::move(list[read]);
      ++kept;
    } else if (heldCount < kHeldOnStack) {
      held[heldCount++] = list[read].Detach();
    } else {
      more.push_back(list[read].Detach());
    }
  }
  list.SetSize(kept);
  for (i32 i = 0; i < heldCount; ++i)
    if (held[i]) held[i]->Release();
  for (CObjectBase* object : more)
    if (object) object->Release();
}

template <class List>
u32 NextLiveDroppingDeadIn(List* list, i32& index) {
  if (!list || index >= list->GetSize()) return 0;
  if (++index == list->GetSize()) return 0;
  if (IsLive((*list)[index])) return 1;
  DropDeadFrom(*list, index);
  return index < list->GetSize() ? 1 : 0;
}

}  // namespace

u32 NextLiveDroppingDead(CObjectRefArray* list, i32& index) {
  return NextLiveDroppingDeadIn(list, index);
}

u32 NextLiveDroppingDead(CClassedObjectArray* list, i32& index) {
  return NextLiveDroppingDeadIn(list, index);
}

void AddToObjectList(CObjectList& list, CObjectBase* object) {
  if (!list) list = new CObjectRefArray();
  list->Add(CObjectRef<>(object));
}

void AddToObjectList(CClassedObjectArray*& list, CObjectBase* object) {
  if (!list) list = new CClassedObjectArray();
  list->Add(CClassedObjectRef(object));
}

void DeleteObjectList(CObjectList& list) {
  CObjectList held = list;
  list = nullptr;
  delete held;
}
