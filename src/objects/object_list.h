// CObjectList: a register of counted object references whose array is made on the first
// insertion; entries of objects that are no longer initialised drop out when a walk meets
// them, so lists shrink lazily.
#pragma once

#include "core/object_ref_array.h"
#include "platform/types.h"

class CObjectList {
 public:
  CObjectList() = default;
  ~CObjectList();
  CObjectList(const CObjectList&) = delete;
  CObjectList& operator=(const CObjectList&) = delete;

  // Appends with a reference; no duplicate check.
  void Add(CObjectBase* object);
  // The live object at index or after it, index moved onto it; null at the end. Dead entries
  // on the way are released and removed.
  CObjectBase* NextLive(i32& index);
  // Removes the first entry holding object; false when it is not listed. With freeWhenEmpty
  // an emptied list gives up its array.
  bool Remove(CObjectBase* object, bool freeWhenEmpty);
  bool Contains(CObjectBase* object);
  // Entries held, dead ones included.
  i32 GetSize() const { return array ? array->GetSize() : 0; }
  CObjectRefArray* GetArray() const { return array; }
  void Free();

 private:
  CObjectRefArray* array = nullptr;  // owned
};
