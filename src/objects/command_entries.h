// The commands a unit offers the command panel: one entry per command id with its texts and
// option flags, gathered in a list that refreshes an entry of the same id.
#pragma once

#include "core/grow_array.h"
#include "core/strings.h"
#include "platform/types.h"

struct CCommandEntry {
  i32 command = 0;
  bool hasOptions = false;  // the function's option list has a second choice
  u32 optionFlags = 0;      // bits 4, 2 and 1 of the script's option flags
  CWideString name;
  CWideString title;
  i32 value = 0;
  CWideString description;
  CWideString extraText;
  i32 extraValue = -1;
  i32 secondExtraValue = -1;
};

class CCommandEntryList {
 public:
  virtual ~CCommandEntryList() = default;
  // Appends the entry, or replaces the one with its command id.
  virtual void Update(const CCommandEntry& entry);

  i32 GetSize() const { return entries.GetSize(); }
  const CCommandEntry& operator[](i32 i) const { return entries[i]; }

 private:
  CGrowArray<CCommandEntry, CUnsavedRecordTraits<CCommandEntry>> entries;
};
