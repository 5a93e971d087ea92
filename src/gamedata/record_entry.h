// CRecordEntry: one record of the parameter database as a parameter file stores it: its
// name, the research items it requires, and its 32-bit fields.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

inline constexpr u32 kMaxRecordFields = 1u << 16;
inline constexpr u32 kMaxRecordResearch = 1u << 12;

// The values keep the 32-bit layout that record offsets address (value k at offset 4k). A
// string field's text lives in a side table beside them: its value word is 0 for an empty
// string and otherwise 1 + the field index, so tests of the word against 0 keep their sense.
class CRecordEntry : public CSerializable {
 public:
  CRecordEntry() = default;
  CRecordEntry(const CRecordEntry&) = delete;
  CRecordEntry& operator=(const CRecordEntry&) = delete;
  ~CRecordEntry() override;

  u32 GetClassId() const override { return 0; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  void Assign(const CRecordEntry& source);

  const char* GetName() const { return name; }
  i32 GetFieldCount() const { return fieldCount; }
  const u32* GetValues() const { return fieldValues; }
  bool IsStringField(i32 index) const;
  // Value `index`; 0 outside the record.
  u32 GetValue(i32 index) const;
  // Ignored outside the record and for string fields.
  void SetValue(i32 index, u32 value);
  // The text of a string field; null for an empty string, a number field or outside.
  const char* GetString(i32 index) const;
  // The same addressed by byte offset, as record layouts give them.
  u32 GetValueAt(u32 offset) const { return GetValue(i32(offset / 4)); }
  const char* GetStringAt(u32 offset) const { return GetString(i32(offset / 4)); }

  i32 GetResearchCount() const { return researchCount; }
  const char* GetResearchName(i32 index) const;
  i32 GetResearchIndex(i32 index) const;
  void SetResearchIndex(i32 index, i32 research);
  // The names go once resolved; the indices stay.
  void ReleaseResearchNames();

  // Test and tool construction.
  void SetName(const char* text);
  void SetFields(i32 count, const u8* kinds);
  void SetString(i32 index, const char* text);

 private:
  void Release();

  char* name = nullptr;
  i32 researchCount = 0;
  char** researchNames = nullptr;
  i32* researchIndices = nullptr;
  i32 fieldCount = 0;
  u8* fieldKinds = nullptr;
  u32* fieldValues = nullptr;
  char** fieldStrings = nullptr;  // one slot per field; only string fields hold text
};
