// The fire cycle: from the search through aiming, the pre-fire delay and the shot to the hold
// and the return to rest, with its timings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "weapon_fixture.h"

namespace {

using namespace testing_support;

// Steps a weapon through its fire states one tick at a time, either from a search or from a state
// set by hand to skip what comes before. The states seen here are 0 idle and searching, 1 waiting
// for supply, 4 turning onto a target, 2 aimed, 3 the pre-fire delay, 6 the hold after ceasing
// fire and 7 the return to rest. The carrier logs what the weapon reports, so tests that compare
// its events must clear them between cases.
class WeaponFireCycleTest : public WeaponFixture {
 protected:
  WeaponFireCycleTest() {
    std::vector<ParRecord> records;
    for (u32 type : {0u, 1u, 2u}) {
      ParRecord gun = GunRecord("Type" + std::to_string(type), type);
      gun.fields[17] = Num(3);
      gun.fields[37] = Num(60);
      records.push_back(gun);
    }
    records.push_back(ProjectileRecord("Shell", 30, 10));
    LoadRecords(kClassOwnedObject, records);
    enemy.player = &blue;
    PlaceAt(enemy, 0, -5 * 256);
  }
  // A turret that turns a full circle and elevates.
  CWeapon* Turret(const char* record) {
    CWeapon* gun = Mount(record);
    gun->fullCircle = 1;
    gun->turnRate = 8;
    gun->elevationRate = 4;
    gun->upperElevation = 40;
    // A reload still running would delay the first shot.
    gun->reloadTimer = 0;
    return gun;
  }
  // Distinct states in the order the weapon passed them.
  std::vector<i32> StatesOver(i32 ticks, i32 moveEachTick) {
    std::vector<i32> states{weapon->fireState};
    for (i32 t = 0; t < ticks; ++t) {
      enemy.position.x = u16(enemy.position.x + moveEachTick);
      weapon->Tick(0);
      // Only the latest entry is compared, so a state entered again is listed again, as 2 is after
      // the shot.
      if (states.back() != weapon->fireState) states.push_back(weapon->fireState);
    }
    return states;
  }
  // Destroyed before the weapon held by the base fixture, which is why TearDown has already made
  // the weapon drop its links.
  TTargetObject enemy;
};

TEST_F(WeaponFireCycleTest, ATurretSearchesTurnsAimsAndFiresAtAMovingTarget) {
  Turret("Type2");
  carrier.candidates.push_back({&enemy, 0});
  PlaceAt(enemy, 3 * 256, -3 * 256);
  EXPECT_EQ(StatesOver(12, 4), (std::vector<i32>{0, 4, 2, 3, 2}));
  EXPECT_EQ(weapon->target.Get(), &enemy);
  EXPECT_EQ(weapon->ammo, 9);
  EXPECT_EQ(carrier.searchRadius, 3) << "the search counts the weapon's own range in blocks";
}

TEST_F(WeaponFireCycleTest, AnOrderToHoldFireOnTheCarrierOrTheWeaponStopsTheSearch) {
  Turret("Type2");
  carrier.candidates.push_back({&enemy, 0});
  carrier.crewFlags |= kCrewHoldFire;
  Run(50);
  EXPECT_EQ(weapon->fireState, 0);
  carrier.crewFlags &= ~kCrewHoldFire;
  weapon->SetHoldFire(1);
  Run(50);
  EXPECT_EQ(weapon->fireState, 0);
  weapon->SetHoldFire(0);
  carrier.handlesFound = 1;
  Run(50);
  EXPECT_EQ(weapon->fireState, 0) << "the carrier took the candidate for itself";
  // State 0 alone would also fit a search that never ran; the event shows that it ran and that the
  // carrier's answer stopped it.
  EXPECT_NE(std::find(carrier.events.begin(), carrier.events.end(), "found"), carrier.events.end());
}

// The crew's reload bonus, as a human would answer it.
struct TBonusGun : CWeapon {
  i32 GetCrewBonus(i32 kind) override { return kind == kBonusReload ? 25 : 0; }
};

TEST_F(WeaponFireCycleTest, ThePreFireDelayRunsOutAndTheReloadTakesTheCrewBonus) {
  Mount<TBonusGun>("Type2");
  weapon->SetTarget(&enemy, -1, 0);
  weapon->fireState = 3;
  // Ticks one to three count the delay down to zero and the fourth fires.
  weapon->phaseTimer = 3;
  Run(3);
  EXPECT_EQ(weapon->ammo, 10) << "still waiting after three ticks";
  Run(1);
  EXPECT_EQ(weapon->ammo, 9) << "the shot leaves on the fourth";
  EXPECT_EQ(weapon->reloadTimer, 45) << "60 less a quarter";
  EXPECT_EQ(shots.created.size(), 1u);
}

TEST_F(WeaponFireCycleTest, OnlyTheShotThatCrossesTheHalfReportsLowAmmunition) {
  CWeapon* gun = Turret("Type2");
  gun->SetTarget(&enemy, -1, 0);
  // Indexed by 7 - ammo. With a maximum of 10, the shot from 6 to 5 reports low; those from 5 down
  // to 1 stay silent, and the last round reports out, asks for supply and ends the target with
  // reason 2.
  const std::vector<std::vector<std::string>> heard = {{}, {"low"}, {}, {}, {}, {}, {"out", "supply", "ended 2"}};
  for (i32 ammo = 7; ammo >= 1; --ammo) {
    SCOPED_TRACE(ammo);
    carrier.events.clear();
    gun->ammo = ammo;
    gun->fireState = 3;
    gun->phaseTimer = 0;
    gun->Tick(0);
    EXPECT_EQ(gun->ammo, ammo - 1);
    EXPECT_EQ(carrier.events, heard[size_t(7 - ammo)]);
  }
}

TEST_F(WeaponFireCycleTest, TheHoldKeepsAimingForNineteenTicksThenReturnsToRest) {
  CWeapon* gun = Turret("Type2");
  // At one step a tick the change in direction counts the ticks spent aiming.
  gun->turnRate = 1;
  gun->SetTarget(&enemy, -1, 0);
  PlaceAt(enemy, 5 * 256, 0);
  gun->aimPoint = enemy.position;
  gun->fireState = 2;
  gun->CeaseFire();
  ASSERT_EQ(gun->fireState, 6);
  const u8 start = gun->GetLocalDirection();
  Run(40);
  EXPECT_EQ(u8(gun->GetLocalDirection() - start), 19) << "one step a tick while aiming";
  EXPECT_EQ(gun->fireState, 6);
  Run(1);
  EXPECT_EQ(gun->fireState, 7) << "the 41st tick";
}

TEST_F(WeaponFireCycleTest, AWeaponThatCannotAimGivesUpAfterItsTime) {
  struct Case {
    const char* name;
    const char* record;
    bool limitedArc;
  };
  const Case cases[] = {
      {"a target beyond the arc and its tolerance", "Type2", true},
      {"an elevating type 0", "Type0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWeapon* gun = Turret(c.record);
    if (c.limitedArc) {
      gun->fullCircle = 0;
      gun->turnRange = 16;
      // Directly opposite the place used by the other case, far outside an arc of 16 either side.
      PlaceAt(enemy, 0, 5 * 256);
    } else {
      PlaceAt(enemy, 0, -5 * 256);
    }
    carrier.events.clear();
    gun->SetTarget(&enemy, -1, 0);
    ASSERT_EQ(gun->fireState, 4);
    bool reachedAimed = false;
    i32 tick = 0;
    // The limit of 400 ends the loop if the weapon never gives up.
    while (gun->fireState != 7 && tick < 400) {
      gun->Tick(0);
      ++tick;
      reachedAimed = reachedAimed || gun->fireState == 2;
    }
    EXPECT_FALSE(reachedAimed);
    EXPECT_GT(tick, 150);
    EXPECT_LE(tick, 162);
    EXPECT_EQ(carrier.events, std::vector<std::string>{"ended 1"});
    EXPECT_FALSE(gun->target);
  }
}

TEST_F(WeaponFireCycleTest, TheCycleFiresWithinHalfACellBeyondTheRange) {
  // Ten cells of 256 plus half a cell is 2688, the last distance that fires.
  for (auto [distance, fires] : {std::pair{2688, true}, std::pair{2689, false}}) {
    SCOPED_TRACE(distance);
    CWeapon* gun = Mount("Type1");
    gun->fullCircle = 1;
    gun->reloadTimer = 0;
    PlaceAt(enemy, 0, -distance);
    gun->SetTarget(&enemy, -1, 0);
    gun->aimed = 1;
    gun->fireState = 2;
    gun->stateTimer = 0;
    // Heading, position and aim point are recorded as unchanged, so the weapon has no movement to
    // aim after and the distance decides the outcome.
    gun->lastCarrierHeading = gun->GetMountDirection();
    gun->lastCarrierPos = carrier.position;
    gun->lastAimPoint = enemy.position;
    Run(1);
    EXPECT_EQ(gun->fireState == 3, fires);
  }
}

TEST_F(WeaponFireCycleTest, ReturningToRestEndsIdleOrWaitingForAmmunition) {
  CWeapon* gun = Turret("Type2");
  gun->SetLocalDirection(40);
  gun->fireState = 7;
  // At 8 a tick, 40 falls to 8 in four ticks; the next two cover the last step and the change to
  // idle.
  Run(4);
  EXPECT_EQ(gun->fireState, 7) << "still turning home";
  Run(2);
  EXPECT_EQ(gun->fireState, 0);
  EXPECT_EQ(gun->GetLocalDirection(), 0);
  gun->fireState = 7;
  gun->ammo = 0;
  Run(1);
  EXPECT_EQ(gun->fireState, 1) << "an empty weapon waits for supply";
}

}  // namespace
