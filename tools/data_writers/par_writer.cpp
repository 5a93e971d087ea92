// The ".par" writer.
#include "data_writers/par_writer.h"

namespace data_writers {

namespace {

// Serialises a ParFile front to back into one little-endian byte vector: a header, the record
// groups, then the research list. WriteParFile hands records to PutRecord and research items to
// PutResearch, and both write strings through PutText as a length and the characters. Counts come
// from the vectors' sizes, so they match what follows. ObjectRecord, DataRecord and SetNameField
// only prepare records in memory.
void PutU32(std::vector<u8>& out, u32 value) {
  for (int i = 0; i < 4; ++i) out.push_back(u8(value >> (8 * i)));
}

void PutText(std::vector<u8>& out, const std::string& text) {
  PutU32(out, u32(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

void PutRecord(std::vector<u8>& out, const ParRecord& record) {
  PutText(out, record.name);
  PutU32(out, u32(record.research.size()));
  for (const std::string& name : record.research) PutText(out, name);
  PutU32(out, u32(record.fields.size()));
  // The kind bytes of a record all precede its first value. Num(7), Str("ab") give 0, 1, then the
  // number 7, then length 2 and "ab". A number field writes 0 here whatever its kind member holds.
  for (const ParField& field : record.fields) out.push_back(field.isString ? field.kind : 0);
  for (const ParField& field : record.fields) {
    if (field.isString)
      PutText(out, field.text);
    else
      PutU32(out, field.number);
  }
}

void PutResearch(std::vector<u8>& out, const ParResearch& item) {
  PutU32(out, item.race);
  for (u32 value : item.values) PutU32(out, value);
  PutText(out, item.name);
  PutText(out, item.video);
  PutU32(out, item.aux1);
  PutText(out, item.auxText);
  PutU32(out, item.aux2);
  PutU32(out, u32(item.prerequisites.size()));
  for (const std::string& name : item.prerequisites) PutText(out, name);
}

}  // namespace

std::vector<u8> WriteParFile(const ParFile& file) {
  std::vector<u8> out;
  PutU32(out, file.magic);
  PutU32(out, file.version);
  PutU32(out, u32(file.groups.size()));
  PutU32(out, file.groupGrowBy);
  for (const ParGroup& group : file.groups) {
    PutU32(out, group.race);
    PutU32(out, group.kind);
    PutU32(out, u32(group.records.size()));
    for (const ParRecord& record : group.records) PutRecord(out, record);
  }
  PutU32(out, u32(file.research.size()));
  PutU32(out, file.researchGrowBy);
  for (const ParResearch& item : file.research) PutResearch(out, item);
  return out;
}

ParRecord ObjectRecord(const std::string& name, u32 classId, u32 values) {
  ParRecord record = DataRecord(name, values);
  // A record of no fields has no room for the class id, which is then dropped.
  if (!record.fields.empty()) record.fields[0] = Num(classId);
  return record;
}

ParRecord DataRecord(const std::string& name, u32 values) {
  ParRecord record;
  record.name = name;
  record.fields.assign(values, Num(0));
  return record;
}

void SetNameField(ParRecord& record, u32 offset, const std::string& text) {
  // Offsets count bytes, four to a field: 8 sets fields[2]. One past the last field changes
  // nothing.
  if (offset / 4 < record.fields.size()) record.fields[offset / 4] = Str(text);
}

}  // namespace data_writers
