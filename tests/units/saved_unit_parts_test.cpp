// What the unit kinds put into a saved unit beyond hit points and seats, and take back: a
// miner's mines, a weapon's or a human's ammunition, a seated human's three values.
#include <gtest/gtest.h>

#include <vector>

#include "objects/object_parts.h"
#include "objects/saved_unit_record.h"
#include "unit_fixture.h"
#include "units/miner.h"

namespace {

using namespace testing_support;

// Records the ammunition calls instead of applying them, so a test sees how often the call came as
// well as its amount and notify value.
class TLoadedArm : public CObjectWeapon {
 public:
  void SetAmmo(i32 amount, i32 notify) override { set.push_back({amount, notify}); }
  std::vector<std::pair<i32, i32>> set;
};

// Keeps what a human is given, in the order hit points, experience, level. An ammo of -1 means
// that SetAmmo was not called.
class TSeatedHuman : public CObjectHuman {
 public:
  void SetHitPoints(u16 points, u16 newExperience, u8 level) override {
    values = {points, newExperience, level};
  }
  void SetAmmo(i32 amount, i32) override { ammo = amount; }
  std::vector<u32> values;
  i32 ammo = -1;
};

class SavedUnitPartsTest : public UnitTest {
 protected:
  SavedUnitPartsTest() {
    ParRecord miner = UnitRecordOf("Layer", kGroundMovement);
    miner.fields[kValueClassId] = Num(kClassMiner);
    // The fields must reach kMinerValueMaxMines before it is written. That maximum is also the
    // load a new miner starts with.
    miner.fields.resize(119, Num(0));
    miner.fields[kMinerValueMaxMines] = Num(6);
    LoadUnitRecords({miner});
    classes.Add<CMiner>(kClassMiner);
  }
};

TEST_F(SavedUnitPartsTest, AMinersMinesAWeaponsAmmunitionAndAHumansValuesComeBack) {
  auto* carried = static_cast<CMiner*>(Make("Layer", &red));
  carried->SetMineCount(4);
  SavedUnitRecord record;
  carried->FillSavedUnit(record);
  EXPECT_EQ(record.mineCount, 4u);
  auto* restored = static_cast<CMiner*>(Make("Layer", &red));
  // A new miner carries its full 6, so the 4 after ApplySavedAmmo can only come from the record.
  ASSERT_EQ(restored->GetMineCount(), 6u);
  restored->ApplySavedAmmo(record);
  EXPECT_EQ(restored->GetMineCount(), 4u);
  CUnit* tank = Make("Tank", &red);
  EXPECT_EQ(savedUnitParts->MineCount(*tank), 0u) << "not a miner";

  TLoadedArm arm;
  // 70000 does not fit into 16 bits. It becomes 65535, where plain truncation would give 4464.
  savedUnitParts->SetAmmo(arm, 70000);
  EXPECT_EQ(arm.set, (std::vector<std::pair<i32, i32>>{{0xFFFF, 1}})) << "held to 16 bits, told";
  TSeatedHuman human;
  // The arguments come as experience, hit points, level, while SetHitPoints takes the points
  // first; the three different numbers would show a swap.
  savedUnitParts->SetHumanValues(human, 300, 45, 12);
  EXPECT_EQ(human.values, (std::vector<u32>{45, 300, 8})) << "hit points, experience, level up to 8";
  savedUnitParts->SetAmmo(human, 9);
  EXPECT_EQ(human.ammo, 9);
  // A tank is no human. Nothing is checked afterwards: the call only has to return.
  savedUnitParts->SetHumanValues(*tank, 1, 1, 1);
}

}  // namespace
