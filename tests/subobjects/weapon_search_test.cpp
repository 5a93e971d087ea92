// A weapon's own target search: what it asks the carrier for, the order it tries the
// candidates in, and a building weapon's switch to a target it ranks higher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "weapon_fixture.h"

namespace {

using namespace testing_support;

// Puts a gun on a building carrier and runs its two searches over candidates that the test hands
// to the carrier. SearchTarget works through the candidates in sorted order and takes the first it
// can fire at, using a shared list that it leaves empty. SearchBetterTarget starts from an
// existing target, is held back by retargetTimer, and compares the priorities packed in the gun's
// record.
class WeaponSearchTest : public WeaponFixture {
 protected:
  WeaponSearchTest() {
    ParRecord gun = GunRecord("Gun", 2);
    gun.fields[31] = Num(0x030201);  // squads 1, other units 2, buildings 3
    ParRecord flak = WeaponRecord("Flak", 2, 10, "Soft");
    flak.fields[30] = Num(2);
    ParRecord low = gun;
    low.name = "BuildingsLow";
    // Only the buildings byte differs between the three guns: 3 in Gun, 1 here and 2 in
    // BuildingsEven, against 2 for units.
    low.fields[31] = Num(0x010201);
    ParRecord even = gun;
    even.name = "BuildingsEven";
    even.fields[31] = Num(0x020201);
    LoadRecords(kClassOwnedObject,
                {gun, low, even, flak, ProjectileRecord("Shell", 30, 10), ProjectileRecord("Soft", 0, 10)});
    carrier.classId = kClassBuilding;
    for (TTargetObject* object : {&unit, &building, &farUnit}) object->player = &blue;
    PlaceAt(unit, 0, -4 * 256);
    PlaceAt(building, 0, -6 * 256);
    PlaceAt(farUnit, 0, -40 * 256);
  }
  CWeapon* BuildingGun(const char* record = "Gun") {
    CWeapon* gun = Mount(record);
    gun->fullCircle = 1;
    gun->weaponFlags |= kWeaponOnBuilding;
    return gun;
  }
  TTargetObject unit{kClassUnit};
  TTargetObject building{kClassBuilding};
  TTargetObject farUnit{kClassUnit};
};

TEST_F(WeaponSearchTest, TheMaskAsksForWhatTheWeaponCanHurt) {
  // The two masks share only 0x20, since soft targets are all that both weapons can hurt.
  EXPECT_EQ(Mount("Gun")->GetSearchMask(), 0x3Du) << "ground, hard and soft";
  EXPECT_EQ(Mount("Flak", "Soft")->GetSearchMask(), 0x22u) << "flying, soft only";
}

TEST_F(WeaponSearchTest, ABuildingWeaponTakesTheFirstSortedCandidateItCanFireAt) {
  CWeapon* gun = BuildingGun();
  // The values are deliberately out of order. Sorted they run 3, 5, 9: the far unit fails on
  // range, the unit at 5 is taken and the building is not reached, although its class has the
  // higher priority.
  carrier.candidates = {{&building, 9}, {&farUnit, 3}, {&unit, 5}};
  gun->SearchTarget();
  EXPECT_EQ(gun->target.Get(), &unit) << "the nearer-ranked one is out of range";
  EXPECT_EQ(targetList.GetSize(), 0) << "the shared list is emptied";
}

TEST_F(WeaponSearchTest, ABuildingWeaponSwitchesOnlyToAHigherPriority) {
  struct Case {
    const char* name;
    const char* record;
    CGeneric* expected;
  };
  const Case cases[] = {
      {"buildings rank above units", "Gun", &building},
      {"buildings rank below units", "BuildingsLow", &unit},
      {"buildings rank as units", "BuildingsEven", &unit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWeapon* gun = BuildingGun(c.record);
    gun->SetTarget(&unit, -1, 0);
    carrier.candidates = {{&building, 1}};
    gun->retargetTimer = 0;
    // With the timer at 0 the first call only declines; the second call does the search.
    EXPECT_EQ(gun->SearchBetterTarget(), 0) << "not yet";
    EXPECT_EQ(gun->SearchBetterTarget(), c.expected == &building ? 1 : 0);
    EXPECT_EQ(gun->target.Get(), c.expected);
    // The wait restarts at 60 whether or not the search led to a switch.
    EXPECT_EQ(gun->retargetTimer, 60);
  }
}

}  // namespace
