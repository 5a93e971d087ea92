// The shot: what a line shot may hit on its way, the pull-back to the range, the firing
// points in turn, ammunition pieces, muzzle effects and continuous fire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "weapon_fixture.h"

namespace {

using namespace testing_support;

// Fires single shots and reads back what the weapon asked the world to do. An order is given with
// AttackPoint or SetTarget, Shoot returns a result code, and shots records the launches, aims,
// muzzle effects and ended beams. These recordings build up over a test, so loops that count them
// per case clear them first. The records cover a line gun, a four-barrelled salvo gun, a launcher
// with visible pieces and a beam.
class WeaponShotTest : public WeaponFixture {
 protected:
  WeaponShotTest() {
    ParRecord line = GunRecord("Line", 1);
    ParRecord quad = WeaponRecord("Quad", 2, 10, "Shell");
    quad.fields[26] = Num(4);
    // Four barrels with a salvo value of 2 make each shot cost two rounds, so two salvos go once
    // around the firing points.
    quad.fields[36] = Num(2);
    Link(quad, 43, "Flash");
    ParRecord pieced = WeaponRecord("Pieced", 2, 10, "Rocket");
    Link(pieced, 43, "Flash");
    ParRecord beam = GunRecord("Beam", 13, "Ray");
    ParRecord ray = ProjectileRecord("Ray", 5, 5);
    // This is the flight time that the beam test expects back as the phase length.
    ray.fields[46] = Num(30);
    ParRecord rocket = ProjectileRecord("Rocket", 30, 10);
    // In a projectile record field 43 names the visible ammunition piece, while in the weapon
    // records above it names the muzzle effect.
    Link(rocket, 43, "Piece");
    LoadRecords(kClassOwnedObject, {line, quad, pieced, beam, ray, rocket, ProjectileRecord("Shell", 30, 10),
                                    CrewRecord("Piece", kClassPassive, 44, {}),
                                    CrewRecord("Flash", kClassEffect, 44, {})});
    // The weapon creates pieces and flashes by class id, so both classes have to be registered
    // before a shot.
    classes.Add<TPiece>(kClassPassive).Add<TFlash>(kClassEffect);
    enemy.player = &blue;
    friendly.player = &red;
    ally.player = &redAlly;
  }
  struct TPiece : CMapObject {
    u32 GetClassId() const override { return kClassPassive; }
  };
  struct TFlash : CMapObject {
    u32 GetClassId() const override { return kClassEffect; }
  };
  // Drops the phase length that Shoot reports; the beam test calls Shoot directly because it needs
  // that value.
  i32 Fire() {
    i32 phase = 0;
    return weapon->Shoot(phase);
  }
  TTargetObject enemy;
  TTargetObject friendly;
  TTargetObject ally;
};

TEST_F(WeaponShotTest, ALineShotAtAPointSparesFriendsAndHitsTheEnemyInTheWay) {
  struct Case {
    const char* name;
    TTargetObject* inTheWay;
    i32 result;
  };
  const Case cases[] = {
      {"its own player's unit", &friendly, kShotRefused},
      {"an ally's unit", &ally, kShotRefused},
      {"an enemy unit", &enemy, kShotFired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The launch count below is meant for this case alone, so earlier recordings are removed.
    shots.launches.clear();
    shots.created.clear();
    carrier.shotRevealMask = 0;
    CWeapon* gun = Mount("Line");
    PlaceAt(*c.inTheWay, 3 * 256, 0);
    shots.standing = {c.inTheWay};
    // The order names a cell and no object, so whatever is hit must have been found along the
    // line.
    gun->AttackPoint(26, 20, 0, -1, 0);
    EXPECT_EQ(Fire(), c.result);
    if (c.result == kShotRefused) {
      EXPECT_TRUE(shots.created.empty()) << "a refused shot creates nothing";
      continue;
    }
    ASSERT_EQ(shots.launches.size(), 1u);
    // The launch is redirected from the ordered point to the enemy that was met first.
    EXPECT_EQ(shots.launches[0].target, &enemy);
    EXPECT_NE(carrier.shotRevealMask & blue.GetPlayerBit(), 0) << "revealed to the enemy's side";
  }
}

TEST_F(WeaponShotTest, ALineBeyondTheRangeEndsAtTheRange) {
  CWeapon* gun = Mount("Line");
  gun->AttackPoint(35, 20, 0, -1, 0);
  EXPECT_EQ(Fire(), kShotFired);
  ASSERT_EQ(shots.launches.size(), 1u);
  EXPECT_EQ(shots.launches[0].kind, "point");
  // The ordered cell is out of reach, so the end is pulled back along the line to 2560 units, ten
  // cells; one unit is allowed for rounding.
  EXPECT_NEAR(shots.launches[0].point.x - carrier.position.x, 2560, 1);
  EXPECT_EQ(gun->lineHitsTarget, 0u);
}

TEST_F(WeaponShotTest, SalvosTakeTheFiringPointsInTurn) {
  CWeapon* gun = Mount("Quad");
  ASSERT_EQ(gun->shotCost, 2);
  gun->SetTarget(&enemy, -1, 0);
  const std::vector<std::vector<i32>> expected = {{0, 1}, {2, 3}, {0, 1}};
  for (const std::vector<i32>& seats : expected) {
    // The third salvo puts new flashes on seats 0 and 1, which may still hold the old ones.
    // Comparing the objects before and after shows which seats were used; occupancy alone would
    // not.
    CGeneric* before[kInnerSeats] = {};
    for (i32 s = 0; s < kInnerSeats; ++s) before[s] = gun->innerSeats[s].Get();
    EXPECT_EQ(Fire(), kShotFired);
    std::vector<i32> flashed;
    for (i32 s = 0; s < kInnerSeats; ++s)
      if (gun->innerSeats[s] && gun->innerSeats[s].Get() != before[s]) flashed.push_back(s);
    EXPECT_EQ(flashed, seats);
  }
  // Three salvos of two projectiles each make six aims.
  EXPECT_EQ(shots.aims.size(), 6u);
  EXPECT_EQ(shots.aims[1].index, 1) << "each projectile knows its place in the salvo";
}

TEST_F(WeaponShotTest, APieceLeavesWithEachShotAndMuzzleEffectsStandApart) {
  for (i32 aircraft : {0, 1}) {
    SCOPED_TRACE(aircraft);
    shots.muzzles.clear();
    CWeapon* gun = Mount("Pieced", "Rocket");
    // Starting empty makes the resupply mount exactly the three pieces that the shot then draws
    // from.
    gun->ammo = 0;
    gun->ammoPieceRecord = GetRecordIdByName("Piece");
    gun->Resupply(GetRecordIdByName("Rocket"), 3, 0);
    ASSERT_EQ(gun->CountPieces(), 3);
    if (aircraft) gun->weaponFlags |= kWeaponOnAircraft;
    gun->SetTarget(&enemy, -1, 0);
    EXPECT_EQ(Fire(), kShotFired);
    EXPECT_EQ(gun->CountPieces(), 2);
    EXPECT_EQ(shots.muzzles, std::vector<CGeneric*>{aircraft ? &carrier : nullptr}) << "bound only to an aircraft";
  }
}

TEST_F(WeaponShotTest, ContinuousFireStartsBeamsForTheProjectilesFlightTime) {
  CWeapon* gun = Mount("Beam", "Ray");
  PlaceAt(enemy, 4 * 256, 0);
  shots.standing = {&enemy};
  gun->SetTarget(&enemy, -1, 0);
  i32 phase = 0;
  EXPECT_EQ(gun->Shoot(phase), kShotBeamStarted);
  // The phase lasts as long as the ray's flight time of 30, so the beam and the firing phase run
  // equally long.
  EXPECT_EQ(phase, 30);
  ASSERT_NE(gun->beamProjectiles, nullptr);
  EXPECT_EQ(gun->beamProjectiles->GetSize(), 1);
  EXPECT_EQ(gun->lineHitObject.Get(), &enemy);
  EXPECT_EQ(gun->lineHitsTarget, 1u);
  ASSERT_EQ(shots.launches.size(), 1u);
  EXPECT_EQ(shots.launches[0].kind, "beam");

  gun->CeaseFire();
  // The state is set by hand after the cease-fire so that Disengage finds the weapon in its beam
  // phase. It must then end the running beam, empty the list and move on to state 6.
  gun->fireState = 5;
  gun->Disengage();
  EXPECT_EQ(shots.ended.size(), 1u) << "the beam is told to end";
  EXPECT_EQ(gun->beamProjectiles->GetSize(), 0);
  EXPECT_EQ(gun->fireState, 6);
}

}  // namespace
