// Units entering and leaving the map: marks, goal flags and list codes on placement, the
// ground test, and removal undoing every mark and give-way link.
#include <gtest/gtest.h>

#include "unit_fixture.h"

namespace {

using namespace testing_support;

// Works with the common unit records, "Tank" on the ground and "Copter" in the air; a test that
// needs other records loads them itself.
class UnitPlacementTest : public UnitTest {
 protected:
  UnitPlacementTest() { LoadUnitRecords(); }
};

// The goal flags carry the facing's upper four bits in bits 4 to 7, options 4 and 8 in bits 2 and
// 3 and the altitude mode in the lowest two. Facing 64 on plain ground gives 0xFF4C; on layer 1,
// or for a landed aircraft, the mode is 3 and the value 0xFF4F.
TEST_F(UnitPlacementTest, PlacingMarksTheCellAndResetsTheGoal) {
  // Layer 1 needs a floor here before the second case can stand on it.
  cellMaps.cellWords[CellIndex(10, 10)] |= kCellLayer1Floor;
  struct Case {
    const char* record;
    i32 layer;
    u32 extraFlags;
    u32 occupancy;
    u16 goalFlags;
    bool landed;
  };
  const Case cases[] = {
      {"Tank", 0, 0, kCellIdleUnit, 0xFF4C, false},
      {"Tank", 1, 0, kCellIdleUnit, 0xFF4F, false},
      {"Copter", 0, 0, kCellIdleUnit, 0xFF4F, true},
      {"Tank", 0, kUnitBusy, kCellBusyUnit, 0xFF4C, false},
      {"Tank", 0, kUnitHeld, kCellBusyUnit, 0xFF4C, false},
  };
  for (const Case& c : cases) {
    CUnit* unit = Make(c.record, &red);
    // The flags are set before placing because the kind of mark is chosen at that moment: busy and
    // held units leave another one than idle units.
    unit->flags |= c.extraFlags;
    red.calls.clear();
    ASSERT_EQ(unit->PlaceAtCell(10, 10, c.layer, 64, 1), 1) << c.record << " " << c.layer;
    EXPECT_EQ(Occupancy(10, 10, c.layer), c.occupancy) << c.record;
    EXPECT_EQ(unit->goalFlags, c.goalFlags) << c.record << " " << c.layer;
    EXPECT_EQ((unit->flags & kUnitLanded) != 0, c.landed) << c.record;
    EXPECT_TRUE(unit->flags & kUnitListed);
    EXPECT_EQ(red.calls, (std::vector<RecordingOwner::Call>{{'+', 1}}));
    EXPECT_EQ(unit->goalX, 10);
    EXPECT_EQ(unit->stepCurve, kStraightCurve);
    // Reason 1 takes the unit off the map without a call to its owner, but the cell must be free
    // again for the next case.
    unit->Remove(1, nullptr);
    EXPECT_EQ(Occupancy(10, 10, c.layer), 0u) << c.record;
  }
}

// A unit stands as high as its body and the part in its first weapon slot: its cell's top,
// which shots and standing objects meet, and its eye take both in, however often it is placed.
TEST_F(UnitPlacementTest, AUnitStandsAsHighAsItsBodyWithItsFirstWeaponOnTop) {
  ParRecord hull = UnitRecordOf("Hull", kGroundMovement);
  SetNameField(hull, 4, "HullMesh");
  ParRecord barrel = CrewRecord("Barrel", kClassWeapon, 44, {80, 108, 168});
  SetNameField(barrel, 4, "BarrelMesh");
  LoadUnitRecords({hull, barrel});
  AddMesh("HullMesh");
  AddMesh("BarrelMesh");
  // The fake meshes have no size of their own, so the hook supplies it by name: 300 for the hull
  // and 40 for the barrel.
  MeshHooks().height = [](const FakeMesh& mesh) -> u16 { return mesh.name == "HullMesh" ? 300 : 40; };
  struct Case {
    const char* name;
    i32 weaponSlot;  // -1: unarmed
    u16 height;
  };
  const Case cases[] = {{"unarmed", -1, 300}, {"armed in the first slot", 0, 340}, {"armed in the second slot", 1, 300}};
  for (const Case& c : cases) {
    CUnit* unit = Make("Hull", &red);
    EXPECT_EQ(unit->height, 300) << c.name << ": the record gives the body alone";
    if (c.weaponSlot >= 0) {
      auto* weapon = new TWeapon;
      ASSERT_TRUE(weapon->InitFromRecord(GetRecordIdByName("Barrel")));
      unit->weapons[c.weaponSlot].Reset(weapon);
      // Gives up the reference held since creation; from here on the slot keeps the weapon alive.
      weapon->Release();
    }
    // Placing twice shows that the height is worked out afresh. Adding the weapon to the stored
    // height each time would give 380 on the second round.
    for (i32 placing = 0; placing < 2; ++placing) {
      ASSERT_EQ(unit->PlaceAtCell(10, 10, 0, 0, 1), 1) << c.name;
      EXPECT_EQ(unit->height, c.height) << c.name << ", placing " << placing;
      EXPECT_EQ(Top(10, 10), u16(unit->GetStandingHeight(10, 10, 0) + c.height)) << c.name;
      // The eye lies twice the height above the position, so the weapon's 40 raises it by 80.
      EXPECT_EQ(unit->GetEyeHeight(), i32(unit->position.z) + 2 * c.height) << c.name;
      unit->Remove(1, nullptr);
    }
    for (CRefPtr<CGeneric>& slot : unit->weapons) slot.Release();
  }
}

// The ground test comes before any change: on failure the flags, the cell and the owner's list are
// as before. Forcing skips the refusal and marks the cell.
TEST_F(UnitPlacementTest, AFailedGroundTestChangesNothingUnlessForced) {
  cellMaps.cellWords[CellIndex(5, 5)] = 11;  // a ground kind of no class
  CUnit* unit = Make("Tank", &red);
  const u32 flagsBefore = unit->flags;
  EXPECT_EQ(unit->PlaceAtCell(5, 5, 0, 0, 1), 0);
  EXPECT_EQ(unit->flags, flagsBefore);
  EXPECT_EQ(Occupancy(5, 5), 0u);
  EXPECT_TRUE(red.calls.empty());
  EXPECT_EQ(unit->CanStandAt(5, 5, 0), 0);

  EXPECT_EQ(unit->PlaceAtCellEx(5, 5, 0, 0, 1, 1, 0, 0), 1) << "force places";
  EXPECT_EQ(Occupancy(5, 5), kCellIdleUnit);
  EXPECT_FALSE(unit->flags & kUnitListed) << "list code 0 leaves the list alone";
  EXPECT_TRUE(red.calls.empty());
}

// The floor maps hold what stands on a cell: a cell passes while nothing raises it.
TEST_F(UnitPlacementTest, CanStandAtWantsPlainGroundOnTheSurface) {
  CUnit* unit = Make("Tank", &red);
  cellMaps.altitude[CellIndex(3, 3)] = 500;
  Top(3, 3) = 500;
  EXPECT_EQ(unit->CanStandAt(3, 3, 0), 1);
  Top(3, 3) = 800;
  EXPECT_EQ(unit->CanStandAt(3, 3, 0), 0) << "something stands there";
  cellMaps.cellWords[CellIndex(4, 4)] |= kCellLayer1Floor;
  EXPECT_EQ(unit->CanStandAt(4, 4, 1), 0);
  EXPECT_EQ(unit->CanStandAt(-1, 4, 0), 0) << "off the map";
}

// Links are stored at both ends, so removing the unit in the middle must mend two neighbours: the
// one it waited for forgets it, and the one waiting for it gets the cell.
TEST_F(UnitPlacementTest, RemovalDissolvesBothGiveWayLinks) {
  // A at (10, 10) waits for B east of it and is waited for by C north of it, which steps south.
  CUnit* a = Place("Tank", &red, 10, 10);
  CUnit* b = Place("Tank", &red, 11, 10);
  CUnit* c = Place("Tank", &red, 10, 9);
  a->flags |= kUnitWaiting;
  // The upper four bits of waitDirs concern the unit waiting for this one, the lower four the unit
  // it waits for itself; 15 stands for none.
  a->waitDirs = u8(2 << 4 | 1);
  b->waitDirs = u8(3 << 4 | kNoWaitDir);
  c->flags |= kUnitWaiting;
  red.calls.clear();
  a->Remove(0, nullptr);
  EXPECT_EQ(b->waitDirs >> 4, 15) << "B loses its waiter";
  // The cell does not become empty. It passes straight to the waiter, so no other unit can slip in
  // between.
  EXPECT_EQ(Occupancy(10, 10), kCellReserved) << "C reserves the freed cell";
  EXPECT_TRUE(c->flags & kUnitStepping);
  EXPECT_TRUE(c->flags & kUnitReleased);
  EXPECT_FALSE(c->flags & kUnitWaiting);
  EXPECT_EQ(c->stepCountdown, 1) << "a resting waiter starts at once";
  EXPECT_FALSE(a->flags & (kUnitWaiting | kUnitReleased | kUnitListed));
  EXPECT_EQ(red.calls, (std::vector<RecordingOwner::Call>{{'-', 1}}));
}

// Reason 0 tells the owner to take the unit off its list with code 1, and reason 2 does so with
// code 4. Reason 1 tells it nothing, and the unit stays listed. The cell is freed in all three
// cases.
TEST_F(UnitPlacementTest, RemovalCodesByReason) {
  struct Case {
    i32 reason;
    std::vector<RecordingOwner::Call> calls;
    bool listed;
  };
  const Case cases[] = {{0, {{'-', 1}}, false}, {1, {}, true}, {2, {{'-', 4}}, false}};
  for (const Case& c : cases) {
    CUnit* unit = Place("Tank", &red, 30, 30);
    red.calls.clear();
    unit->Remove(c.reason, nullptr);
    EXPECT_EQ(red.calls, c.calls) << c.reason;
    EXPECT_EQ((unit->flags & kUnitListed) != 0, c.listed) << c.reason;
    EXPECT_EQ(Occupancy(30, 30), 0u);
  }
}

// A stepping unit holds two cells. The second is found from its queued step, here south from (12,
// 12), and would stay reserved for good if removal freed just the cell underfoot.
TEST_F(UnitPlacementTest, RemovingAStepperFreesTheCellAhead) {
  CUnit* unit = Place("Tank", &red, 12, 12);
  unit->flags |= kUnitStepping;
  unit->pathSteps = 2;  // south
  // Reserves the cell by hand, since no planner has run to do it.
  unit->MarkCells(kCellReserved, 12, 13, 0, 0);
  unit->Remove(0, nullptr);
  EXPECT_EQ(Occupancy(12, 12), 0u);
  EXPECT_EQ(Occupancy(12, 13), 0u);
  EXPECT_FALSE(unit->flags & kUnitStepping);
}

}  // namespace
