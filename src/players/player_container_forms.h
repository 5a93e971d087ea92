// The player's member containers in the least form its stream needs: the optional object
// lists, the strikes and the type count limits with their records, and a placeholder for each
// record array whose records are not built yet (it holds none, and a saved one that holds
// records fails the load instead of being misread).
#pragma once

#include "core/base_objects.h"
#include "core/object_ref_array.h"
#include "core/sorted_array.h"
#include "platform/types.h"

// A growable array whose records cannot be read yet: saved as count 0 and its grow-by.
class CPendingRecordArray : public CSerializable {
 public:
  bool Load(CStream& stream) override;  // a count above 0 sets stream state 2
  bool Save(CStream& stream) override;
  i32 GetSize() const { return 0; }

  i32 growBy = 0;
};

// The optional object lists: null until first needed; null and empty mean the same.
using CObjectList = CObjectRefArray*;
// u8 present flag, then the array.
void SaveObjectList(CStream& stream, const CObjectList& list);
// An absent list leaves the pointer as it is.
void LoadObjectList(CStream& stream, CObjectList& list);
void DeleteObjectList(CObjectList& list);
// Appends a counted reference, creating the list first.
void AddToObjectList(CObjectList& list, CObjectBase* object);

struct CActiveStrike {
  i32 countdown = 0;
  u8 byteParameter = 0;
  CMapPos target;
  i32 strikeRecord = -1;
  u32 parameter = 0;

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
};
using CActiveStrikeArray = CGrowArray<CActiveStrike, CPlainTraits<CActiveStrike, 15>>;

struct CTypeCountLimit {
  u32 typeKey = 0;  // a record id with its index half cleared
  i32 limit = 0;
  i32 count = 0;

  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
};
inline bool TypeKeyBefore(const CTypeCountLimit& a, const CTypeCountLimit& b) {
  return a.typeKey < b.typeKey;
}
class CTypeCountLimitArray : public CSortedArray<CTypeCountLimit, CPlainTraits<CTypeCountLimit, 12>> {
 public:
  CTypeCountLimitArray() : CSortedArray(&TypeKeyBefore) {}
  // Index of the entry of key, -1 when there is none.
  i32 FindKey(u32 key) const { return Find(CTypeCountLimit{key, 0, 0}); }
  // Keys of records no longer loaded read back as -1, so a loaded array is put in order again
  // (stably: equal keys keep their saved order).
  bool Load(CStream& stream) override;
};

// The building-type count map, saved in place as u32 node count and its nodes; it holds no
// nodes yet, and a saved one with nodes fails the load.
struct CBuildingTypeCountForm {
  void Save(CStream& stream) const;
  void Load(CStream& stream);
  u32 nodeCount = 0;
};
