// The record entry's stream form, deep copy and release.
#include "gamedata/record_entry.h"

#include <cstring>

#include "core/stream.h"
#include "gamedata/parameter_strings.h"

// Holds one record as a name, a research list and a set of typed fields, each kept in parallel
// arrays that the entry owns. A field's kind picks its form: kind 0 is a plain number, any other
// kind a string whose value slot only tells whether text is present. Load and Assign both release
// the old contents first and then size the fields through SetFields before filling them. The
// indexed getters and setters check their range, so a bad index reads as a neutral value or
// changes nothing.
CRecordEntry::~CRecordEntry() { Release(); }

void CRecordEntry::Release() {
  FreeParameterString(name);
  // Must run before researchCount is zeroed, because its loop uses that count to free the names.
  ReleaseResearchNames();
  delete[] researchIndices;
  researchIndices = nullptr;
  researchCount = 0;
  if (fieldStrings)
    for (i32 i = 0; i < fieldCount; ++i) FreeParameterString(fieldStrings[i]);
  delete[] fieldStrings;
  delete[] fieldKinds;
  delete[] fieldValues;
  fieldStrings = nullptr;
  fieldKinds = nullptr;
  fieldValues = nullptr;
  fieldCount = 0;
}

// Drops only the names. The count and the research indices stay, so GetResearchIndex still answers
// afterwards while GetResearchName gives null.
void CRecordEntry::ReleaseResearchNames() {
  if (researchNames)
    for (i32 i = 0; i < researchCount; ++i) FreeParameterString(researchNames[i]);
  delete[] researchNames;
  researchNames = nullptr;
}

bool CRecordEntry::IsStringField(i32 index) const {
  return index >= 0 && index < fieldCount && fieldKinds[index] != 0;
}

// For a string field this is the presence mark, index + 1 or 0, not the text.
u32 CRecordEntry::GetValue(i32 index) const {
  return index >= 0 && index < fieldCount ? fieldValues[index] : 0;
}

// String fields are refused, since their value is derived from the text and must change only
// together with it.
void CRecordEntry::SetValue(i32 index, u32 value) {
  if (index >= 0 && index < fieldCount && fieldKinds[index] == 0) fieldValues[index] = value;
}

const char* CRecordEntry::GetString(i32 index) const {
  return IsStringField(index) ? fieldStrings[index] : nullptr;
}

const char* CRecordEntry::GetResearchName(i32 index) const {
  return researchNames && index >= 0 && index < researchCount ? researchNames[index] : nullptr;
}

i32 CRecordEntry::GetResearchIndex(i32 index) const {
  return researchIndices && index >= 0 && index < researchCount ? researchIndices[index] : -1;
}

void CRecordEntry::SetResearchIndex(i32 index, i32 research) {
  if (researchIndices && index >= 0 && index < researchCount) researchIndices[index] = research;
}

void CRecordEntry::SetName(const char* text) {
  FreeParameterString(name);
  name = text && *text ? CopyParameterString(text) : nullptr;
}

// Discards all old fields and starts every value at 0 and every string at null. With null kinds
// every field begins as a number; Load relies on this and reads the kinds in afterwards.
void CRecordEntry::SetFields(i32 count, const u8* kinds) {
  if (fieldStrings)
    for (i32 i = 0; i < fieldCount; ++i) FreeParameterString(fieldStrings[i]);
  delete[] fieldStrings;
  delete[] fieldKinds;
  delete[] fieldValues;
  fieldCount = count > 0 ? count : 0;
  fieldKinds = fieldCount ? new u8[fieldCount]() : nullptr;
  fieldValues = fieldCount ? new u32[fieldCount]() : nullptr;
  fieldStrings = fieldCount ? new char*[fieldCount]() : nullptr;
  if (kinds)
    for (i32 i = 0; i < fieldCount; ++i) fieldKinds[i] = kinds[i];
}

void CRecordEntry::SetString(i32 index, const char* text) {
  if (!IsStringField(index)) return;
  FreeParameterString(fieldStrings[index]);
  fieldStrings[index] = text && *text ? CopyParameterString(text) : nullptr;
  // Setting text on field 3 stores 4, and null or empty text stores 0; the + 1 keeps field 0 with
  // text distinct from no text.
  fieldValues[index] = fieldStrings[index] ? u32(index) + 1 : 0;
}

bool CRecordEntry::Load(CStream& stream) {
  Release();
  name = ReadParameterString(stream);
  researchCount = ReadParameterListCount(stream, 4, kMaxRecordResearch);
  if (researchCount > 0) {
    researchNames = new char*[researchCount]();
    researchIndices = new i32[researchCount];
    for (i32 i = 0; i < researchCount; ++i) {
      researchNames[i] = ReadParameterString(stream);
      // The stream carries names only, so each index starts at -1 until SetResearchIndex fills it.
      researchIndices[i] = -1;
    }
  }
  u32 count = 0;
  stream.ReadU32(count);
  // Each field takes its kind byte and at least four value bytes.
  SetFields(i32(CheckParameterCount(stream, count, 5, kMaxRecordFields)), nullptr);
  // All kind bytes come before the first value, and each kind decides how its value is read below,
  // so the two loops cannot be merged.
  for (i32 i = 0; i < fieldCount; ++i) stream.ReadU8(fieldKinds[i]);
  for (i32 i = 0; i < fieldCount; ++i) {
    if (fieldKinds[i] == 0) {
      stream.ReadU32(fieldValues[i]);
      continue;
    }
    fieldStrings[i] = ReadParameterString(stream);
    fieldValues[i] = fieldStrings[i] ? u32(i) + 1 : 0;
  }
  return true;
}

// Writes the layout Load reads, in the same order. Research indices and the presence marks of
// string fields are left out, as Load sets both anew.
bool CRecordEntry::Save(CStream& stream) {
  WriteParameterString(stream, name);
  stream.WriteU32(u32(researchCount));
  // Going through GetResearchName writes a null name for each entry once the names were released,
  // so the number of strings still matches the count.
  for (i32 i = 0; i < researchCount; ++i) WriteParameterString(stream, GetResearchName(i));
  stream.WriteU32(u32(fieldCount));
  for (i32 i = 0; i < fieldCount; ++i) stream.WriteU8(fieldKinds[i]);
  for (i32 i = 0; i < fieldCount; ++i) {
    if (fieldKinds[i] == 0)
      stream.WriteU32(fieldValues[i]);
    else
      WriteParameterString(stream, fieldStrings[i]);
  }
  return true;
}

void CRecordEntry::Assign(const CRecordEntry& source) {
  // Without this test, Release would free the very contents about to be copied.
  if (&source == this) return;
  Release();
  name = CopyParameterString(source.name);
  researchCount = source.researchCount;
  if (researchCount > 0) {
    // Names and indices are tested separately because the source may have dropped its names and
    // kept its indices.
    if (source.researchNames) {
      researchNames = new char*[researchCount]();
      for (i32 i = 0; i < researchCount; ++i)
        researchNames[i] = CopyParameterString(source.researchNames[i]);
    }
    if (source.researchIndices) {
      researchIndices = new i32[researchCount];
      std::memcpy(researchIndices, source.researchIndices, sizeof(i32) * researchCount);
    }
  }
  SetFields(source.fieldCount, source.fieldKinds);
  for (i32 i = 0; i < fieldCount; ++i) {
    fieldValues[i] = source.fieldValues[i];
    // Strings are duplicated rather than shared, since each entry frees its own in Release.
    if (fieldKinds[i] != 0) fieldStrings[i] = CopyParameterString(source.fieldStrings[i]);
  }
}
