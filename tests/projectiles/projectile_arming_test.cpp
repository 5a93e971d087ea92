// Arming: damage and range from the record and the bonuses, the lifetime from range and
// speed, the damage-over-time steps, and the flight routine chosen by type and variant.
#include <gtest/gtest.h>

#include "projectile_fixture.h"

namespace {

using namespace testing_support;

// Builds shots from small records and reads back what arming left in them: first the numbers Aim
// derives, then the routine pointer that initialising picks and a launch may replace. Each test
// ends by checking that no projectile is left alive, so every shot has to be released.
TEST_F(ProjectileTest, ArmingSetsRangeLifetimeAndDamageSteps) {
  struct Case {
    const char* name;
    ShotFields fields;
    i32 rangeBonus;
    i32 wantRange;
    i32 wantLifetime;
    i32 wantHullPerStep;
  } cases[] = {
      {"Shell", {.type = 2, .speed = 48, .range = 12}, 0, 12, 85, 0},
      {"Guided", {.type = 6, .speed = 48, .range = 8}, 2, 15, (3840 + 1280) / 48, 0},
      {"Climber", {.type = 4, .speed = 64, .range = 8}, 2, 42, 168, 0},
      {"Still", {.type = 2, .speed = 0, .range = 12}, 0, 12, 1, 0},
      {"ShortFlame", {.type = 10, .duration = 4, .hull = 100}, 0, 12, 4, 100},
      {"LongFlame", {.type = 13, .duration = 20, .hull = 100}, 0, 12, 20, 20},
  };
  std::vector<ParRecord> records;
  for (const Case& c : cases) records.push_back(ShotRecord(c.name, c.fields));
  LoadRecords(0x201, records);
  for (const Case& c : cases) {
    CProjectile* shot = NewShot(c.name);
    shot->Aim(0, 0, c.rangeBonus, nullptr, kNoWeaponCode, 0);
    EXPECT_EQ(shot->range, c.wantRange) << c.name;
    // Range counts 256 per cell. Shell has 12 * 256 = 3072, a third more makes 4096, and over
    // speed 48 that is 85, rounded down. Climber gets no such extra: 42 * 256 / 64 = 168. Speed 0
    // gives 1, and the flames live for their duration.
    EXPECT_EQ(shot->GetLifetime(), c.wantLifetime) << c.name;
    EXPECT_EQ(shot->totalTicks, c.wantLifetime) << c.name;
    // LongFlame spreads 100 over its 20 ticks at 20 a step, while ShortFlame with 4 ticks deals
    // everything in one step.
    EXPECT_EQ(shot->hullPerStep, c.wantHullPerStep) << c.name;
    shot->Release();
  }
  EXPECT_EQ(LiveProjectileCount(), 0u);
}

TEST_F(ProjectileTest, FlightTypeAndVariantChooseTheRoutine) {
  LoadRecords(0x201, {ShotRecord("AtPoint", {.type = 3, .variant = 1}),
                      ShotRecord("Homing", {.type = 3, .variant = 3}),
                      ShotRecord("Bomb", {.type = 9})});
  CProjectile* atPoint = NewShot("AtPoint");
  EXPECT_EQ(atPoint->flightRoutine, &CProjectile::FlySteerToPoint);
  // Same flight type as AtPoint, so the variant alone makes the difference.
  CProjectile* homing = NewShot("Homing");
  EXPECT_EQ(homing->flightRoutine, &CProjectile::FlyHoming);
  homing->Aim(0, 0, 0, nullptr, kNoWeaponCode, 0);
  homing->SetPosition(CMapPos{0x1080, 0x1080, 100}, CByte3{}, 1);
  homing->Launch(CMapPos{0x2080, 0x1080, 100});
  // A launch at a point turns every homing missile into one that flies at the point.
  EXPECT_EQ(homing->flightVariant, 1);
  EXPECT_EQ(homing->flightRoutine, &CProjectile::FlySteerToPoint);
  CProjectile* bomb = NewShot("Bomb");
  EXPECT_EQ(bomb->flightRoutine, &CProjectile::FlyFall);
  for (CProjectile* shot : {atPoint, homing, bomb}) {
    shot->Remove(0, nullptr);
    shot->Release();
  }
  EXPECT_EQ(LiveProjectileCount(), 0u);
}

}  // namespace
