// CRecordCountArray: entries of {value, record id, count}, such as the items of a supply
// delivery (mount code, ammunition or mine record, amount). Its owner saves it through the
// non-virtual forms, which write the record by name through the reader and writer it passes.
#pragma once

#include "core/grow_array.h"
#include "core/heap_block.h"
#include "platform/types.h"

struct CRecordCount {
  i32 value = 0;
  i32 recordId = -1;
  i32 count = 0;
};

using RecordIdReader = void (*)(CStream& stream, i32& id);
using RecordIdWriter = void (*)(CStream& stream, i32 id);

class CRecordCountArray
    : public CSavedByOwner<CGrowArray<CRecordCount, CUnsavedRecordTraits<CRecordCount>>> {
 public:
  // u32 count, u32 grow-by (-1 on loading keeps the present one), then per entry u32 value,
  // the record, u32 count. Loading replaces the contents; a count beyond the bytes left sets
  // stream state 2 and loads nothing.
  bool LoadItems(CStream& stream, RecordIdReader readId);
  void SaveItems(CStream& stream, RecordIdWriter writeId) const;

  void CopyFrom(const CRecordCountArray& other);
};
