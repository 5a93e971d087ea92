// CObjectList: a list of counted game-object references that keeps dead objects until a walk
// meets them. NextLive is the one way lists are walked: it drops the dead entries it passes.
#pragma once

#include "core/object_ref_array.h"
#include "platform/types.h"

// From index (start with -1) to the next live entry of list, dropping the dead ones on the
// way; 1 while index names a live object. A null list answers 0.
u32 NextLive(CObjectRefArray* list, i32& index);

class CObjectList {
 public:
  CObjectList() = default;
  ~CObjectList();
  CObjectList(const CObjectList&) = delete;
  CObjectList& operator=(const CObjectList&) = delete;

  // Makes the array on first use; takes one reference.
  void Add(CObjectBase* object);
  u32 NextLive(i32& index) { return ::NextLive(array, index); }
  CObjectBase* Get(i32 index) const { return (*array)[index].Get(); }
  i32 GetSize() const { return array ? array->GetSize() : 0; }
  void Clear();
  CObjectRefArray* GetArray() const { return array; }

 private:
  CObjectRefArray* array = nullptr;
};
