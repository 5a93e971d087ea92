// The counters a weapon keeps every tick: the reload and the regeneration of ammunition.
#include <gtest/gtest.h>

#include "sub_object_fixture.h"

namespace {

using namespace testing_support;

// Ticks a weapon that has no carrier or target, so that its counters alone change. The two records
// share a regeneration period of 20 and differ in field 38, which marks ammunition as supplied
// from outside.
class WeaponCountersTest : public SubObjectTest {
 protected:
  WeaponCountersTest() {
    ParRecord regrows = WeaponRecord("Regrows", 2, 10, "Shell", 0);
    regrows.fields[39] = Num(20);
    ParRecord supplied = regrows;
    supplied.name = "Supplied";
    supplied.fields[38] = Num(1);
    LoadRecords(kClassOwnedObject, {regrows, supplied, ProjectileRecord("Shell", 30, 10)});
  }
  CWeapon* Gun(const char* record) {
    weapon.Attach(new CWeapon);
    EXPECT_TRUE(weapon->InitFromRecord(GetRecordIdByName(record)));
    // Starts a full period, so the first unit takes as long as the later ones.
    weapon->regenTimer = 20;
    return weapon.Get();
  }
  void Run(i32 ticks) {
    for (i32 t = 0; t < ticks; ++t) weapon->Tick(0);
  }
  CRefPtr<CWeapon> weapon;
};

TEST_F(WeaponCountersTest, RegenerationAddsAUnitEveryPeriodPlusOne) {
  Gun("Regrows");
  // A unit comes on the tick after the timer has run down from 20, so on ticks 21, 42 and 63.
  Run(62);
  EXPECT_EQ(weapon->ammo, 2);
  Run(1);
  EXPECT_EQ(weapon->ammo, 3) << "three units in 63 ticks at 20 a unit";
  weapon->ammo = 10;
  Run(100);
  EXPECT_EQ(weapon->ammo, 10) << "never beyond the maximum";

  Gun("Supplied");
  Run(63);
  EXPECT_EQ(weapon->ammo, 0) << "supplied ammunition does not grow back";
  weapon->weaponFlags |= kWeaponUnlimitedAmmo;
  Run(21);
  EXPECT_EQ(weapon->ammo, 1) << "unless the player's ammunition is unlimited";
}

TEST_F(WeaponCountersTest, TheReloadCountsDownToZero) {
  Gun("Supplied")->reloadTimer = 3;
  // Two ticks more than the timer needs show that it stops at zero instead of going negative.
  Run(5);
  EXPECT_EQ(weapon->reloadTimer, 0);
}

}  // namespace
