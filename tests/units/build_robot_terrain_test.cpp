// Terrain work of the construction unit: the trench cross-section with its targets and filters,
// its work ticks, flat terrain, and opening the way out of an enclosed cell.
#include <gtest/gtest.h>

#include <cstdlib>

#include "build_robot_fixture.h"
#include "units/construction_cells.h"

namespace {

using namespace testing_support;

// A planned corner cut down to what the tests compare. Whole vectors are compared, so the order in
// which the plan lists its corners counts too.
struct Corner {
  i32 x, y, profile, target;
  bool operator==(const Corner&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Corner& c) {
  return out << "(" << c.x << "," << c.y << " p" << c.profile << " " << c.target << ")";
}

// The tests run the terrain work by hand. Trench gives a robot a planned line of four cells,
// Planned chooses the corners of the current cell and their targets, BuildStep begins the work and
// WorkTick moves the corners until it returns 0. All of them read and write the shared cellMaps,
// which the constructor lays out as a slope.
class BuildRobotTerrainTest : public BuildRobotTest {
 protected:
  BuildRobotTerrainTest() { SetUpSlope(); }
  // A slope rising 8 a corner towards +x, with nothing on it.
  static void SetUpSlope() {
    for (i32 y = 0; y < 64; ++y)
      for (i32 x = 0; x < 64; ++x) {
        // The height depends on x alone, so corners 19 to 22 are 552, 560, 568 and 576 in every
        // row, and each cell of the trench has the same mean.
        SetAltitude(x, y, 400 + 8 * x);
        cellMaps.cellWords[CellIndex(x, y)] = 0;
        cellMaps.heightLayer[CellIndex(x, y)] = 0;
        cellMaps.cellFlags[CellIndex(x, y)] = 0;
      }
  }
  CBuildRobot* Trench() {
    CBuildRobot* robot = Robot(20, 26);
    robot->SetBuildKind(kJobTrench);
    EXPECT_EQ(robot->PlanConstruction(20, 20, 0, 20, 23, 0), 1);
    // Ten ticks are set by hand so that the expected steps can be worked out as the height
    // difference divided by 10.
    robot->workTicks = 10;
    return robot;
  }
  static std::vector<Corner> Planned(CBuildRobot& robot) {
    // The profile comes first because it fills terrainCells; the targets are then computed for the
    // corners listed there.
    robot.PlanTrenchProfile();
    robot.ComputeTerrainTargets();
    std::vector<Corner> out;
    for (const CTerrainCell& c : robot.terrainCells) out.push_back({c.x, c.y, c.profile, c.target});
    return out;
  }
};

TEST_F(BuildRobotTerrainTest, EndCellsAreShallowAndMiddleCellsDeep) {
  CBuildRobot* robot = Trench();
  // First cell: corners 560, 568, 576, 552 give the mean 564.
  EXPECT_EQ(Planned(*robot),
            (std::vector<Corner>{{20, 20, 1, 484}, {21, 20, 3, 484}, {22, 20, 5, 628}, {19, 20, 5, 628}}));
  // Steps are cut towards zero: (484 - 560) / 10 = -7, (484 - 568) / 10 = -8, (628 - 576) / 10 = 5
  // and (628 - 552) / 10 = 7.
  std::vector<i32> steps;
  for (const CTerrainCell& c : robot->terrainCells) steps.push_back(c.step);
  EXPECT_EQ(steps, (std::vector<i32>{-7, -8, 5, 7}));
  robot->AdvanceToNextCell();
  EXPECT_EQ(Planned(*robot),
            (std::vector<Corner>{{20, 21, 0, 404}, {21, 21, 2, 404}, {19, 21, 4, 692}, {22, 21, 4, 692}}));
  robot->AdvanceToNextCell();
  robot->AdvanceToNextCell();
  EXPECT_EQ(Planned(*robot),
            (std::vector<Corner>{{20, 23, 1, 484}, {21, 23, 3, 484}, {19, 23, 5, 628}, {22, 23, 5, 628}}));
}

TEST_F(BuildRobotTerrainTest, CornersTheTrenchMustNotTouchAreDropped) {
  struct Case {
    const char* what;
    i32 x, y;
    void (*shape)();
  };
  // A cell owns the corners from x to x + 1 and y to y + 1. That is why the road on cell (22, 19)
  // rules out corner (22, 20), and the bridge on cell (18, 20) corner (19, 20).
  const Case cases[] = {
      {"a corner 50 below its target", 20, 20, [] {
         // Heights 400, 700, 700, 700 have the mean 625, so the dug target is 545 and this corner
         // already lies 145 below it.
         for (i32 x : {19, 21, 22}) SetAltitude(x, 20, 700);
         SetAltitude(20, 20, 400);
       }},
      {"a parapet 50 above its target", 19, 20, [] {
         // The mean is 525 and the parapet target 589, so the corner at 900 stands 311 above it.
         for (i32 x : {20, 21, 22}) SetAltitude(x, 20, 400);
         SetAltitude(19, 20, 900);
       }},
      {"a corner under liquid", 21, 20, [] { cellMaps.heightLayer[CellIndex(21, 20)] = 600; }},
      {"a corner of a road", 22, 20, [] { SetGround(22, 19, kGroundRoad); }},
      {"a corner under a bridge", 19, 20,
       [] { cellMaps.cellWords[CellIndex(18, 20)] = WithCellObjectMarker(0, 0, kOccupantBridge); }},
      {"a corner of a marked cell", 21, 20, [] { cellMaps.cellFlags[CellIndex(21, 20)] = 0x08; }},
  };
  for (const Case& c : cases) {
    SetUpSlope();
    c.shape();
    CBuildRobot* robot = Trench();
    for (const Corner& corner : Planned(*robot))
      EXPECT_FALSE(corner.x == c.x && corner.y == c.y) << c.what;
    // Without this check an empty plan would pass every case.
    EXPECT_FALSE(robot->terrainCells.IsEmpty()) << c.what;
  }
}

// With zero ticks there is nothing to divide by, so the step falls back to 1 in the direction of
// the total.
TEST_F(BuildRobotTerrainTest, WithoutWorkTicksEveryStepIsOne) {
  CBuildRobot* robot = Trench();
  robot->workTicks = 0;
  Planned(*robot);
  for (const CTerrainCell& c : robot->terrainCells) EXPECT_EQ(c.step, c.total > 0 ? 1 : -1);
}

// The quotient is held within -127 to 127, so -1000 / 2 = -500 gives -127. A quotient that rounds
// to 0 becomes 1 or -1 so that the corner still moves; only a difference of 0 gives the step 0.
TEST_F(BuildRobotTerrainTest, AStepTooLargeForItsByteSaturates) {
  EXPECT_EQ(TerrainStepOf(-1000, 2), -127);
  EXPECT_EQ(TerrainStepOf(1000, 1), 127);
  EXPECT_EQ(TerrainStepOf(5, 10), 1);
  EXPECT_EQ(TerrainStepOf(-5, 10), -1);
  EXPECT_EQ(TerrainStepOf(0, 10), 0);
}

TEST_F(BuildRobotTerrainTest, TheTrenchIsDugOverItsTicksAndEndsAtItsTargets) {
  CBuildRobot* robot = Trench();
  ASSERT_EQ(robot->BuildStep(), kStepBegun);
  const std::vector<Corner> planned = Planned(*robot);
  robot->BuildStep();
  i32 ticks = 0;
  while (robot->WorkTick()) ++ticks;
  // The steps alone do not reach the targets: corner (20, 20) needs -76, but ten steps of -7 make
  // -70. The work must therefore settle the remaining 6 before it ends.
  EXPECT_EQ(ticks, 10);
  EXPECT_TRUE(robot->terrainCells.IsEmpty());
  for (const Corner& c : planned) EXPECT_EQ(Altitude(c.x, c.y), c.target) << c;
  EXPECT_EQ(robot->workTicks, -1);
  EXPECT_EQ(robot->WorkTick(), 0);
}

TEST_F(BuildRobotTerrainTest, NoCornerMovesBy64OrMoreInATick) {
  CBuildRobot* robot = Trench();
  robot->BuildStep();
  robot->terrainCells[0].step = 100;
  robot->terrainCells[0].total = 1000;
  const i32 before = Altitude(robot->terrainCells[0].x, robot->terrainCells[0].y);
  robot->WorkTick();
  // The corner stays exactly where it was: a step of 100 is left out, not cut down to a smaller
  // one.
  EXPECT_EQ(Altitude(20, 20), before);
}

TEST_F(BuildRobotTerrainTest, FlatTerrainLevelsTheSelectedCornersToTheirMean) {
  for (i32 y = 0; y < 64; ++y)
    for (i32 x = 0; x < 64; ++x) SetAltitude(x, y, 400 + 40 * x);
  CBuildRobot* robot = Robot(24, 24);
  robot->SetBuildKind(kJobFlatTerrain);
  ASSERT_EQ(robot->AddWorkCell(22, 22, 0), 1);
  ASSERT_EQ(robot->PrepareWork(), 1);
  EXPECT_EQ(robot->flattenMask, 0xFu) << "every corner lies 20 from the mean of its neighbourhood";
  EXPECT_EQ(robot->flattenHeight, 400 + 40 * 22 + 20);
  // Columns 22 and 23 are 1280 and 1320, with the mean 1300, so each of the four corners has 20 to
  // go and 80 is their sum. That gives 20 ticks, and 20 / 20 makes the step 1.
  EXPECT_EQ(robot->workTicks, 64 * 80 / 256);
  EXPECT_EQ(robot->flattenStep, 1);
  ASSERT_EQ(robot->BuildStep(), kStepBegun);
  while (robot->WorkTick()) {
  }
  for (i32 y : {22, 23})
    for (i32 x : {22, 23}) EXPECT_EQ(Altitude(x, y), robot->flattenHeight) << x << "," << y;
}

TEST_F(BuildRobotTerrainTest, AHugeFlatteningFactorKeepsTheWorkTicksInRange) {
  for (i32 y = 0; y < 64; ++y)
    for (i32 x = 0; x < 64; ++x) SetAltitude(x, y, 400 + 200 * (x % 2));
  CBuildRobot* robot = Robot(24, 24, "Leveller");
  robot->SetBuildKind(kJobFlatTerrain);
  ASSERT_EQ(robot->AddWorkCell(22, 22, 0), 1);
  ASSERT_EQ(robot->PrepareWork(), 1);
  EXPECT_EQ(robot->workTicks, 0x7FFFFFFF) << "the product is taken in 64 bits and kept in range";
  EXPECT_EQ(robot->flattenStep, 1);
}

TEST_F(BuildRobotTerrainTest, FlatGroundNeedsNoLevelling) {
  for (u16& h : cellMaps.altitude) h = 400;
  // One corner 10 higher than the rest is still flat enough, so PrepareWork returns 0 and a single
  // Behave takes the robot from preparing to idle.
  SetAltitude(23, 23, 410);
  CBuildRobot* robot = Robot(24, 24);
  robot->crewFlags |= kCrewCanDrive;
  robot->SetBuildKind(kJobFlatTerrain);
  ASSERT_EQ(robot->AddWorkCell(22, 22, 0), 1);
  EXPECT_EQ(robot->PrepareWork(), 0);
  robot->SetState(kRobotPrepare);
  robot->Behave();
  EXPECT_EQ(robot->GetState(), kStateIdle);
  EXPECT_EQ(robot->animTicks, 0) << "no animation";
}

TEST_F(BuildRobotTerrainTest, AnEnclosedUnitOpensOnlyTheFirstPassableEdge) {
  CBuildRobot* robot = Robot(30, 30);
  robot->SetBuildKind(kJobTrench);
  struct Case {
    std::vector<std::pair<i32, i32>> walls;  // neighbours made impassable
    i32 cx, cy, bit;                          // the step bit expected open
  };
  // The ways are tried in turn from (30, 29) through (31, 29) and on around the unit. An edge
  // between two cells is stored in one of them, so the way to (31, 31) is a bit of that cell,
  // while the way to (29, 29) is the same bit of the unit's own cell.
  const Case cases[] = {{{}, 30, 30, 4},
                        {{{30, 29}}, 30, 30, 7},
                        {{{30, 29}, {31, 29}, {31, 30}}, 31, 31, 6},
                        {{{30, 29}, {31, 29}, {31, 30}, {31, 31}, {30, 31}, {29, 31}, {29, 30}}, 30, 30, 6}};
  for (const Case& c : cases) {
    // Bits 4 to 7 of a cell word hold the open steps; clearing them in the 5 by 5 block closes the
    // unit in again for each case.
    for (i32 y = 28; y <= 32; ++y)
      for (i32 x = 28; x <= 32; ++x) cellMaps.cellWords[CellIndex(x, y)] &= ~0xF0u;
    for (i32 y = 29; y <= 31; ++y)
      for (i32 x = 29; x <= 31; ++x) SetGround(x, y, 0);
    for (auto [x, y] : c.walls) SetGround(x, y, 9);
    robot->OpenEnclosure();
    i32 open = 0;
    for (i32 y = 28; y <= 32; ++y)
      for (i32 x = 28; x <= 32; ++x) open += __builtin_popcount(cellMaps.cellWords[CellIndex(x, y)] & 0xF0u);
    EXPECT_EQ(open, 1);
    EXPECT_TRUE(cellMaps.cellWords[CellIndex(c.cx, c.cy)] & (1u << c.bit)) << c.bit;
    robot->OpenEnclosure();
    open = 0;
    for (i32 y = 28; y <= 32; ++y)
      for (i32 x = 28; x <= 32; ++x) open += __builtin_popcount(cellMaps.cellWords[CellIndex(x, y)] & 0xF0u);
    EXPECT_EQ(open, 1) << "an open way is left as it is";
  }
}

}  // namespace
