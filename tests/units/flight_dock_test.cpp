// Aircraft and what stands below them: docking over a supply building at the dock height, and a
// landed aircraft whose lowest level is held asking the holder to make way.
#include <gtest/gtest.h>

#include "buildings/building.h"
#include "flight_fixture.h"

namespace {

using namespace testing_support;

// The depot starts as a vehicle record whose class id and building kind are overwritten, so
// creating an object from it yields a supply building. CBuilding is added to the classes for that
// creation to succeed.
class FlightDockTest : public FlightTest {
 protected:
  FlightDockTest() {
    ParRecord depot = VehicleRecord("Depot", kClassUnit);
    depot.fields[kValueClassId] = Num(kClassBuilding);
    depot.fields[kValueBuildingKind] = Num(kBuildingKindSupply);
    LoadFlightRecords({depot});
    classes.Add<CBuilding>(kClassBuilding);
  }
};

TEST_F(FlightDockTest, DockingHoldsTheDockHeightAndEndsOnTheService) {
  CUnit* copter = Aloft(20, 20, 3);
  copter->crewFlags |= kCrewCanDrive;
  CBuilding* depot = static_cast<CBuilding*>(CreateObjectFromRecord(GetRecordIdByName("Depot"), &red, 1));
  ASSERT_NE(depot, nullptr);
  depot->PlaceAtCell(20, 20, 0, 0, 1);
  depot->MarkCells(kCellStructure, 20, 20, 0, -1);
  CMapPos dock;
  u8 dockFacing = 0;
  depot->GetDockPoint(&dock, &dockFacing);
  // Guards the height check at the end: if the dock lay at the hover height, an aircraft that
  // never changed altitude would pass too.
  ASSERT_NE(dock.z, copter->position.z);
  copter->SetCommand(14);
  ASSERT_EQ(copter->GetState(), kUnitStateToSupply);
  bool servedState = false;
  // Until the service begins, each tick must still show kUnitStateToSupply, so a detour through
  // another state fails here instead of being hidden by a later success.
  for (i32 t = 0; t < 400 && !servedState; ++t) {
    Tick({copter});
    servedState = copter->GetState() == kUnitStateOnSupply;
    if (!servedState) {
      ASSERT_EQ(copter->GetState(), kUnitStateToSupply) << "tick " << t;
    }
  }
  EXPECT_TRUE(servedState);
  EXPECT_EQ(copter->position.z, dock.z) << "at the dock height";
  EXPECT_FALSE(copter->flags & kUnitLanded);
  depot->Uninitialize();
  depot->Release();
}

TEST_F(FlightDockTest, TurningAtAnAltitudeComesDownToItFacingTheWayAsked) {
  CUnit* copter = Aloft(8, 8, 3, 0);
  // The flight base of 200 puts level 0 at 400, so this asks for 300, a height below the lowest
  // level.
  const u16 altitude = u16(AltitudeLevelHeight(8, 8, 0) - 100);
  copter->SetState(kUnitStateTurning);
  copter->TurnToAtAltitude(128, altitude, 0);
  for (i32 t = 0; t < 400 && (copter->GetState() != kStateIdle || copter->stepCountdown != 0); ++t) Tick({copter});
  EXPECT_EQ(copter->GetState(), kStateIdle);
  EXPECT_EQ(copter->angles.values[0], 128);
  EXPECT_EQ(copter->position.z, altitude);
  EXPECT_LT(copter->airLevels, 16u) << "holding its own cell only";
  EXPECT_EQ(MarkedAirspace(), HeldAirspace({copter}));
}

TEST_F(FlightDockTest, ALandedUnitBelowAHeldLevelAsksTheHolderToMakeWayAndWaits) {
  // The holder goes first because Aloft clears the occupancy of its ground cell, which would wipe
  // the mark of an aircraft already landed there.
  CUnit* holder = Aloft(6, 6, 0);
  CUnit* landed = Aircraft(6, 6);
  landed->animSpeed = 126;
  FlyTo(landed, 6, 6, 2);
  EXPECT_TRUE(landed->flags & kUnitLanded);
  // Waiting is a timed step without movement: a duration above zero with a height change of zero.
  EXPECT_GT(landed->stepDuration, 0) << "it waits";
  EXPECT_EQ(landed->stepDeltaZ, 0);
  EXPECT_TRUE(holder->flags & kUnitReleased) << "asked to make way";
  for (i32 t = 0; t < 300; ++t) Tick({holder, landed});
  EXPECT_FALSE(landed->flags & kUnitLanded) << "up once the level is free";
  EXPECT_GT(EntryNibble(holder->airLevels), EntryNibble(landed->airLevels));
}

}  // namespace
