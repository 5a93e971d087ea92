// CObjectList: the holder of one of the player's optional object lists, made when the list
// is first needed and deleted with the holder.
#pragma once

#include "core/object_ref_array.h"
#include "platform/types.h"

class CObjectList {
 public:
  CObjectList() = default;
  CObjectList(const CObjectList&) = delete;
  CObjectList& operator=(const CObjectList&) = delete;
  ~CObjectList() { Reset(); }

  // Null while the list does not exist.
  CObjectRefArray* Get() const { return list; }
  CObjectRefArray& GetOrCreate();
  // Deletes the list, releasing its references.
  void Reset();
  // The address of element i of the list, which must exist.
  CObjectRef<>* ElementAt(i32 index) const { return list->ElementAt(index); }

  // u8 1 and the array's form when the list exists, else u8 0.
  bool Save(CStream& stream);
  // After u8 0 the holder is left as it is; otherwise a new list replaces the one held.
  bool Load(CStream& stream);

 private:
  CObjectRefArray* list = nullptr;
};
