// The race table rebuilt from kind-10 groups, and the races' translation keys.
#include "gamedata/race_table.h"

#include <gtest/gtest.h>

#include "core/translation.h"
#include "parameter_fixture.h"

namespace {

using namespace testing_support;

// Loads parameter files built in memory and checks the race table that Load leaves behind: its
// size, its count, the record behind a race number and the translated names. The table is indexed
// by race number, so its size follows the highest number and not how many races there are.
class RaceTableTest : public ParameterTest {};

ParGroup Race(u32 number, const char* name) {
  ParRecord info = DataRecord(std::string("Info") + name, 39);
  SetNameField(info, 0, name);
  return ParGroup{number, 10, {info}};
}

TEST_F(RaceTableTest, RacesOneAndThreeLeaveGapsOfNull) {
  AddFile(1, VltFixture());
  ASSERT_EQ(Load({1}), 1);
  // The highest race is 3, so the size is 4 with slots 0 to 3; index 4 is the first one past the
  // end.
  EXPECT_EQ(GetRaceTableSize(), 4);
  EXPECT_EQ(GetRaceCount(), 2u);
  EXPECT_EQ(GetRaceRecord(0), nullptr);
  EXPECT_EQ(GetRaceRecord(2), nullptr);
  EXPECT_EQ(GetRaceRecord(4), nullptr);
  EXPECT_EQ(GetRaceRecord(-1), nullptr);
  ASSERT_NE(GetRaceRecord(3), nullptr);
  EXPECT_STREQ(GetRaceRecord(3)->GetString(0), "South");
}

TEST_F(RaceTableTest, ALaterGroupReplacesAndEmptyGroupsGiveNull) {
  ParFile file;
  file.groups = {Race(2, "First"), Race(2, "Second"), ParGroup{5, 10, {}}};
  AddFile(1, file);
  ASSERT_EQ(Load({1}), 1);
  // The count of 3 matches the three groups in the file, although the two for race 2 share a slot
  // and the one for race 5 has no record.
  EXPECT_EQ(GetRaceCount(), 3u);
  EXPECT_STREQ(GetRaceRecord(2)->GetString(0), "Second");
  EXPECT_EQ(GetRaceTableSize(), 6);
  EXPECT_EQ(GetRaceRecord(5), nullptr);
  ParFile huge;
  huge.groups = {Race(0xFFFFFFFF, "Far")};
  AddFile(2, huge);
  ASSERT_EQ(Load({2}), 1);
  // One more than 0xFFFFFFFF wraps to 0 in 32 bits, so the table ends up with no slots, and the
  // size of 6 from the load before is gone too.
  EXPECT_EQ(GetRaceTableSize(), 0);
}

TEST_F(RaceTableTest, NamesTranslateThePrefixedKey) {
  AddFile(1, VltFixture());
  ASSERT_EQ(Load({1}), 1);
  // A key without text translates to itself.
  EXPECT_EQ(GetRaceDisplayName(1), CWideString(u"translateRaceNorth"));
  EXPECT_EQ(GetRaceFullName(3), CWideString(u"translateRaceFullSouth"));
  // Race 2 has no record here, so the answer is an empty string and not the bare key prefix.
  EXPECT_EQ(GetRaceDisplayName(2), CWideString());
  ClearTranslationTable();
}

}  // namespace
