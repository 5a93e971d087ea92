// Mine layers: the mines they carry and their stream form.
#include <gtest/gtest.h>

#include "objects/crew_fixture.h"
#include "support/le_bytes.h"
#include "support/owned_object_form.h"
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

TEST_F(MinerTest, StreamFormAddsTheMinesToTheOwnedObjects) {
  CRefPtr<CMiner> miner;
  miner.Attach(new CMiner);
  ASSERT_TRUE(miner->InitFromRecord(GetRecordIdByName("Layer")));
  miner->mineCount = 5;
  OwnedObjectForm form;
  form.mapObject.generic.base = {miner->flags, 1};
  form.mapObject.generic.record = "Layer";
  form.mapObject.generic.byteValue = miner->lightsLevel;
  form.mapObject.hitPoints = miner->hitPoints;
  form.mapObject.maxHitPoints = miner->maxHitPoints;
  form.mapObject.mapFlags = miner->mapFlags;
  form.mapObject.visibleMask = miner->visibleMask;
  form.crewFlags = miner->crewFlags;
  std::vector<u8> data = BuildOwnedObjectData(form);
  PutU32(data, 5);
  PutRecordReference(data, "Mine");
  const std::vector<u8> bytes = SaveObject(miner.Get());
  EXPECT_EQ(bytes, FirstReference(1, kClassMiner, data));

  CRefPtr<CMiner> loaded;
  loaded.Attach(LoadObject<CMiner>(bytes, kClassMiner));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetMineCount(), 5u);
  EXPECT_EQ(loaded->mineType, GetRecordIdByName("Mine"));
}

}  // namespace
