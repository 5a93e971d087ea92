// A parameter-file source over in-memory ".par" images keyed by GUID, installed for the
// lifetime of a test, with the database emptied before and after.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "gamedata/parameter_database.h"
#include "support/par_records.h"
#include "support/stream_buffers.h"

namespace testing_support {

// Lets tests load parameter files from memory instead of a real source. The fixture installs its
// source over an emptied database, tests store images under small numbers, and Load turns those
// numbers into GUIDs that the source looks up again. The number travels in the first GUID word and
// a fixed mark in the last.
inline CInt4 TestGuid(u32 n) {
  CInt4 guid;
  guid.values[0] = n;
  guid.values[3] = 0xC0FFEE;
  return guid;
}

class MemoryParameterSource : public CParameterFileSource {
 public:
  i32 ReadFileByGuid(const CInt4& guid) override {
    auto file = files.find(guid.values[0]);
    if (guid.values[3] != 0xC0FFEE || file == files.end()) return 0;
    ++reads;
    OwnedBuffer buffer(file->second);
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    return ReadParameterFile(stream);
  }
  CInt4 GetGuidOfName(const char* name) override {
    auto found = names.find(name);
    return found == names.end() ? CInt4() : TestGuid(found->second);
  }

  std::map<u32, std::vector<u8>> files;
  std::map<std::string, u32> names;
  i32 reads = 0;
};

class ParameterTest : public ::testing::Test {
 protected:
  ParameterTest() {
    ClearParameterDatabase();
    SetParameterFileSource(&source);
  }
  ~ParameterTest() override {
    // The source is a member and dies after this body, so the database must drop its pointer
    // first.
    SetParameterFileSource(nullptr);
    ClearParameterDatabase();
  }

  void AddFile(u32 n, const ParFile& file) { source.files[n] = WriteParFile(file); }
  void AddBytes(u32 n, std::vector<u8> bytes) { source.files[n] = std::move(bytes); }
  i32 Load(std::initializer_list<u32> files) {
    CInt4Array guids;
    for (u32 n : files) guids.Add(TestGuid(n));
    return LoadParameterSet(guids);
  }
  // Packs the group above the low 16 bits: Id(2, 1) is 0x20001.
  static i32 Id(i32 group, i32 index) { return (group << 16) | index; }
  static u32 Value(const char* record, u32 offset) {
    const CRecordEntry* entry = GetRecordEntry(GetRecordIdByName(record));
    // A missing record gives 0xDEADBEEF, so it cannot pass for a field that reads 0.
    return entry ? entry->GetValueAt(offset) : 0xDEADBEEF;
  }

  MemoryParameterSource source;
};

}  // namespace testing_support
