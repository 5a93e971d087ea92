// Unit values: record price plus weapons and their first-slot weapons, military or civil by
// what the unit is, counted only while a limit is on; the room test for units handed over.
#include <gtest/gtest.h>

#include "gamedata/class_ids.h"
#include "players/player.h"
#include "priced_pieces.h"

namespace {

using namespace testing_support;

// All pieces except the weapons and the tank share the Truck record at 100, so differences between
// their values come from the class of the piece and not from its price.
class PlayerUnitValuesTest : public AreaTest {
 protected:
  PlayerUnitValuesTest() {
    LoadRecords(1, {PricedRecord("Tank", 400), PricedRecord("Gun", 50), PricedRecord("Shell", 5),
                    PricedRecord("Truck", 100)});
    Priced(tank, kClassUnit, "Tank");
    Priced(gun, kClassWeapon, "Gun");
    Priced(spare, kClassWeapon, "Gun");
    Priced(shell, kClassWeapon, "Shell");
    gun.mounts[0] = &shell;
    // Counting this slot too would raise the tank from 505 to 555.
    gun.mounts[1] = &spare;  // only the first slot of a weapon counts
    tank.mounts[0] = &gun;
    tank.mounts[3] = &spare;
    Priced(truck, kClassUnit, "Truck");
    Priced(miner, kClassMiner, "Truck");
    Priced(soldiers, kClassBasicUnit, "Truck");
    Priced(deployable, kClassMovingBuilding, "Truck");
    Priced(building, kClassBuilding, "Truck");
  }
  static void Priced(TPiece& piece, u32 classId, const char* record) {
    // The records all carry the unit class, so the class under test is set on the piece itself.
    piece.classId = classId;
    EXPECT_TRUE(piece.InitFromRecord(GetRecordIdByName(record)));
  }

  TFittedPiece tank, gun, spare, shell, truck, miner, soldiers, deployable, building;
};

TEST_F(PlayerUnitValuesTest, ValuesCountPriceAndWeaponsByKind) {
  // The tank adds up to 505: 400 for itself, 55 for the gun with its shell, 50 for the spare gun.
  // Tank and truck have the same class, so the weapons alone make one military and the other
  // civil. The deployable unit and the building have a price of 100 and still count as 0.
  struct Case {
    const char* name;
    CGeneric* object;
    i32 value, military, civil;
  } cases[] = {
      {"armed: weapons and their first-slot weapons", &tank, 400 + 55 + 50, 505, 0},
      {"unarmed vehicle", &truck, 100, 0, 100},
      {"miner", &miner, 100, 100, 0},
      {"basic unit", &soldiers, 100, 100, 0},
      {"deployable unit", &deployable, 0, 0, 0},
      {"not a unit", &building, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CPlayer::GetObjectValue(*c.object), c.value) << c.name;
    EXPECT_EQ(CPlayer::GetMilitaryValue(*c.object), c.military) << c.name;
    EXPECT_EQ(CPlayer::GetCivilValue(*c.object), c.civil) << c.name;
  }
}

TEST_F(PlayerUnitValuesTest, LimitsCountOnlyWhileEnabled) {
  CPlayer player;
  player.CountUnitValue(tank, 1);
  player.CountUnitValue(truck, 1);
  EXPECT_EQ(player.militaryUnitsLimit.count, 0);
  EXPECT_EQ(player.civilUnitsLimit.count, 0);
  // Switching a limit on does not count units from before: the tank has been passed in twice by
  // the end, yet the count is 505 and not 1010.
  player.militaryUnitsLimit.enabled = player.civilUnitsLimit.enabled = 1;
  player.CountUnitValue(tank, 1);
  player.CountUnitValue(truck, 1);
  EXPECT_EQ(player.militaryUnitsLimit.count, 505);
  EXPECT_EQ(player.civilUnitsLimit.count, 100);
  // The release takes the same 505 off the military count that was added, and leaves the civil one
  // alone.
  player.ReleaseUnitValue(tank);
  EXPECT_EQ(player.militaryUnitsLimit.count, 0);
  EXPECT_EQ(player.civilUnitsLimit.count, 100);
}

TEST_F(PlayerUnitValuesTest, AUnitHandedOverNeedsRoomInEveryEnabledLimit) {
  // A unit fits when count plus value does not pass the limit: the tank's 505 fits into 505 but
  // not into 504. Each unit is held only against the limit of its own kind, so a military limit of
  // 0 does not stop the truck.
  struct Case {
    const char* name;
    u32 militaryOn;
    i32 militaryLimit;
    u32 civilOn;
    i32 civilLimit;
    i32 typeLimit;  // -1: no entry for the type
    CGeneric* unit;
    bool want;
  } cases[] = {
      {"no limits", 0, 0, 0, 0, -1, &tank, true},
      {"military full", 1, 504, 0, 0, -1, &tank, false},
      {"military just fits", 1, 505, 0, 0, -1, &tank, true},
      {"a full military limit leaves civil units", 1, 0, 0, 0, -1, &truck, true},
      {"civil full", 0, 0, 1, 99, -1, &truck, false},
      {"type count reached", 0, 0, 0, 0, 0, &truck, false},
      {"type count below its limit", 0, 0, 0, 0, 1, &truck, true},
  };
  for (const Case& c : cases) {
    CPlayer player;
    player.militaryUnitsLimit = CPlayerLimit{c.militaryOn, c.militaryLimit, 0};
    player.civilUnitsLimit = CPlayerLimit{c.civilOn, c.civilLimit, 0};
    // A type limit has no switch; having an entry turns it on. That is why -1 must add none, while
    // a limit of 0 leaves no room even at a count of 0.
    if (c.typeLimit >= 0) player.typeCountLimits.FindOrInsert(TypeKeyOf(c.unit->recordId)).limit = c.typeLimit;
    EXPECT_EQ(player.HasRoomForUnit(*c.unit), c.want) << c.name;
  }
}

}  // namespace
