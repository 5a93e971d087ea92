// The last setup's record: 604 bytes field by field, kept under "Save", records of another
// size ignored, a name too long for its field never written.
#include "frontend_screens/setup_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/registry_settings.h"
#include "platform/registry.h"
#include "support/profile_folders.h"

namespace setup_registry_test {

// Pins the byte layout of the saved setup record and the checks that guard it. Sample() supplies
// the record for both tests: the first encodes it and looks at single offsets, then decodes and
// encodes again; the second sends it through the registry and plants values of a wrong size there.
// A text that fills its field without a terminator has to be refused on both paths.
CSkirmishRecord Sample() {
  CSkirmishRecord record;
  std::strcpy(record.map, "Levels\\DemoDuel.mis");
  std::strcpy(record.gameType, "Scripts\\GameTypes\\Single\\DemoBattle.ubx");
  record.options[0] = 2;
  record.participants[0] = 3;
  record.participants[1] = 1;
  record.participants[2] = 0;
  record.races[0] = 4;
  record.randomPositions = 8;
  return record;
}

TEST(SetupRegistry, TheRecordsBytesStandWhereTheirFieldsAre) {
  u8 bytes[kSkirmishRecordBytes];
  ASSERT_TRUE(EncodeSkirmishRecord(Sample(), bytes));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes)), "Levels\\DemoDuel.mis");
  EXPECT_EQ(bytes[19], 0);
  EXPECT_EQ(bytes[259], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 260)), "Scripts\\GameTypes\\Single\\DemoBattle.ubx");
  // From here the fields are four bytes each: options from 520, participants from 536, races from
  // 568. Row 7's participant is therefore at 536 + 7 * 4 = 564.
  EXPECT_EQ(bytes[520], 2);
  EXPECT_EQ(bytes[524], 0xFF);  // option 1: -1
  EXPECT_EQ(bytes[536], 3);
  EXPECT_EQ(bytes[540], 1);
  EXPECT_EQ(bytes[564], 0xFF);  // row 7 off
  EXPECT_EQ(bytes[568], 4);
  EXPECT_EQ(bytes[600], 8);
  CSkirmishRecord back;
  DecodeSkirmishRecord(bytes, back);
  // Encoding the decoded record again covers the fields not checked singly above.
  u8 again[kSkirmishRecordBytes];
  ASSERT_TRUE(EncodeSkirmishRecord(back, again));
  EXPECT_EQ(std::memcmp(bytes, again, kSkirmishRecordBytes), 0);

  CSkirmishRecord longName = Sample();
  std::memset(longName.map, 'a', sizeof longName.map);  // 260 characters, no terminator
  EXPECT_FALSE(EncodeSkirmishRecord(longName, bytes));
}

TEST(SetupRegistry, OnlyARecordOfExactly604BytesIsRead) {
  testing_support::ProfileFolders folders;
  CSkirmishRecord record;
  EXPECT_FALSE(LoadSkirmishRecord(record));
  ASSERT_TRUE(SaveSkirmishRecord(Sample()));
  ASSERT_TRUE(LoadSkirmishRecord(record));
  EXPECT_STREQ(record.gameType, "Scripts\\GameTypes\\Single\\DemoBattle.ubx");
  EXPECT_EQ(record.participants[1], 1);
  EXPECT_EQ(record.randomPositions, 8u);
  const std::string key = GetProductKeyPath() + "\\Save";
  u8 bytes[605] = {};
  // One byte too few and one too many, written past SaveSkirmishRecord, which offers no size.
  for (u32 size : {603u, 605u}) {
    ASSERT_TRUE(platform::RegistrySetBinary(platform::RegistryRoot::CurrentUser, key.c_str(), "SkirmishConfig", bytes, size));
    CSkirmishRecord untouched;
    EXPECT_FALSE(LoadSkirmishRecord(untouched)) << size;
    // A refused load leaves the caller's record at its defaults, here -1 for a row that is off.
    EXPECT_EQ(untouched.participants[0], -1) << size;
  }
  CSkirmishRecord longName = Sample();
  // The last byte stays zero as the terminator; the second memset overwrites it.
  std::memset(longName.gameType, 'b', sizeof longName.gameType - 1);  // 259 characters fit
  EXPECT_TRUE(SaveSkirmishRecord(longName));
  std::memset(longName.gameType, 'b', sizeof longName.gameType);
  EXPECT_FALSE(SaveSkirmishRecord(longName));
}

}  // namespace setup_registry_test
