// Object lists: arrays of counted game-object references, null until they first hold
// something. Dead objects stay until a walk meets them: NextLive is the one way lists are
// walked, and it drops the dead entries it passes.
//
// Two kinds: the plain list (CObjectList) and the classed list (CClassedObjectArray), whose
// entries also keep the class id the object answered when it was added. A class id never
// changes, so it stays exact, and a walk can pass over objects of other classes without
// reading them. Both have the same stream form: one object reference per entry.
#pragma once

#include <utility>

#include "core/object_ref_array.h"
#include "platform/types.h"

using CObjectList = CObjectRefArray*;

// An entry of a classed list.
struct CClassedObjectRef {
  CClassedObjectRef() = default;
  explicit CClassedObjectRef(CObjectBase* object)
      : ref(object), classId(object ? object->GetClassId() : 0) {}

  CObjectBase* Get() const { return ref.Get(); }
  CObjectBase* operator->() const { return ref.Get(); }
  explicit operator bool() const { return bool(ref); }
  // Hands the reference over without releasing it; the entry is left empty.
  CObjectBase* Detach() {
    classId = 0;
    return ref.Detach();
  }

  CObjectRef<> ref;
  u32 classId = 0;
};

struct CClassedObjectRefTraits {
  static constexpr u32 kMinStreamBytes = CObjectRefTraits::kMinStreamBytes;
  static void Construct(CClassedObjectRef* element) { new (element) CClassedObjectRef(); }
  static void Destroy(CClassedObjectRef* element) { std::destroy_at(element); }
  // The object is constructed by the time the reference is read, so its class is known.
  static void Load(CStream& stream, CClassedObjectRef& element) {
    CObjectRefTraits::Load(stream, element.ref);
    element.classId = element.ref ? element.ref->GetClassId() : 0;
  }
  static void Save(CStream& stream, const CClassedObjectRef& element) {
    CObjectRefTraits::Save(stream, element.ref);
  }
};

using CClassedObjectArray = CGrowArray<CClassedObjectRef, CClassedObjectRefTraits>;

// From index (start with -1) to the next live entry, dropping dead ones on the way; 1 while
// index names a live object. A list without array answers 0 and leaves index alone.
u32 NextLiveDroppingDead(CObjectRefArray* list, i32& index);
u32 NextLiveDroppingDead(CClassedObjectArray* list, i32& index);
template <class List>
inline u32 NextLiveIn(List* list, i32& index) {
  // Most entries are live and most walks end without a dead entry: those need no call.
  if (list) {
    const i32 size = list->GetSize();
    if (index + 1 >= size) {
      if (index < size) index = size;
      return 0;
    }
    const auto& next = (*list)[index + 1];
    if (next && next->IsInitialized()) {
      ++index;
      return 1;
    }
  }
  return NextLiveDroppingDead(list, index);
}
inline u32 NextLive(CObjectRefArray* list, i32& index) { return NextLiveIn(list, index); }
inline u32 NextLive(CClassedObjectArray* list, i32& index) { return NextLiveIn(list, index); }

// Makes the array on first use and appends with one reference.
void AddToObjectList(CObjectList& list, CObjectBase* object);
void AddToObjectList(CClassedObjectArray*& list, CObjectBase* object);
// Releases every entry and the array.
void DeleteObjectList(CObjectList& list);
