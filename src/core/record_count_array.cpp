// The record-count array's stream form and copy.
#include "core/record_count_array.h"

#include "core/stream.h"

namespace {

// A saved entry takes its two words and at least the record name's length.
constexpr u32 kMinRecordCountBytes = 12;

}  // namespace

bool CRecordCountArray::LoadItems(CStream& stream, RecordIdReader readId) {
  u32 count = 0;
  u32 savedGrowBy = 0;
  const bool good = ReadArrayHeader(stream, kMinRecordCountBytes, count, savedGrowBy);
  // The old entries go before the header's result is tested, so a refused load leaves the array
  // empty rather than unchanged.
  SetSize(0, -1, true);
  if (!good) return false;
  if (savedGrowBy != 0xFFFFFFFFu) growBy = i32(savedGrowBy);
  for (u32 i = 0; i < count; ++i) {
    CRecordCount entry;
    u32 value = 0;
    u32 amount = 0;
    stream.ReadU32(value);
    readId(stream, entry.recordId);
    stream.ReadU32(amount);
    // Tested before Add, so an entry cut short by the end of the stream is never added; the
    // complete entries before it stay in the array.
    if (!stream.IsGood()) {
      stream.SetState(kStreamFailed);
      return false;
    }
    entry.value = i32(value);
    entry.count = i32(amount);
    Add(entry);
  }
  return true;
}

// The order value, record, count must match LoadItems, which reads them back blindly.
void CRecordCountArray::SaveItems(CStream& stream, RecordIdWriter writeId) const {
  WriteArrayHeader(stream, u32(size), u32(growBy));
  for (const CRecordCount& entry : *this) {
    stream.WriteU32(u32(entry.value));
    writeId(stream, entry.recordId);
    stream.WriteU32(u32(entry.count));
  }
}

void CRecordCountArray::CopyFrom(const CRecordCountArray& other) {
  // Emptying comes first, so other must be a different array.
  SetSize(0, other.growBy, true);
  for (const CRecordCount& entry : other) Add(entry);
}
