// Mine layers: the mines they carry and their stream form.
#include <gtest/gtest.h>

#include "objects/crew_fixture.h"
#include "units/miner.h"

namespace {

using namespace testing_support;

class MinerTest : public CrewTest {
 protected:
  MinerTest() {
    classes.Add<CMiner>(kClassMiner);
    ParRecord layer = VehicleRecord("Layer", kClassMiner);
    Link(layer, 111, "Mine");
    layer.fields[112] = Num(6);
    LoadRecords(kClassOwnedObject, {layer, ProjectileRecord("Mine", 1, 1), ProjectileRecord("BigMine", 2, 2)});
  }
};

TEST_F(MinerTest, MinesAreSetOrAdded) {
  CMiner* miner = Create<CMiner>("Layer", &red);
  EXPECT_EQ(miner->GetMineCount(), 6u) << "a complete miner starts full";
  EXPECT_EQ(miner->mineType, GetRecordIdByName("Mine"));
  struct Case {
    i32 amount;
    i32 add;
    u32 count;
  };
  const Case cases[] = {{2, 0, 2}, {3, 1, 5}, {-9, 1, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    miner->AddMines(GetRecordIdByName("BigMine"), c.amount, c.add);
    EXPECT_EQ(miner->GetMineCount(), c.count) << c.amount << " " << c.add;
  }
  EXPECT_EQ(miner->mineType, GetRecordIdByName("BigMine"));
  EXPECT_TRUE(miner->NeedsResupply());
  EXPECT_TRUE(miner->RegenerateAmmo(false));
  EXPECT_EQ(miner->GetMineCount(), 6u);
}

}  // namespace
