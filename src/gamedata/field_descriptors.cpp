// The descriptor lists and the size checks and name resolution over the record groups.
#include "gamedata/field_descriptors.h"

#include "core/file_system.h"
#include "core/grow_array.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_types.h"
#include "gamedata/record_values.h"

namespace {

template <class D>
using CDescriptorList = CGrowArray<D, CUnsavedRecordTraits<D>>;

CDescriptorList<CRecordSizeDescriptor>& SizeList() {
  static CDescriptorList<CRecordSizeDescriptor> list;
  return list;
}

CDescriptorList<CRecordReferenceDescriptor>& ReferenceList() {
  static CDescriptorList<CRecordReferenceDescriptor> list;
  return list;
}

bool IsObjectGroup(const CRecordGroup& group) {
  return group.kind != kGroupKindNamedData && group.kind != kGroupKindSpecialUpdates &&
         group.kind != kGroupKindRaces;
}

// The id field must be a number field and the name field inside the record; otherwise the
// record is left alone and the resolution fails.
bool ResolveOne(CRecordEntry& record, u32 nameOffset, u32 idOffset) {
  i32 nameIndex = i32(nameOffset / 4);
  i32 idIndex = i32(idOffset / 4);
  if (nameIndex >= record.GetFieldCount() || idIndex >= record.GetFieldCount() ||
      record.IsStringField(idIndex))
    return false;
  const char* name = record.GetString(nameIndex);
  if (!name) {
    record.SetValue(idIndex, u32(kNoRecord));
    return true;
  }
  i32 id = GetRecordIdByName(name);
  record.SetValue(idIndex, u32(id));
  return id != kNoRecord;
}

template <class Match>
i32 ResolveWhere(Match matches, u32 nameOffset, u32 idOffset) {
  i32 result = 1;
  for (CRecordGroup& group : GetMutableRecordGroups())
    for (CRecordEntry& record : group.records)
      if (matches(group, record) && !ResolveOne(record, nameOffset, idOffset)) result = 0;
  return result;
}

bool ClassMatches(u32 recordClass, u32 classId) { return (recordClass & classId) == classId; }

}  // namespace

void RegisterRecordSize(bool byKind, u32 match, u32 size) {
  SizeList().Add(CRecordSizeDescriptor{u8(byKind), match, size});
}

void RegisterRecordReference(bool byKind, u32 match, u32 nameOffset, u32 idOffset) {
  ReferenceList().Add(CRecordReferenceDescriptor{u8(byKind), match, nameOffset, idOffset});
}

i32 GetRecordSizeDescriptorCount() { return SizeList().GetSize(); }
const CRecordSizeDescriptor& GetRecordSizeDescriptor(i32 index) { return SizeList()[index]; }
i32 GetRecordReferenceDescriptorCount() { return ReferenceList().GetSize(); }
const CRecordReferenceDescriptor& GetRecordReferenceDescriptor(i32 index) {
  return ReferenceList()[index];
}

namespace {

bool SizeFits(const CRecordEntry& record, u32 recordClass, u32 classId, u32 size) {
  const i32 values = i32(size / 4);
  return recordClass == classId ? record.GetFieldCount() == values : record.GetFieldCount() >= values;
}

// Whether a descriptor reaches a record: by its group's kind, or by class in object groups.
bool DescriptorMatches(bool byKind, u32 match, const CRecordGroup& group, u32 recordClass) {
  return byKind ? group.kind == match : IsObjectGroup(group) && ClassMatches(recordClass, match);
}

// Sizes by kind do not check the named data and special updates groups.
bool SizeDescriptorMatches(const CRecordSizeDescriptor& size, const CRecordGroup& group, u32 recordClass) {
  if (size.byKind && (size.match == kGroupKindNamedData || size.match == kGroupKindSpecialUpdates))
    return false;
  return DescriptorMatches(size.byKind, size.match, group, recordClass);
}

bool SizeHolds(const CRecordSizeDescriptor& size, const CRecordEntry& record, u32 recordClass) {
  return size.byKind ? record.GetFieldCount() == i32(size.size / 4)
                     : SizeFits(record, recordClass, size.match, size.size);
}

}  // namespace

i32 CheckRecordSizesByClass(u32 classId, u32 size) {
  i32 result = 1;
  for (const CRecordGroup& group : GetRecordGroups())
    for (const CRecordEntry& record : group.records) {
      const u32 recordClass = record.GetValue(kValueClassId);
      if (DescriptorMatches(false, classId, group, recordClass) && !SizeFits(record, recordClass, classId, size))
        result = 0;
    }
  return result;
}

i32 ResolveRecordReferencesByClass(u32 classId, u32 nameOffset, u32 idOffset) {
  return ResolveWhere(
      [classId](const CRecordGroup& group, const CRecordEntry& record) {
        return DescriptorMatches(false, classId, group, record.GetValue(kValueClassId));
      },
      nameOffset, idOffset);
}

i32 ResolveRecordReferencesByKind(u32 kind, u32 nameOffset, u32 idOffset) {
  return ResolveWhere([kind](const CRecordGroup& group,
                             const CRecordEntry&) { return group.kind == kind; },
                      nameOffset, idOffset);
}

// One pass over the records with every descriptor in list order on each: a resolution only
// reads names and writes its own record's id field (the class read again, should one write
// it), so this ends as descriptor by descriptor would, while each record is fetched once
// however many descriptors there are.
i32 ApplyRecordDescriptors() {
  i32 result = 1;
  const CDescriptorList<CRecordSizeDescriptor>& sizes = SizeList();
  const CDescriptorList<CRecordReferenceDescriptor>& references = ReferenceList();
  for (CRecordGroup& group : GetMutableRecordGroups())
    for (CRecordEntry& record : group.records) {
      const u32 recordClass = record.GetValue(kValueClassId);
      for (const CRecordSizeDescriptor& size : sizes)
        if (SizeDescriptorMatches(size, group, recordClass) && !SizeHolds(size, record, recordClass)) result = 0;
      for (const CRecordReferenceDescriptor& reference : references)
        if (DescriptorMatches(reference.byKind, reference.match, group, record.GetValue(kValueClassId)) &&
            !ResolveOne(record, reference.nameOffset, reference.idOffset))
          result = 0;
    }
  return result;
}
