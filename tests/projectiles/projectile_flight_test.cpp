// Start kinematics and flight routines: the shared geometry, shells flying straight or
// curving, the vertical climb, the scattered start, the fall and the terrain-following dive.
#include <gtest/gtest.h>

#include "projectile_fixture.h"
#include "projectiles/shot_geometry.h"

namespace {

using namespace testing_support;

// Holds one record for each flight kind under test, which the tests name when they ask ShotAt for
// a projectile. The destructor clears the block grid so that a test that stops early leaves no
// entries for the next one.
class ProjectileFlightTest : public ProjectileTest {
 protected:
  ProjectileFlightTest() {
    LoadRecords(0x201, {ShotRecord("Shell", {.type = 2, .speed = 64, .range = 20}),
                        ShotRecord("Climber", {.type = 4, .speed = 64, .range = 20}),
                        ShotRecord("Scatter", {.type = 7, .speed = 64, .range = 20}),
                        ShotRecord("Follower", {.type = 5, .speed = 64, .range = 20}),
                        ShotRecord("Bomb", {.type = 9, .speed = 50})});
  }
  ~ProjectileFlightTest() override { ClearBlockGrid(); }
  static void Drop(CProjectile* shot) {
    shot->Remove(0, nullptr);
    shot->Release();
  }
};

TEST(ShotGeometry, HeadingsAndElevations) {
  // A full turn is 256 steps: 0 points toward negative y, 64 toward positive x and 192 toward
  // negative x. With no offset at all there is no direction to compute, and the answer is 64.
  EXPECT_EQ(Heading(0, 0), 64);
  EXPECT_EQ(Heading(0, -5), 0);
  EXPECT_EQ(Heading(-5, 0), 192);
  // Elevations use the same steps as a signed byte, so 64 is straight up. For 300 up and 38 along,
  // the angle is about 58.9 steps and must round to 59, not truncate to 58.
  struct Case {
    i32 dz, h;
    i8 want;
  } cases[] = {{-100, 0, -64}, {100, 0, 64}, {0, 0, 0}, {100, 100, 32}, {-38, 300, -5},
               {300, 38, 59}};
  for (const Case& c : cases) EXPECT_EQ(Elevation(c.dz, c.h), c.want) << c.dz << " " << c.h;
  // The root is rounded down and needs a 64-bit argument: three times 0xFFFFFFFF lies between the
  // squares of 113511 and 113512.
  EXPECT_EQ(IntegerRoot((u64(1) << 40) + 5), u32(1) << 20);
  EXPECT_EQ(IntegerRoot(u64(0xFFFFFFFF) * 3), 113511u);
}

TEST_F(ProjectileFlightTest, AShellWithinTwoUnitsOfItsElevationFliesStraight) {
  // Start and target share a height, so the wanted elevation is 0. As signed bytes 254 and 253 are
  // -2 and -3, which tests the limit on both sides of zero.
  for (u8 pitch : {2, 3, 254, 253}) {
    CProjectile* shell = ShotAt("Shell", CMapPos{0x1080, 0x1080, 100}, 0, pitch);
    shell->Launch(CMapPos{0x1A80, 0x1080, 100});
    const bool within = pitch == 2 || pitch == 254;
    EXPECT_EQ(shell->straight, within ? 1 : 0) << int(pitch);
    EXPECT_EQ(shell->angles.values[0], 64);
    if (within) {
      EXPECT_EQ(shell->angles.values[1], 0);
      EXPECT_EQ(shell->velocity[2], 0);
    }
    // Velocities carry eight fractional bits. The full speed is expected along x for the pitches
    // of 3 too, so the horizontal part is not shortened by the climb.
    EXPECT_EQ(shell->velocity[0], 64 * 256);
    Drop(shell);
  }
}

TEST_F(ProjectileFlightTest, TheVerticalClimbStartsAtLeastAt44AndCapsItsCruise) {
  struct Case {
    u8 pitch;
    u16 height;
    u8 wantPitch;
    // Cruise height is the start plus 4096, capped at 7936: 100 gives 4196, while 7000 would give
    // 11096. Pitch 200 must be compared unsigned, since as a signed byte it is negative and would
    // be raised to 44.
    u16 wantCruise;
  } cases[] = {{30, 100, 44, 4196}, {200, 100, 200, 4196}, {50, 7000, 50, 7936}};
  for (const Case& c : cases) {
    CProjectile* climber = ShotAt("Climber", CMapPos{0x1080, 0x1080, c.height}, 0, c.pitch);
    climber->Launch(CMapPos{0x3080, 0x1080, 0});
    EXPECT_EQ(climber->angles.values[1], c.wantPitch) << int(c.pitch);
    EXPECT_EQ(climber->cruiseHeight, c.wantCruise) << int(c.pitch);
    EXPECT_EQ(climber->flightPhase, 4);
    if (c.pitch >= 64) {
      EXPECT_EQ(climber->velocity[0], 0);
      EXPECT_EQ(climber->velocity[1], 0);
      EXPECT_EQ(climber->velocity[2], 64 * 256);
    }
    Drop(climber);
  }
}

TEST_F(ProjectileFlightTest, AScatteredStartNeverChangesTheSignOfThePitch) {
  // A state whose second draw lowers the pitch by the most, 8.
  u32 seed = 1;
  for (;; ++seed) {
    u32 state = seed;
    StepRandom(state);
    if ((StepRandom(state) & 15) == 0) break;
  }
  randomBank[kRandomGame] = seed;
  CProjectile* scatter = ShotAt("Scatter", CMapPos{0x1080, 0x1080, 100}, 0, 3);
  scatter->Launch(CMapPos{0x2080, 0x1080, 100});
  // Lowering 3 by 8 would give -5, so the pitch stops at 0 instead of crossing it.
  EXPECT_EQ(scatter->angles.values[1], 0);
  EXPECT_EQ(scatter->targetPoint.z, 0);
  const i32 reach = ShotDistance2(scatter->position, scatter->targetPoint);
  EXPECT_GE(reach, 512 - 2);
  EXPECT_LE(reach, 1024 + 512);
  Drop(scatter);
}

TEST_F(ProjectileFlightTest, AFallThatWouldPassTheFloorEndsWhereItIsPointingDown) {
  cellMaps.floor[0][CellIndex(16, 16)] = 100;
  CProjectile* bomb = ShotAt("Bomb", CMapPos{0x1080, 0x1080, 180});
  // At speed 50 the first tick goes from 180 to 130. The second would reach 80, below the floor of
  // 100, so the bomb ends and keeps its last height.
  bomb->Tick(0);
  EXPECT_EQ(bomb->position.z, 130);
  EXPECT_TRUE(bomb->IsInBlockGrid());
  bomb->Tick(0);
  EXPECT_FALSE(bomb->IsInBlockGrid());
  EXPECT_EQ(bomb->position.z, 130);
  EXPECT_EQ(bomb->angles.values[1], 192);
  bomb->Release();
}

TEST_F(ProjectileFlightTest, TheTerrainFollowingDiveTakesMinusTenOnce) {
  CProjectile* follower = ShotAt("Follower", CMapPos{0x1080, 0x1080, 1000}, 64, 0);
  // The target is 300 ahead and 38 below, an elevation of -5, so the expected -10 cannot come from
  // plain aiming.
  follower->targetPoint = CMapPos{0x1080 + 300, 0x1080, 962};
  follower->flightPhase = 11;
  follower->reaimPending = 1;
  // Launch is skipped here, so the fine position, which has eight fractional bits, must be set by
  // hand to match the start.
  follower->fine[0] = 0x1080 << 8;
  follower->fine[1] = 0x1080 << 8;
  follower->fine[2] = 1000 << 8;
  follower->Tick(0);
  EXPECT_EQ(i8(follower->angles.values[1]), -10);
  EXPECT_EQ(follower->reaimPending, 0);
  follower->Tick(0);
  EXPECT_EQ(i8(follower->angles.values[1]), -10);
  Drop(follower);
}

}  // namespace
