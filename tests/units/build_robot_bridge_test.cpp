// Bridge jobs of the construction unit over a fixture river: the planned codes and deck heights
// of narrow and wide bridges, with and without stand-on pieces, the ramps at both banks and
// their work.
#include <gtest/gtest.h>

#include "build_robot_fixture.h"
#include "units/construction_cells.h"

namespace {

using namespace testing_support;

using CellList = std::vector<std::vector<i32>>;

// The height of the river's banks, and so the deck height expected of a bridge that starts on one.
constexpr i32 kLand = 400;

// Bridge pieces as the passives' own queries know them.
class TBridgeQueries : public IPassiveQueries {
 public:
  // An object that is no passive gives a null pointer, which is tested before its flags are read.
  bool IsBridgePassive(CGeneric& object) override {
    CPassive* passive = AsPassive(&object);
    return passive && (passive->GetPassiveFlags() & kPassiveBridgeBits) != 0;
  }
};

class BuildRobotBridgeTest : public BuildRobotTest {
 protected:
  BuildRobotBridgeTest() { LayRiver(); }
  static i32 Bridge() { return GetRecordIdByName("Bridge0"); }
  TBridgeQueries bridgeQueries;
  // Needs bridgeQueries to be built first, and is destroyed before it because members go in
  // reverse order.
  ScopedService<IPassiveQueries> bridgeService{passiveQueries, bridgeQueries};
};

TEST_F(BuildRobotBridgeTest, ANarrowBridgeSpansTheRiverAtTheBankHeight) {
  CMapPosArray cells;
  i32 z = 0, top = 0;
  ASSERT_TRUE(EvaluateNarrowBridge({10, 20, 0}, {16, 20, 0}, Bridge(), cells, z, top));
  // The third number is the plan's code, stored in the cell's z: 2 for an end piece, 1 for a span
  // and 0 for a cell outside the bridge. The plan asks for x = 16, but the far bank is reached at
  // 15.
  EXPECT_EQ(Cells(cells), (CellList{{10, 20, 2}, {11, 20, 1}, {12, 20, 1}, {13, 20, 1}, {14, 20, 1},
                                    {15, 20, 2}, {16, 20, 0}}));
  EXPECT_EQ(z, kLand);
  EXPECT_EQ(top, kLand) << "pieces without the stand-on flag add no mesh height";
}

TEST_F(BuildRobotBridgeTest, AWideBridgeSpansTheRiverRowByRow) {
  CMapPosArray cells;
  i32 z = 0, top = 0;
  ASSERT_TRUE(EvaluateWideBridge({10, 20, 0}, {15, 20, 0}, Bridge(), cells, z, top));
  CellList expected;
  // Cells come in pairs across the bridge, (10, 20), (10, 21), (11, 20) and so on, 12 in all, with
  // end pieces at both x = 10 and x = 15.
  for (i32 x = 10; x <= 15; ++x)
    for (i32 y : {20, 21}) expected.push_back({x, y, x == 10 || x == 15 ? 2 : 1});
  EXPECT_EQ(Cells(cells), expected);
  EXPECT_EQ(z, kLand);
}

TEST_F(BuildRobotBridgeTest, ADiagonalPlanKeepsOnlyItsStartingRow) {
  CMapPosArray cells;
  i32 z = 0, top = 0;
  ASSERT_TRUE(EvaluateNarrowBridge({10, 20, 0}, {15, 22, 0}, Bridge(), cells, z, top));
  // The line leaves row 20 on its way to (15, 22). The call still succeeds, but only the first
  // cell has a piece.
  EXPECT_EQ(cells[0].z, 2);
  for (i32 i = 1; i < cells.GetSize(); ++i) EXPECT_EQ(cells[i].z, 0) << i;
}

TEST_F(BuildRobotBridgeTest, StandOnPiecesNeedShallowsAndStopAtLand) {
  // The start becomes shallows and one cell inside the river becomes land. The bridge stops before
  // x = 13 and does not go on at 14, and no end piece closes it.
  SetGround(10, 20, kGroundShallows);
  SetGround(13, 20, 0);
  CMapPosArray cells;
  i32 z = 0, top = 0;
  ASSERT_TRUE(EvaluateNarrowBridge({10, 20, 0}, {15, 20, 0}, GetRecordIdByName("Deck0"), cells, z, top));
  EXPECT_EQ(Cells(cells), (CellList{{10, 20, 2}, {11, 20, 1}, {12, 20, 1}, {13, 20, 0}, {14, 20, 0},
                                    {15, 20, 0}}));
  EXPECT_FALSE(EvaluateNarrowBridge({9, 20, 0}, {15, 20, 0}, GetRecordIdByName("Deck0"), cells, z, top))
      << "plain land cannot carry a stand-on bridge's start";
}

TEST_F(BuildRobotBridgeTest, PlansRefuseTheTunnelLayerAndMissingRecords) {
  CMapPosArray cells;
  i32 z = 0, top = 0;
  // The layer is the z of the start cell; 1 is refused even though the same start on layer 0
  // works.
  EXPECT_FALSE(EvaluateNarrowBridge({10, 20, 1}, {15, 20, 0}, Bridge(), cells, z, top));
  EXPECT_FALSE(EvaluateWideBridge({10, 20, 0}, {15, 20, 0}, -1, cells, z, top));
  EXPECT_TRUE(CanStartNarrowBridgeAt(10, 20, 0, Bridge()));
  EXPECT_TRUE(CanStartWideBridgeAt(10, 20, 0, Bridge()));
  EXPECT_FALSE(CanStartNarrowBridgeAt(5, 20, 0, Bridge())) << "no water ahead";
  EXPECT_FALSE(CanStartNarrowBridgeAt(10, 20, 1, Bridge()));
}

TEST_F(BuildRobotBridgeTest, ANarrowJobShapesItsNearRampFirst) {
  // Three corners of the near ramp are moved off the deck height of 400, so that each needs a
  // different change.
  SetAltitude(10, 20, 380);
  SetAltitude(10, 21, 420);
  SetAltitude(11, 21, 390);
  CBuildRobot* robot = Robot(8, 20);
  robot->SetBuildKind(kJobNarrowBridge);
  ASSERT_EQ(robot->PlanConstruction(10, 20, 0, 16, 20, 0), 1);
  // The plan covers the 7 cells from x = 10 to 16; the last has code 0 and is dropped.
  EXPECT_EQ(robot->workCells.GetSize(), 6) << "cut at the first cell outside the bridge";
  EXPECT_EQ(robot->bridgeStartSide, 2);
  EXPECT_EQ(robot->bridgeEndSide, 3);
  EXPECT_EQ(robot->bridgeHeight, 400);
  EXPECT_EQ(robot->startRampPending, 1);
  EXPECT_EQ(robot->workTicks, 100);
  EXPECT_EQ(std::abs(robot->workCellX - 9) + std::abs(robot->workCellY - 20), 1)
      << "beside the land neighbour of the head";
  struct Entry {
    // The total is the target less the present height. Profile 1 goes to the deck: 400 - 380 = 20
    // and 400 - 420 = -20. Profile 2 goes to 32 below it: 368 - 390 = -22.
    i32 x, y, profile, total;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;
  for (const CTerrainCell& c : robot->terrainCells) entries.push_back({c.x, c.y, c.profile, c.total});
  // The first three entries are the near ramp and the other four the far one. Corner (11, 20) is
  // not listed, as the river bed there is already low enough.
  EXPECT_EQ(robot->rampCellCount, 3);
  const std::vector<Entry> expected = {{10, 20, 1, 20}, {10, 21, 1, -20}, {11, 21, 2, -22},
                                       {16, 20, 1, 0},  {15, 20, 2, -32}, {16, 21, 1, 0},
                                       {15, 21, 2, -32}};
  EXPECT_EQ(entries.size(), expected.size());
  // Stops at the shorter list, so a wrong size is reported without reading past an end.
  for (size_t i = 0; i < std::min(entries.size(), expected.size()); ++i)
    EXPECT_EQ(entries[i], expected[i]) << i;

  ASSERT_EQ(robot->BuildStep(), kStepBegun);
  // WorkTick answers nonzero while work is left, so this runs the near ramp to its end.
  while (robot->WorkTick()) {
  }
  EXPECT_EQ(Altitude(10, 20), 400);
  EXPECT_EQ(Altitude(10, 21), 400);
  EXPECT_EQ(Altitude(11, 21), 368) << "a water corner above D - 32 comes down to it";
  EXPECT_EQ(Altitude(11, 20), kRiverBed) << "one below it stays";
  EXPECT_EQ(robot->rampCellCount, 0);
  // The three finished corners have left the list: 7 - 3 = 4.
  EXPECT_EQ(robot->terrainCells.GetSize(), 4) << "the far ramp waits";
  // With the ramp done, this moves on to the first bridge piece, segment 0, and clears the pending
  // flag.
  EXPECT_EQ(robot->AdvanceToNextCell(), 1);
  EXPECT_EQ(robot->startRampPending, 0);
  EXPECT_EQ(robot->segmentIndex, 0);
}

TEST_F(BuildRobotBridgeTest, StandOnBridgesPlanNoRamps) {
  SetGround(10, 20, kGroundShallows);
  CBuildRobot* robot = Robot(8, 20, "Decker");
  robot->SetBuildKind(kJobNarrowBridge);
  ASSERT_EQ(robot->PlanConstruction(10, 20, 0, 15, 20, 0), 1);
  EXPECT_TRUE(robot->terrainCells.IsEmpty());
  EXPECT_EQ(robot->startRampPending, 0);
  EXPECT_EQ(robot->segmentIndex, 0);
  EXPECT_EQ(std::abs(robot->workCellX - 10) + std::abs(robot->workCellY - 20), 1)
      << "beside the first piece";
}

TEST_F(BuildRobotBridgeTest, TheFarRampFallsBackToTheUnitsOwnCell) {
  CBuildRobot* robot = Robot(30, 30);
  robot->SetBuildKind(kJobNarrowBridge);
  // The state that a plan and the finished pieces would leave is set by hand, with one corner for
  // the far ramp.
  robot->endRampNeeded = 1;
  robot->bridgeEndSide = 3;
  robot->lastCell = {15, 20, 3};
  CTerrainCell corner;
  corner.x = 16, corner.y = 20, corner.profile = 1;
  robot->terrainCells.Add(corner);
  ASSERT_EQ(robot->AdvanceBridgeWork(), 1);
  EXPECT_EQ(robot->endRampPending, 1);
  // The robot stands far from the ramp and works from where it is, so the job goes on and does not
  // wait for a cell beside it.
  EXPECT_EQ(robot->workCellX, 30);
  EXPECT_EQ(robot->workCellY, 30);
  EXPECT_EQ(robot->rampCellCount, 1);
  EXPECT_EQ(robot->rampRect, (CCellRect{13, 17, 20, 24}));
  EXPECT_EQ(robot->ComputeWorkCell(), 30) << "a pending ramp keeps the work cell";
}

// A narrow bridge set up piece by piece: its head (an end piece on the starting side) and a
// span piece over a bank raised above the deck.
TEST_F(BuildRobotBridgeTest, BridgePiecesWithASiteLowerTheGroundAndAreLaidAtTheDeck) {
  // Set before the groups are loaded again, because the records are built from it.
  bridgeSite = u32(Id(kSiteGroup, 1));
  LoadGroups();
  // The head lowers only the two corners on its river side, x = 11. The span on cell 11 lowers all
  // four corners of its cell and has no side, shown by -1.
  struct Case {
    i32 segment = 0;
    i32 robotX = 0;
    i8 side = 0;
    std::vector<std::vector<i32>> lowered;  // corners {x, y} brought to the deck less 20
  } cases[] = {{0, 9, 2, {{11, 20}, {11, 21}}}, {1, 10, -1, {{11, 20}, {12, 20}, {11, 21}, {12, 21}}}};
  for (const Case& c : cases) {
    // Raised again in each round, since the round before lowered some of these corners.
    for (i32 y = 20; y <= 21; ++y)
      for (i32 x = 10; x <= 12; ++x) SetAltitude(x, y, 450);
    CBuildRobot* robot = Robot(c.robotX, 21);
    robot->SetBuildKind(kJobNarrowBridge);
    // The cells are filled in directly, without PlanConstruction, so no ramps are planned and
    // BuildStep starts with the piece itself.
    for (i32 x = 10; x <= 15; ++x) robot->workCells.Add({u16(x), 20, u16(x == 10 || x == 15 ? 2 : 1)});
    robot->segmentIndex = c.segment;
    robot->bridgeDeckZ = robot->bridgeHeight = kLand;
    robot->bridgeStartSide = 2;
    robot->bridgeEndSide = 3;
    // Less than a piece costs: the step must begin all the same and take nothing yet.
    owner.money = 1;
    ASSERT_EQ(robot->BuildStep(), kStepBegun) << c.segment;
    EXPECT_EQ(owner.money, 1);
    // Keeps the site alive while the robot drops its own reference at the end of the work.
    CRefPtr<CGeneric> held(robot->workObject.Get());
    auto* site = dynamic_cast<CConstructionSite*>(held.Get());
    ASSERT_NE(site, nullptr) << c.segment;
    EXPECT_EQ(site->bridgeZ, kLand);
    EXPECT_EQ(site->bridgeSide, c.side) << c.segment;
    EXPECT_EQ(site->player, &owner);
    for (const std::vector<i32>& corner : c.lowered)
      EXPECT_EQ(Altitude(corner[0], corner[1]), kLand - 20) << c.segment << ": " << corner[0] << "," << corner[1];
    CPassive* piece = site->GetBuiltObject();
    ASSERT_NE(piece, nullptr);
    // The extra reference lets the piece be checked after the site is done with it, and the kept
    // list takes charge of it.
    kept.push_back(piece);
    piece->AddRef();
    EXPECT_EQ(piece->GetRecordGroup() >> 16, kBridgeGroup);
    owner.money = 1000;
    // The robot and the site have to move in turns, as the site gets its ticks only from here. The
    // limit ends a job that makes no progress, and the checks below then fail.
    for (i32 ticks = 0; robot->WorkTick() && ticks < 1000; ++ticks) site->Tick(0);
    // The price is taken once, while the work runs, and not at its start.
    EXPECT_EQ(owner.money, 1000 - kBridgePrice) << c.segment;
    EXPECT_TRUE(piece->IsInBlockGrid()) << c.segment;
    EXPECT_EQ(piece->position.z, kLand) << "laid at the deck";
    EXPECT_FALSE(robot->workObject);
  }
}

TEST_F(BuildRobotBridgeTest, APlanFromABridgeKeepsItsHeight) {
  auto* piece = AsPassive(CreateObjectFromRecord(Bridge(), nullptr, 1));
  ASSERT_NE(piece, nullptr);
  kept.push_back(piece);
  // Placed at 450, 50 above the banks, so the height found by the plan can only come from this
  // piece.
  ASSERT_EQ(piece->PlaceBridge(10, 20, 64, 450, -1), 1);
  // The start cell is marked as bridge ground by hand, so that the plan sees a bridge there to
  // join.
  SetGround(10, 20, kGroundBridge);
  CMapPosArray cells;
  i32 z = 0, top = 0;
  ASSERT_TRUE(EvaluateNarrowBridge({10, 20, 0}, {16, 20, 0}, Bridge(), cells, z, top));
  EXPECT_EQ(Cells(cells), (CellList{{10, 20, 2}, {11, 20, 1}, {12, 20, 1}, {13, 20, 1}, {14, 20, 1},
                                    {15, 20, 2}, {16, 20, 0}}));
  EXPECT_EQ(z, 450) << "the deck of the bridge joined";
}

}  // namespace
