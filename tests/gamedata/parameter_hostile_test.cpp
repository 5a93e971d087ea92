// Hostile parameter files: huge counts and lengths, truncation at every byte, records too
// short for their descriptors and fields of the wrong kind.
#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "gamedata/field_descriptors.h"
#include "gamedata/parameter_database.h"
#include "parameter_fixture.h"
#include "data_writers/le_bytes.h"

namespace {

using namespace testing_support;

class ParameterHostileTest : public ParameterTest {};

// A file with one group holding one record "R" of one string field, and one research item.
std::vector<u8> SmallFile() {
  ParFile file;
  ParRecord record;
  record.name = "R";
  record.research = {"X"};
  record.fields = {Str("Text")};
  file.groups.push_back(ParGroup{0, 8, {record}});
  ParResearch item;
  item.name = "X";
  item.prerequisites = {"X"};
  file.research = {item};
  return WriteParFile(file);
}

void PatchU32(std::vector<u8>& bytes, size_t at, u32 value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = u8(value >> (8 * i));
}

TEST_F(ParameterHostileTest, HugeCountsAndLengthsAreRefusedWithoutAllocating) {
  // Offsets into SmallFile's bytes.
  struct Case {
    const char* what;
    size_t at;
  } cases[] = {
      {"group count", 8},          {"group grow-by", 12},       {"record count", 24},
      {"record name length", 28},  {"research name count", 33}, {"research name length", 37},
      {"field count", 42},         {"string length", 47},       {"research count", 55},
      {"research grow-by", 59},    {"item name length", 83},    {"prerequisite count", 104},
      {"prerequisite length", 108},
  };
  for (const Case& c : cases) {
    std::vector<u8> bytes = SmallFile();
    ASSERT_LT(c.at + 4, bytes.size()) << c.what;
    PatchU32(bytes, c.at, 0xFFFFFFFF);
    AddBytes(1, bytes);
    EXPECT_EQ(Load({1}), 1) << c.what;  // what was read before stays, the file counts
    ClearParameterDatabase();
  }
}

TEST_F(ParameterHostileTest, TheOffsetsOfTheCasesAboveAreThoseOfTheFields) {
  std::vector<u8> bytes = SmallFile();
  auto u32At = [&](size_t at) {
    return u32(bytes[at]) | u32(bytes[at + 1]) << 8 | u32(bytes[at + 2]) << 16 |
           u32(bytes[at + 3]) << 24;
  };
  EXPECT_EQ(u32At(8), 1u);    // groups
  EXPECT_EQ(u32At(24), 1u);   // records
  EXPECT_EQ(u32At(28), 1u);   // "R"
  EXPECT_EQ(u32At(33), 1u);   // research names
  EXPECT_EQ(u32At(42), 1u);   // fields
  EXPECT_EQ(u32At(47), 4u);   // "Text"
  EXPECT_EQ(u32At(55), 1u);   // research items
  EXPECT_EQ(u32At(83), 1u);   // "X"
  EXPECT_EQ(u32At(104), 1u);  // prerequisites
  EXPECT_EQ(u32At(108), 1u);  // "X"
  EXPECT_EQ(bytes.size(), 113u);
}

TEST_F(ParameterHostileTest, EveryTruncationLoadsWhatWasCompleteAndStaysInBounds) {
  std::vector<u8> full = WriteParFile(VltFixture());
  for (size_t length = 0; length < full.size(); ++length) {
    AddBytes(1, std::vector<u8>(full.begin(), full.begin() + length));
    i32 result = Load({1});
    EXPECT_EQ(result, length >= 8 ? 1 : 0) << length;
    for (const CRecordGroup& group : GetRecordGroups())
      for (const CRecordEntry& record : group.records)
        for (i32 i = 0; i < record.GetFieldCount(); ++i) (void)record.GetString(i);
    ClearParameterDatabase();
  }
}

TEST_F(ParameterHostileTest, AHugeFieldCountIsRefusedBeforeTheKindBytes) {
  std::vector<u8> bytes = U32Bytes({kParameterMagic, 0x0300, 1, 0, 0, 8, 1, 1, 'A', 0, 0x7FFFFFFF});
  AddBytes(1, bytes);
  EXPECT_EQ(Load({1}), 1);
  ASSERT_EQ(GetRecordGroups().GetSize(), 1);
  ASSERT_EQ(GetRecordGroups()[0].records.GetSize(), 1);
  EXPECT_EQ(GetRecordGroups()[0].records[0].GetFieldCount(), 0);
}

TEST_F(ParameterHostileTest, ShortRecordsAndWrongFieldKindsGiveDefaults) {
  ParFile file;
  ParRecord shortUnit = ObjectRecord("Short", 0x500101, 10);  // CGeneric's names past its end
  ParRecord numberName = ObjectRecord("NumberName", 0x8, 17);
  numberName.fields[9] = Num(12345);  // a number where the sound pack's name belongs
  numberName.fields[10] = Num(777);
  ParRecord stringId = ObjectRecord("StringId", 0x8, 17);
  SetNameField(stringId, 36, "NumberName");
  SetNameField(stringId, 40, "NotAnId");  // a string where the id belongs
  file.groups.push_back(ParGroup{0, 0, {shortUnit, numberName, stringId}});
  AddFile(1, file);
  ASSERT_EQ(Load({1}), 1);
  EXPECT_EQ(ApplyRecordDescriptors(), 0);
  const CRecordEntry* shortRecord = GetRecordEntry(GetRecordIdByName("Short"));
  EXPECT_EQ(shortRecord->GetFieldCount(), 10);
  EXPECT_EQ(shortRecord->GetValueAt(40), 0u);  // outside: reads as 0, never written
  EXPECT_EQ(Value("NumberName", 40), u32(kNoRecord));
  const CRecordEntry* stringRecord = GetRecordEntry(GetRecordIdByName("StringId"));
  EXPECT_STREQ(stringRecord->GetStringAt(40), "NotAnId");
}

}  // namespace
