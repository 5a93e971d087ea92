// Reading and writing record and research references by name.
#include "gamedata/parameter_streams.h"

#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/parameter_database.h"
#include "gamedata/parameter_strings.h"

namespace {

// The name that stands for an id: record 0 of its group for an index past the group's end.
const char* RecordNameOf(i32 id) {
  if (id < 0) return nullptr;
  const CRecordGroupTable& groups = GetRecordGroups();
  i32 group = id >> 16;
  if (group >= groups.GetSize()) return nullptr;
  const CRecordEntryArray& records = groups[group].records;
  if (records.IsEmpty()) return nullptr;
  i32 index = id & 0xFFFF;
  // With 4 records in group 2, id 0x20009 is written under the name of record 0x20000.
  return records[index < records.GetSize() ? index : 0].GetName();
}

// Each reference takes at least its u32 length.
u32 ReadReferenceCount(CStream& stream) {
  u32 count = 0;
  stream.ReadU32(count);
  // With 100 bytes left, a count above 25 fails the stream and reads as 0.
  return CheckParameterCount(stream, count, 4, kMaxArrayLoadCount);
}

template <class Lookup>
void ReadNamedArray(CStream& stream, CGrowArray<i32>& out, Lookup lookup) {
  u32 count = ReadReferenceCount(stream);
  if (count == 0) {
    out.RemoveAll();
    return;
  }
  // Sizing up front is bounded, since the count was checked against the bytes left.
  out.SetSize(i32(count));
  for (u32 i = 0; i < count; ++i) {
    char* name = ReadParameterString(stream);
    // The loop runs on after a failure: the remaining reads give null, so the array keeps its full
    // count with -1 in the unread places.
    out[i32(i)] = name && stream.IsGood() ? lookup(name) : -1;
    FreeParameterString(name);
  }
}

}  // namespace

// The name is looked up in the set loaded now, so that set must be in place before reading. The id
// may differ from the one written if the tables have changed.
void ReadRecordId(CStream& stream, i32& id) {
  char* name = ReadParameterString(stream);
  id = name && stream.IsGood() ? GetRecordIdByName(name) : kNoRecord;
  FreeParameterString(name);
}

void WriteRecordId(CStream& stream, i32 id) { WriteParameterString(stream, RecordNameOf(id)); }

void ReadRecordIdArray(CStream& stream, CGrowArray<i32>& ids) {
  ReadNamedArray(stream, ids, GetRecordIdByName);
}

void WriteRecordIdArray(CStream& stream, const CGrowArray<i32>& ids) {
  // Each id is followed by exactly one string, empty for one without a name, so the count always
  // matches.
  stream.WriteU32(u32(ids.GetSize()));
  for (i32 id : ids) WriteRecordId(stream, id);
}

void ReadResearchIndexArray(CStream& stream, CGrowArray<i32>& indices) {
  ReadNamedArray(stream, indices, GetResearchIndexByName);
}

void WriteResearchIndexArray(CStream& stream, const CGrowArray<i32>& indices) {
  stream.WriteU32(u32(indices.GetSize()));
  for (i32 index : indices) {
    const CResearchItem* item = GetResearchItem(index);
    // An index outside the table is written as an empty name and comes back as -1; there is no
    // fallback to item 0 as with records.
    WriteParameterString(stream, item ? item->name : nullptr);
  }
}

// Both directions use the plain functions above, so a form field has the same bytes as a direct
// write.
void TransferRecordId(CTransfer& t, i32& id) {
  if (t.IsReading())
    ReadRecordId(t.Stream(), id);
  else
    WriteRecordId(t.Stream(), id);
}

void TransferRecordIdArray(CTransfer& t, CGrowArray<i32>& ids) {
  if (t.IsReading())
    ReadRecordIdArray(t.Stream(), ids);
  else
    WriteRecordIdArray(t.Stream(), ids);
}

void TransferResearchIndexArray(CTransfer& t, CGrowArray<i32>& indices) {
  if (t.IsReading())
    ReadResearchIndexArray(t.Stream(), indices);
  else
    WriteResearchIndexArray(t.Stream(), indices);
}
