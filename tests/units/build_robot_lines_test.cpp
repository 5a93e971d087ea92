// Line jobs of the construction unit: planning walls and roads between two cells, cells that
// cannot be built, appended segments and the advance from cell to cell.
#include <gtest/gtest.h>

#include <cstdlib>

#include "build_robot_fixture.h"

namespace {

using namespace testing_support;

using CellList = std::vector<std::vector<i32>>;

// Checks how a line job becomes a list of cells and how the unit works through it.
// PlanConstruction lays the cells between two ends and AddWorkCell adds single ones, with z
// telling whether the cell could be built. AdvanceToNextCell drops the front cell and moves to the
// next one that can be built. BuildStep puts the piece or its site on the front cell if the money
// allows, and WorkTick returns 0 once that step is finished. The tests call these by hand, without
// the state machine.
class BuildRobotLinesTest : public BuildRobotTest {
 protected:
  CBuildRobot* Planner(i32 kind) {
    CBuildRobot* robot = Robot(30, 30);
    robot->SetBuildKind(kind);
    return robot;
  }
};

TEST_F(BuildRobotLinesTest, ADiagonalWallHoldsTheCornerCells) {
  CBuildRobot* robot = Planner(kJobWall);
  ASSERT_EQ(robot->PlanConstruction(10, 10, 0, 13, 13, 0), 1);
  const CellList cells = Cells(robot->workCells);
  // Four cells on the diagonal and one corner cell for each of the three steps between them: 4 + 3
  // = 7.
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_EQ(cells.front(), (std::vector<i32>{10, 10, 1}));
  EXPECT_EQ(cells.back(), (std::vector<i32>{13, 13, 1}));
  for (size_t i = 1; i < cells.size(); ++i)
    EXPECT_EQ(std::abs(cells[i][0] - cells[i - 1][0]) + std::abs(cells[i][1] - cells[i - 1][1]), 1)
        << "cells " << i - 1 << " and " << i << " share an edge";
}

TEST_F(BuildRobotLinesTest, ARoadIsTwoCellsWide) {
  CBuildRobot* robot = Planner(kJobRoad);
  ASSERT_EQ(robot->PlanConstruction(10, 10, 0, 14, 10, 0), 1);
  EXPECT_EQ(robot->workCells.GetSize(), 10);
}

TEST_F(BuildRobotLinesTest, LeadingCellsThatCannotBeBuiltAreDropped) {
  SetGround(10, 10, 9);
  SetGround(11, 10, 9);
  SetGround(13, 10, 9);
  CBuildRobot* robot = Planner(kJobWall);
  ASSERT_EQ(robot->PlanConstruction(10, 10, 0, 14, 10, 0), 1);
  // 10 and 11 come before the first cell that can be built and are dropped; 13 stays with flag 0
  // because the plan is no longer empty.
  EXPECT_EQ(Cells(robot->workCells), (CellList{{12, 10, 1}, {13, 10, 0}, {14, 10, 1}}));
  ASSERT_EQ(robot->PlanConstruction(14, 11, 0, 14, 12, 0), 1);
  // Changed after the planning, so the advance has to test the ground again in order to skip this
  // cell.
  SetGround(14, 11, 9);
  EXPECT_EQ(robot->workCells.GetSize(), 5) << "an appended segment keeps every cell";

  std::vector<i32> firstX;
  while (robot->AdvanceToNextCell()) firstX.push_back(robot->workCells[0].x * 100 + robot->workCells[0].y);
  // Entries are x * 100 + y. The first advance passes (13, 10) and stops at (14, 10), the second
  // passes (14, 11) and stops at (14, 12), and the third empties the plan and returns 0.
  EXPECT_EQ(firstX, (std::vector<i32>{1410, 1412})) << "cells that cannot be built are skipped";
  EXPECT_TRUE(robot->workCells.IsEmpty());
  EXPECT_EQ(robot->workCells.GetCapacity(), 0) << "the emptied plan frees its block";
  EXPECT_EQ(robot->lastCell.x, 14);
  EXPECT_EQ(robot->lastCell.y, 12);
  // The skipped cell (14, 11) does not become the previous cell; (14, 10) does.
  EXPECT_EQ(robot->previousCell.x, 14);
  EXPECT_EQ(robot->previousCell.y, 10);
  EXPECT_EQ(robot->AdvanceToNextCell(), 0);
}

TEST_F(BuildRobotLinesTest, PlansRefuseTheTunnelLayerAndCellsOutsideTheWorld) {
  CBuildRobot* robot = Planner(kJobWall);
  // Gives the cell a floor on layer 1, so the refusal cannot come from a missing floor.
  cellMaps.cellWords[CellIndex(10, 10)] |= kCellLayer1Floor;
  EXPECT_EQ(robot->PlanConstruction(10, 10, 1, 12, 10, 0), 0);
  EXPECT_EQ(robot->PlanConstruction(10, 10, 0, 70, 10, 0), 0);
  EXPECT_EQ(robot->AddWorkCell(10, 10, 1), 0);
  EXPECT_EQ(robot->CanWorkOnCell(10, 10, 1), 0);
  SetGround(11, 11, 9);
  // The same cell is refused while the plan is empty and taken, with flag 0, once (12, 11) stands
  // before it.
  EXPECT_EQ(robot->AddWorkCell(11, 11, 0), 0) << "an empty plan takes no cell that cannot be built";
  EXPECT_EQ(robot->AddWorkCell(12, 11, 0), 1);
  EXPECT_EQ(robot->AddWorkCell(11, 11, 0), 1);
  EXPECT_EQ(Cells(robot->workCells), (CellList{{12, 11, 1}, {11, 11, 0}}));
  robot->SetBuildKind(kJobBuilding);
  EXPECT_EQ(robot->PlanConstruction(10, 10, 0, 12, 10, 0), 0);
}

TEST_F(BuildRobotLinesTest, TheCellTestByKindAndGround) {
  struct Case {
    i32 kind;
    u32 ground;
    bool builds;
  };
  const Case cases[] = {{kJobWall, 0, true},         {kJobWall, 7, true},         {kJobWall, 6, false},
                        {kJobWall, 8, false},        {kJobRoad, 11, false},       {kJobFlatTerrain, 11, true},
                        {kJobFlatTerrain, 12, true}, {kJobFlatTerrain, 9, false}, {kJobTrench, 10, false}};
  // Positions have 256 units to a cell: 30 * 256 + 128 = 7808 is the middle of cell 30, far from
  // the cell (12, 12) tested first.
  const CMapPos unit{u16(30 * 256 + 128), u16(30 * 256 + 128), 0};
  for (const Case& c : cases) {
    SetGround(12, 12, c.ground);
    EXPECT_EQ(CanBuildOnCell(c.kind, 12, 12, 0, unit, {0, 0, 64, 64}, 1, 0), c.builds)
        << c.kind << " on " << c.ground;
  }
  SetGround(12, 12, 10);
  EXPECT_TRUE(CanBuildOnCell(kJobTrench, 12, 12, 0, unit, {0, 0, 64, 64}, 1, 1))
      << "the relaxed trench test skips the ground";
  // Marks the unit's own cell as taken. The last argument but one decides: 1 lets the unit's own
  // cell pass, 0 refuses it.
  cellMaps.cellWords[CellIndex(30, 30)] = WithCellObjectMarker(0, 0, 3);
  EXPECT_TRUE(CanBuildOnCell(kJobWall, 30, 30, 0, unit, {0, 0, 64, 64}, 1, 0)) << "the unit's own cell";
  EXPECT_FALSE(CanBuildOnCell(kJobWall, 30, 30, 0, unit, {0, 0, 64, 64}, 0, 0));
}

TEST_F(BuildRobotLinesTest, AWallPieceWithoutASiteNeedsTheWholePriceAndIsPaidAtOnce) {
  CBuildRobot* robot = Robot(30, 31);
  robot->SetBuildKind(kJobWall);
  ASSERT_EQ(robot->AddWorkCell(30, 30, 0), 1);
  ASSERT_EQ(robot->PrepareWork(), 1);
  owner.money = kWallPrice - 1;
  EXPECT_EQ(robot->BuildStep(), kStepRetry);
  EXPECT_FALSE(robot->workObject);
  owner.money = kWallPrice;
  ASSERT_EQ(robot->BuildStep(), kStepBegun);
  EXPECT_EQ(owner.money, 0);
  CPassive* piece = AsPassive(robot->workObject.Get());
  ASSERT_NE(piece, nullptr);
  EXPECT_TRUE(piece->IsInBlockGrid());
  EXPECT_EQ(piece->GetRecordGroup(), Id(kWallGroup, 0));
  EXPECT_EQ(robot->WorkTick(), 0) << "a placed piece is finished";
  EXPECT_FALSE(robot->workObject);
  // The unit has dropped its reference, so the test adds one of its own for the destructor to
  // release.
  kept.push_back(piece);
  piece->AddRef();
}

TEST_F(BuildRobotLinesTest, AWallPieceWithASiteStartsOnAnyMoneyAndTheSiteBuildsIt) {
  // Id(3, 0) is WallSite. The wall records copy this value while loading, so the reload has to
  // follow it and come before the unit is created.
  wallSite = u32(Id(kSiteGroup, 0));
  LoadGroups();
  CBuildRobot* robot = Robot(30, 31);
  robot->SetBuildKind(kJobWall);
  ASSERT_EQ(robot->AddWorkCell(30, 30, 0), 1);
  owner.money = 0;
  EXPECT_EQ(robot->BuildStep(), kStepRetry);
  EXPECT_FALSE(robot->workObject);
  owner.money = 1;
  ASSERT_EQ(robot->BuildStep(), kStepBegun);
  EXPECT_EQ(owner.money, 1) << "the site takes the price as it builds";
  // The unit lets go of the site when the work ends; this reference keeps it alive for the checks
  // after the loop.
  CRefPtr<CGeneric> held(robot->workObject.Get());
  auto* site = dynamic_cast<CConstructionSite*>(held.Get());
  ASSERT_NE(site, nullptr);
  EXPECT_TRUE(site->IsInBlockGrid());
  EXPECT_EQ(site->GetCellX(), 30);
  EXPECT_EQ(site->GetCellY(), 30);
  EXPECT_EQ(site->player, &owner);
  EXPECT_EQ(site->GetVisibleMask(), robot->GetVisibleMask());
  CPassive* piece = site->GetBuiltObject();
  ASSERT_NE(piece, nullptr);
  kept.push_back(piece);
  piece->AddRef();
  EXPECT_EQ(piece->GetRecordGroup(), Id(kWallGroup, 0));
  EXPECT_FALSE(piece->IsInBlockGrid());
  owner.money = 1000;
  i32 ticks = 0;
  // WorkTick is asked before each Tick, so the loop ends on the first call that finds the work
  // done. The limit of 1000 stops a site that never finishes.
  for (; robot->WorkTick() && ticks < 1000; ++ticks) site->Tick(0);
  EXPECT_GE(ticks, 100) << "the piece's build time";
  EXPECT_LT(ticks, 1000);
  EXPECT_EQ(owner.money, 1000 - kWallPrice);
  EXPECT_TRUE(piece->IsInBlockGrid());
  EXPECT_FALSE(site->IsInBlockGrid());
  EXPECT_FALSE(robot->workObject);
}

TEST_F(BuildRobotLinesTest, TheWorkCellOfAWallIsAnEdgeNeighbourAndOfARoadAnyNeighbour) {
  struct Case {
    i32 kind;
    bool diagonalAllowed;
  };
  for (const Case c : {Case{kJobWall, false}, Case{kJobRoad, true}}) {
    CBuildRobot* robot = Robot(40, 40);
    robot->SetBuildKind(c.kind);
    ASSERT_EQ(robot->AddWorkCell(20, 20, 0), 1);
    // Every edge neighbour is taken by a unit; the corners are free.
    for (auto [x, y] : {std::pair{20, 19}, {19, 20}, {21, 20}, {20, 21}})
      cellMaps.cellWords[CellIndex(x, y)] = WithCellObjectMarker(0, 0, kCellIdleUnit);
    CMapPos found;
    ASSERT_EQ(robot->FindWorkCell(c.kind, &found, 1), 1);
    // A corner such as (19, 19) differs from (20, 20) in both x and y, an edge neighbour in just
    // one. With the edges taken the road gets a corner, while the wall's search succeeds without
    // giving one.
    const bool diagonal = found.x != 20 && found.y != 20;
    EXPECT_EQ(diagonal, c.diagonalAllowed) << c.kind;
    EXPECT_TRUE(robot->terrainCells.IsEmpty());
    // Frees the edges, or the markers would carry over into the next case.
    for (auto [x, y] : {std::pair{20, 19}, {19, 20}, {21, 20}, {20, 21}})
      cellMaps.cellWords[CellIndex(x, y)] = 0;
  }
}

}  // namespace
