// Strikes from above: the dive of a strike launch, the player it credits, a strike from its
// own target, and the climb that vanishes, waits and dives onto its target.
#include <gtest/gtest.h>

#include "projectile_fixture.h"
#include "projectiles/shot_geometry.h"

namespace {

using namespace testing_support;

class ProjectileStrikeTest : public ProjectileTest {
 protected:
  ProjectileStrikeTest() {
    LoadRecords(0x201, {ShotRecord("Strike", {.type = 4, .speed = 64, .range = 10})});
  }
  ~ProjectileStrikeTest() override { ClearBlockGrid(); }
  // Ticks until the shot has left the grid; the ticks it took, or -1.
  static i32 FlyOut(CProjectile* shot, i32 limit) {
    for (i32 tick = 1; tick <= limit; ++tick) {
      shot->Tick(0);
      if (!shot->IsInBlockGrid()) return tick;
    }
    return -1;
  }
};

TEST_F(ProjectileStrikeTest, AStrikeDivesOntoItsTargetAndCreditsThePlayerOnlyWhenAsked) {
  CObjectOwner striker;
  for (i32 flag : {0, 1}) {
    CProjectile* strike = NewShot("Strike");
    const CMapPos target{0x2080, 0x2080, 0};
    strike->LaunchStrike(CMapPos{0x2080, 0x1880, 3000}, target, &striker, flag);
    EXPECT_EQ(strike->flightPhase, 5);
    EXPECT_EQ(strike->GetPlayer(), flag ? &striker : nullptr);
    EXPECT_GT(FlyOut(strike, 200), 0);
    EXPECT_LE(ShotDistance2(strike->position, target), 64 * 2);
    strike->Release();
  }
}

TEST_F(ProjectileStrikeTest, AStrikeFromItsOwnTargetEndsAtOnce) {
  CProjectile* strike = NewShot("Strike");
  const CMapPos target{0x2080, 0x2080, 0};
  strike->LaunchStrike(target, target, nullptr, 0);
  EXPECT_FALSE(strike->IsInBlockGrid());
  strike->Release();
}

TEST_F(ProjectileStrikeTest, TheClimbVanishesWaitsAndDivesOntoTheTarget) {
  CProjectile* climber = ShotAt("Strike", CMapPos{0x0880, 0x0880, 500}, 0, 60);
  const CMapPos target{0x3080, 0x0880, 0};
  climber->Launch(target);
  bool hidden = false;
  for (i32 tick = 0; tick < 400 && climber->IsInBlockGrid(); ++tick) {
    climber->Tick(0);
    if (climber->flightPhase == 6) hidden = hidden || !(climber->flagByte & 0x10);
  }
  EXPECT_TRUE(hidden);
  EXPECT_FALSE(climber->IsInBlockGrid());
  EXPECT_LE(ShotDistance2(climber->position, target), 64 * 2);
  climber->Release();
}

}  // namespace
