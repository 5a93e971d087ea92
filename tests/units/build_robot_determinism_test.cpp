// One pinned per-tick hash of a trench and of a wide bridge with its ramps, the same in every
// build, and the same for two runs resumed from one save taken mid-job.
#include <gtest/gtest.h>

#include <vector>

#include "build_robot_fixture.h"
#include "units/construction_cells.h"

namespace {

using namespace testing_support;

u64 MixRobotHash(u64 hash, u64 value) { return (hash ^ value) * 0x100000001B3ull; }

class BuildRobotDeterminismTest : public BuildRobotTest {
 protected:
  BuildRobotDeterminismTest() {
    for (i32 y = 0; y < 64; ++y)
      for (i32 x = 0; x < 64; ++x) SetAltitude(x, y, 400 + 12 * x + ((x * 7 + y * 13) % 23));
    for (i32 y = 30; y <= 40; ++y)
      for (i32 x = 41; x <= 44; ++x) {
        SetGround(x, y, 9);
        SetAltitude(x, y, 800);
        cellMaps.heightLayer[CellIndex(x, y)] = 850;
      }
    owner.money = 100000;
  }
  static u64 HashArea(u64 hash, const CBuildRobot& robot, i32 x0, i32 y0) {
    hash = MixRobotHash(hash, robot.position.x | u64(robot.position.y) << 16 | u64(robot.position.z) << 32);
    for (i32 y = y0; y < y0 + 12; ++y)
      for (i32 x = x0; x < x0 + 12; ++x) hash = MixRobotHash(hash, Altitude(x, y));
    return hash;
  }
  // The trench's work ticks from the build step of its first cell on, cell by cell.
  static u64 DigTrench(CBuildRobot& robot, u64 hash, i32 cells) {
    for (i32 c = 0; c < cells && !robot.workCells.IsEmpty(); ++c) {
      if (robot.workTicks < 0 && robot.BuildStep() != kStepBegun) {
        robot.AdvanceToNextCell();
        continue;
      }
      while (robot.WorkTick()) hash = HashArea(hash, robot, 14, 14);
      hash = HashArea(hash, robot, 14, 14);
      robot.AdvanceToNextCell();
    }
    return hash;
  }
  // A bridge job from its planned state: ramps and pieces until nothing is left.
  static u64 BuildBridge(CBuildRobot& robot, u64 hash) {
    for (i32 step = 0; step < 40 && robot.HasWorkLeft(); ++step) {
      if (robot.BuildStep() == kStepBegun)
        while (robot.WorkTick()) hash = HashArea(hash, robot, 37, 30);
      hash = HashArea(hash, robot, 37, 30);
      robot.AdvanceToNextCell();
    }
    return hash;
  }
  CBuildRobot* Trench() {
    CBuildRobot* robot = Robot(16, 24);
    robot->SetBuildKind(kJobTrench);
    EXPECT_EQ(robot->PlanConstruction(16, 16, 0, 22, 20, 0), 1);
    return robot;
  }
};

TEST_F(BuildRobotDeterminismTest, ATrenchHasOnePinnedHash) {
  CBuildRobot* robot = Trench();
  const u64 hash = DigTrench(*robot, 0xCBF29CE484222325ull, 100);
  EXPECT_TRUE(robot->workCells.IsEmpty());
  EXPECT_EQ(hash, 0xe002d349bbb6a123ull) << std::hex << hash;
}

TEST_F(BuildRobotDeterminismTest, AWideBridgeWithRampsHasOnePinnedHash) {
  CBuildRobot* robot = Robot(37, 33);
  robot->SetBuildKind(kJobWideBridge);
  ASSERT_EQ(robot->PlanConstruction(40, 33, 0, 45, 33, 0), 1);
  ASSERT_EQ(robot->startRampPending, 1);
  const u64 hash = BuildBridge(*robot, 0xCBF29CE484222325ull);
  EXPECT_EQ(robot->HasWorkLeft(), 0);
  EXPECT_EQ(owner.money, 100000 - 12 * kBridgePrice) << "twelve pieces paid at once";
  EXPECT_TRUE(robot->terrainCells.IsEmpty()) << "both ramps were shaped";
  EXPECT_EQ(robot->endRampPending, 0);
  EXPECT_EQ(hash, 0x29d9c7bf68167193ull) << std::hex << hash;
}

TEST_F(BuildRobotDeterminismTest, TwoRunsFromOneMidJobSaveAgree) {
  CBuildRobot* robot = Trench();
  DigTrench(*robot, 0, 3);
  ASSERT_FALSE(robot->workCells.IsEmpty());
  // Saved without its player, which a whole game's save would carry beside it.
  robot->player = nullptr;
  const std::vector<u8> saved = SaveObject(robot);
  robot->player = &owner;
  const std::vector<u16> altitudes(cellMaps.altitude, cellMaps.altitude + ::kMapCells);
  u64 hashes[2] = {};
  for (u64& hash : hashes) {
    std::copy(altitudes.begin(), altitudes.end(), cellMaps.altitude);
    CRefPtr<CBuildRobot> resumed;
    resumed.Attach(LoadObject<CBuildRobot>(saved, kClassBuildRobot));
    ASSERT_TRUE(resumed);
    resumed->player = &owner;
    hash = DigTrench(*resumed, 0xCBF29CE484222325ull, 100);
  }
  EXPECT_EQ(hashes[0], hashes[1]);
  std::copy(altitudes.begin(), altitudes.end(), cellMaps.altitude);
  EXPECT_EQ(DigTrench(*robot, 0xCBF29CE484222325ull, 100), hashes[0]) << "the unit that was saved";
}

}  // namespace
