// A building's store as a percentage of its record's maximum, only in the states that hold one.
#include "buildings/building.h"

#include <gtest/gtest.h>

#include "objects/map_object_fixture.h"

namespace {

using namespace testing_support;

class BuildingStoreTest : public MapObjectTest {};

TEST_F(BuildingStoreTest, TheStoreFollowsThePercentageOnlyWhileTheBuildingHoldsOne) {
  struct Case {
    u32 state = 0;
    u32 maxStore = 0;
    i32 percent = 0;
    i32 store = 0;
    i32 readBack = 0;
  };
  const Case cases[] = {
      {kBuildingStateWorking, 200, 50, 100, 50},   {kBuildingStateWorkingAlt, 300, 33, 99, 33},
      {kBuildingStateWorking, 200, 150, 200, 100}, {kBuildingStateWorking, 200, -5, 0, 0},
      {0, 200, 50, 7, 0},                          {kBuildingStateWorking, 0, 50, 7, 0},
  };
  for (const Case& c : cases) {
    ParRecord record = MeshRecord("Depot", kClassBuilding, {"Small"});
    record.fields.resize(127, Num(0));
    record.fields[kValueMaxStore] = Num(c.maxStore);
    LoadRecords(1, {record});
    CBuilding building;
    ASSERT_TRUE(building.InitFromRecord(GetRecordIdByName("Depot")));
    building.state = c.state;
    building.store = 7;
    building.SetStorePercent(c.percent);
    EXPECT_EQ(building.store, c.store) << c.state << " " << c.maxStore << " " << c.percent;
    EXPECT_EQ(building.GetStorePercent(), c.readBack) << c.state << " " << c.maxStore;
  }
}

}  // namespace
