// A building's stored money as a percentage of its record's maximum, for the kinds that store.
#include "buildings/building.h"

#include <gtest/gtest.h>

#include "objects/map_object_fixture.h"

namespace {

using namespace testing_support;

class BuildingStoreTest : public MapObjectTest {};

TEST_F(BuildingStoreTest, TheStoreFollowsThePercentageOnlyForKindsThatStore) {
  struct Case {
    u32 kind = 0;
    u32 maxStore = 0;
    i32 percent = 0;
    i32 stored = 0;
  };
  const Case cases[] = {
      {kBuildingMoneySource, 200, 50, 100}, {kBuildingMoneyStore, 300, 33, 99},
      {kBuildingMoneySource, 200, 100, 200}, {kBuildingMoneySource, 200, 0, 7},
      {kBuildingMoneySource, 200, 101, 7},  {kBuildingMoneySource, 200, -5, 7},
      {kBuildingOrdinary, 200, 50, 7},      {kBuildingMoneyStore, 0, 50, 7},
  };
  for (const Case& c : cases) {
    ParRecord record = MeshRecord("Depot", kClassBuilding, {"Small"});
    record.fields.resize(127, Num(0));
    record.fields[kValueMaxStore] = Num(c.maxStore);
    record.fields[kValueBuildingKind] = Num(c.kind);
    LoadRecords(1, {record});
    CBuilding building;
    ASSERT_TRUE(building.InitFromRecord(GetRecordIdByName("Depot")));
    building.storedMoney = 7;
    building.SetStoredAmountPercent(c.percent);
    EXPECT_EQ(building.storedMoney, c.stored) << c.kind << " " << c.maxStore << " " << c.percent;
  }
}

}  // namespace
