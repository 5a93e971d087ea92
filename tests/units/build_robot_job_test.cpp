// Building jobs of the construction unit: the work states from the start command to idle,
// paying through a construction frame or at once, waiting for money, and leaving the work.
#include <gtest/gtest.h>

#include "build_robot_fixture.h"
#include "units/place_near_object.h"

namespace {

using namespace testing_support;

using States = std::vector<i32>;

// Takes building jobs through the unit's states and checks the money and the references it holds.
// SetBuildingJob picks the work object: the construction frame if the building's record names one,
// else the building itself. StartBuildingJob begins only beside the site, so AtWorkCell finds that
// cell before it puts a unit there. Behave then moves the states on, while RunStates also drives
// the frame. Other tests set states, flags or corner heights directly to check single rules.
class BuildRobotJobTest : public BuildRobotTest {
 protected:
  // A robot given the job of building the record at (10, 10), standing at its work cell.
  CBuildRobot* AtWorkCell(const char* record, i32 jobX = 10) {
    // The scout only finds the work cell. It stays on the map four rows from the site, so a second
    // unit is created to do the work.
    CBuildRobot* scout = Robot(jobX, 14);
    scout->SetBuildingJob(jobX, 10, 0, 0, GetRecordIdByName(record));
    // This call does the search and returns x; GetWorkCellY reads the y it left, so it has to come
    // second.
    const i32 x = scout->ComputeWorkCell();
    const i32 y = scout->GetWorkCellY();
    EXPECT_TRUE(scout->IsWorkCell(x, y, 0)) << x << "," << y;
    scout->AbortJob(1);
    CBuildRobot* robot = Robot(x, y);
    robot->crewFlags |= kCrewCanDrive;
    robot->SetBuildingJob(jobX, 10, 0, 0, GetRecordIdByName(record));
    return robot;
  }
};

TEST_F(BuildRobotJobTest, AFramedBuildingIsPlacedAndTheFrameTakesThePriceInInstalments) {
  owner.money = 5000;
  CBuildRobot* robot = AtWorkCell("Hall");
  ASSERT_TRUE(robot->workObject);
  ASSERT_NE(robot->workObject.Get(), robot->pendingBuilding.Get()) << "the frame is the work object";
  robot->StartBuildingJob();
  EXPECT_EQ(robot->GetState(), kRobotPrepare);
  EXPECT_EQ(RunStates(*robot), (States{33, 34, 36, 38, 39, 0}));
  CObjectRef<CMapObject> found;
  CBuilding* placed = AsBuilding(FindObjectAtCell(3, 10, 10, 0, found, nullptr));
  ASSERT_NE(placed, nullptr);
  // The cell holds the frame and not the Hall: the unit is idle again while the building is still
  // unfinished, and the frame carries the Hall's price of 1000.
  EXPECT_EQ(placed->kind, u32(kBuildingFrame));
  EXPECT_EQ(placed->totalCost, 1000);
  EXPECT_EQ(placed->instalment, 201);
  EXPECT_EQ(owner.money, 5000) << "the frame pays as it builds, not the robot";
  EXPECT_FALSE(robot->pendingBuilding);
}

TEST_F(BuildRobotJobTest, AnyMoneyStartsAFramedBuilding) {
  // 1 of a price of 1000 is enough, since the frame pays as it builds; the states are the same as
  // with 5000.
  owner.money = 1;
  CBuildRobot* robot = AtWorkCell("Hall");
  robot->StartBuildingJob();
  EXPECT_EQ(RunStates(*robot), (States{33, 34, 36, 38, 39, 0}));
}

TEST_F(BuildRobotJobTest, ShortOfMoneyTheUnitWaitsAndReportsOnlyWithoutAny) {
  struct Case {
    i32 money;
    bool reports;
  };
  i32 jobX = 10;
  for (const Case c : {Case{0, true}, Case{100, false}}) {
    owner.money = c.money;
    CBuildRobot* robot = AtWorkCell("Shed", jobX);
    // The first Shed and its units stay on the map, so the next case moves ten cells along.
    jobX += 10;
    EXPECT_EQ(robot->workObject.Get(), robot->pendingBuilding.Get());
    robot->StartBuildingJob();
    for (i32 t = 0; t < 20 && robot->GetState() != kRobotWaiting; ++t) robot->Behave();
    EXPECT_EQ(robot->GetState(), kRobotWaiting) << c.money;
    std::vector<i32> reports;
    for (i32 t = 0; t < 60; ++t) {
      robot->Behave();
      // A value of 20 marks the tick of a report. 60 ticks leave room for two reports 20 apart,
      // wherever the count stood when the loop began.
      if (robot->animTicks == 20) reports.push_back(t);
    }
    if (c.reports) {
      ASSERT_GE(reports.size(), 2u);
      EXPECT_EQ(reports[1] - reports[0], 20) << "low materials every 20 ticks";
    } else {
      EXPECT_TRUE(reports.empty()) << "some money: silent retries";
    }
    EXPECT_EQ(robot->GetState(), kRobotWaiting);
    owner.money = 300;
    robot->Behave();
    if (!c.reports) {
      EXPECT_EQ(robot->GetState(), kRobotWorking) << "the retry was this tick";
    }
    // A unit that was reporting may have to finish its 20-tick count before it tries the money
    // again. The silent one has already left the waiting state and skips this loop.
    for (i32 t = 0; t < 21 && robot->GetState() == kRobotWaiting; ++t) robot->Behave();
    EXPECT_NE(robot->GetState(), kRobotWaiting);
    RunStates(*robot);
    EXPECT_EQ(owner.money, 0) << "the price is paid at once";
  }
}

TEST_F(BuildRobotJobTest, TwoCellsAwayTheJobDoesNotStart) {
  CBuildRobot* robot = Robot(10, 12);
  // With the flag set, as in AtWorkCell, the distance is what stops the job: the near work cell is
  // (10, 11), one short of the unit.
  robot->crewFlags |= kCrewCanDrive;
  robot->SetBuildingJob(10, 10, 0, 0, GetRecordIdByName("Hall"));
  robot->StartBuildingJob();
  EXPECT_EQ(robot->GetState(), kStateIdle);
  EXPECT_EQ(robot->animTicks, 0) << "no animation";
  EXPECT_EQ(robot->buildKind, kJobBuilding) << "the job stays for the script";
}

TEST_F(BuildRobotJobTest, ACommandWhileWorkingEndsTheAnimationAndStartsAgain) {
  owner.money = 5000;
  CBuildRobot* robot = AtWorkCell("Hall");
  robot->StartBuildingJob();
  // Only Behave runs, not WorkFrame, so the frame makes no progress that could end the work before
  // the second command.
  for (i32 t = 0; t < 40 && robot->GetState() != kRobotWorking; ++t) robot->Behave();
  ASSERT_EQ(robot->GetState(), kRobotWorking);
  robot->pendingBuilding.Reset(robot->workObject.Get());
  robot->StartBuildingJob();
  EXPECT_EQ(robot->GetState(), kRobotEndThenRestart);
  for (i32 t = 0; t < 10 && robot->GetState() == kRobotEndThenRestart; ++t) robot->Behave();
  EXPECT_EQ(robot->GetState(), kRobotPrepare);
}

TEST_F(BuildRobotJobTest, BadJobsChangeNothing) {
  CBuildRobot* robot = Robot(10, 14);
  const i32 hall = GetRecordIdByName("Hall");
  struct Case {
    i32 x, y, layer, rotation, record;
  };
  // Each case spoils one argument of the accepted job (10, 10, 0, 0, hall): x beyond the 64 cells,
  // layer 2, rotations 4 and -1, and two ids without a record, as group 7 is not loaded.
  for (const Case c : {Case{70, 10, 0, 0, hall}, Case{10, 10, 2, 0, hall}, Case{10, 10, 0, 4, hall},
                       Case{10, 10, 0, -1, hall}, Case{10, 10, 0, 0, Id(7, 0)}, Case{10, 10, 0, 0, -1}}) {
    robot->SetBuildingJob(c.x, c.y, c.layer, c.rotation, c.record);
    EXPECT_EQ(robot->buildKind, kJobNone) << c.x << " " << c.layer << " " << c.rotation;
    EXPECT_FALSE(robot->workObject);
  }
  // Comes last, since it would refuse the cases above for this reason instead of their own.
  owner.race = 1;
  robot->SetBuildingJob(10, 10, 0, 0, hall);
  EXPECT_EQ(robot->buildKind, kJobNone) << "another race's record";
}

TEST_F(BuildRobotJobTest, BuildKindsOutsideTheLineAndBridgeJobsLeaveNoJob) {
  CBuildRobot* robot = Robot(10, 14);
  for (i32 kind : {0, 1, 8, -1}) {
    // A valid kind goes in first, so kJobNone afterwards shows that the refused kind cleared the
    // job.
    robot->SetBuildKind(kJobRoad);
    robot->SetBuildKind(kind);
    EXPECT_EQ(robot->GetBuildKind(), kJobNone) << kind;
  }
  for (i32 kind = 2; kind <= 7; ++kind) {
    robot->SetBuildKind(kind);
    EXPECT_EQ(robot->GetBuildKind(), kind);
  }
  // Clearing the plan is not the same as having no job: the kind goes from 7 to kJobRoad, not
  // kJobNone. A workTicks below 0 means that no step has begun.
  robot->ClearWorkPlan();
  EXPECT_EQ(robot->GetBuildKind(), kJobRoad);
  EXPECT_EQ(robot->segmentIndex, -1);
  EXPECT_EQ(robot->workTicks, -1);
}

TEST_F(BuildRobotJobTest, AnAlliedOwnerKeepsTheJobAnyOtherDropsIt) {
  struct Case {
    CObjectOwner* to;
    bool keeps;
  };
  for (const Case c : {Case{&red, true}, Case{&blue, false}, Case{nullptr, false}}) {
    CBuildRobot* robot = Robot(20, 20);
    robot->SetBuildKind(kJobWall);
    robot->ChangePlayer(c.to, 0);
    EXPECT_EQ(robot->GetBuildKind(), c.keeps ? kJobWall : kJobNone);
  }
}

TEST_F(BuildRobotJobTest, CommandsAndPricesFollowTheRecord) {
  CBuildRobot* robot = Robot(20, 20);
  CBuildRobot* idler = Robot(22, 20, "Idler");
  for (i32 command = 29; command <= 34; ++command) {
    EXPECT_EQ(robot->IsCommandAvailable(command), 1) << command;
    EXPECT_EQ(idler->IsCommandAvailable(command), 0) << command;
    EXPECT_EQ(idler->GetCommandPrice(command), 0);
  }
  EXPECT_EQ(robot->GetCommandPrice(31), kWallPrice);
  EXPECT_EQ(robot->GetCommandPrice(33), kBridgePrice);
  EXPECT_EQ(robot->GetCommandPrice(34), kBridgePrice);
  // A price of 0 does not mean that the command is closed: 29 is available to this unit.
  EXPECT_EQ(robot->GetCommandPrice(29), 0);
}

TEST_F(BuildRobotJobTest, ConstructingOnlyInTheStatesOfRunningWork) {
  CBuildRobot* robot = Robot(20, 20);
  robot->SetBuildKind(kJobWall);
  for (i32 state = 32; state <= 42; ++state) {
    robot->SetState(state);
    // True for 33, 34 and 36 to 40, seven of the eleven states tried; 35 lies inside the range but
    // does not count.
    const bool running = state >= 33 && state <= 40 && state != 35;
    EXPECT_EQ(robot->IsConstructing(), running ? 1 : 0) << state;
  }
  robot->SetState(kStateIdle);
}

TEST_F(BuildRobotJobTest, TheCellWorkedOnAndTheWorkLeftAsScriptsSeeThem) {
  cellMaps.cellWords[CellIndex(20, 20)] |= kCellLayer1Floor;
  CBuildRobot* robot = Robot(20, 20);
  robot->position.z = u16(1 << 13);  // on the tunnel layer
  CGeneric* script = robot;
  EXPECT_EQ(script->GetTargetCellLevel(), 1) << "no job: the unit's own layer";
  robot->SetBuildKind(kJobNarrowBridge);
  robot->startRampPending = 1;
  robot->workCellX = 7, robot->workCellY = 8;
  EXPECT_EQ(script->GetTargetCellX(), 7);
  EXPECT_EQ(script->GetTargetCellY(), 8);
  EXPECT_EQ(script->GetTargetCellLevel(), 0) << "a pending ramp is on the surface";
  EXPECT_EQ(script->HasWorkLeft(), 1);
  robot->startRampPending = 0;
  EXPECT_EQ(script->HasWorkLeft(), 0);
  robot->SetBuildingJob(10, 10, 0, 0, GetRecordIdByName("Hall"));
  EXPECT_EQ(script->GetBuildKind(), kJobBuilding);
  EXPECT_EQ(script->HasWorkLeft(), 0) << "a building job has no cells";
  // The unit was placed on layer 0, so the layer bit is cleared before the destructor removes it
  // from the map.
  robot->position.z = 0;
}

TEST_F(BuildRobotJobTest, TheBuildingStepEndsWhenTheFramesStatusByteHasAnEventBit) {
  owner.money = 5000;
  CBuildRobot* robot = AtWorkCell("Hall");
  robot->StartBuildingJob();
  CBuilding* frame = AsBuilding(robot->workObject.Get());
  ASSERT_NE(frame, nullptr);
  for (i32 t = 0; t < 40 && !frame->IsInBlockGrid(); ++t) robot->Behave();
  ASSERT_TRUE(frame->IsInBlockGrid());
  frame->state = u32(kFrameOpening);
  frame->flagByte = 0x20;  // working, no event
  EXPECT_EQ(robot->WorkTick(), 1);
  EXPECT_EQ(robot->workObject.Get(), frame);
  // The byte goes from 0x20 to 0x22. The frame's state was set once, before both ticks, so the
  // added bit is what ends the step.
  frame->flagByte |= 0x02;  // the frame's opening stamp
  EXPECT_EQ(robot->WorkTick(), 0);
  EXPECT_FALSE(robot->workObject);
}

TEST_F(BuildRobotJobTest, TheWorkCellBesideASiteOnASlopeIsTheLevelOne) {
  CBuildRobot* robot = Robot(10, 14);
  robot->SetBuildingJob(10, 10, 0, 0, GetRecordIdByName("Hall"));
  ASSERT_EQ(robot->ComputeWorkCell(), 10);
  EXPECT_EQ(robot->GetWorkCellY(), 11) << "on level ground the nearest side";
  // The south side rises away from the level site: its far corners stand 300 above it.
  const i32 ground = Altitude(10, 10);
  // Altitudes belong to cell corners: (10, 12) and (11, 12) are the far corners of cell (10, 11).
  // Raising them tilts that cell by 300 and leaves the site's own corners, in rows 10 and 11,
  // level.
  SetAltitude(10, 12, ground + 300);
  SetAltitude(11, 12, ground + 300);
  EXPECT_EQ(robot->ComputeWorkCell(), 9) << "the first level side, row by row";
  EXPECT_EQ(robot->GetWorkCellY(), 10);
}

TEST_F(BuildRobotJobTest, TheSearchBesideAFootprintPrefersTheSideLevelWithTheReferenceHeight) {
  CBuildRobot* robot = Robot(10, 14);
  robot->SetBuildingJob(10, 10, 0, 0, GetRecordIdByName("Hall"));
  auto* site = dynamic_cast<CMapObject*>(robot->workObject.Get());
  ASSERT_NE(site, nullptr);
  // The far corners of the sides above the ground: west 0, south and north 300, east 600.
  const i32 ground = Altitude(9, 10);
  for (i32 y : {10, 11}) SetAltitude(12, y, ground + 600);
  for (i32 x : {10, 11}) SetAltitude(x, 12, ground + 300), SetAltitude(x, 9, ground + 300);
  struct Case {
    i32 height;
    i32 x, y;
  };
  // The side whose far corners match the reference is chosen: ground gives the west, ground + 600
  // the east. South and north both stand at 300, and the result is the south, the side towards the
  // unit on row 14, as it is without a reference.
  for (const Case& c : {Case{kNoReferenceHeight, 10, 11}, Case{ground, 9, 10},
                        Case{ground + 300, 10, 11}, Case{ground + 600, 11, 10}}) {
    CPlaceCell found;
    ASSERT_TRUE(FindPlaceNextToFootprint(*site, 10, 10, 0, 0, robot->position, 0, c.height, nullptr,
                                         &found))
        << c.height;
    EXPECT_EQ(found.x, c.x) << c.height;
    EXPECT_EQ(found.y, c.y) << c.height;
  }
}

}  // namespace
