// Motion effects and track marks: the rear-corner tile test, one track mark a cell on the
// track tiles only, and the pairs of effects a moving unit starts and a standing one ends.
#include <gtest/gtest.h>

#include <cstring>

#include "effects/attached_effect.h"
#include "effects/effect.h"
#include "gamedata/path_regions.h"
#include "gamedata/record_entry.h"
#include "gamedata/terrain_set.h"
#include "support/path_maps.h"
#include "units/movement_budgets.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

using testing_support::kMapCells;
// A bit number, not a mask: the tests shift 1 by it.
constexpr u32 kTrackTile = 1;

// Prepares a tank whose record names a track mark, a flat open map and a terrain set in which one
// surface kind takes tracks. Tests paint corners with that kind, then either ask the corner test
// directly or drive the unit across and count the effects left in the block lists.
class MotionEffectsTest : public UnitTest {
 protected:
  MotionEffectsTest() {
    classes.Add<CEffect>(kClassEffect, &CreatePooledEffect<CEffect>)
        .Add<CAttachedEffect>(kClassAttachedEffect, &CreatePooledEffect<CAttachedEffect>);
    ParFile file;
    ParRecord tank = UnitRecordOf("Tank", kGroundMovement);
    tank.fields[kValueTerrainAccess] = Num(4);
    file.groups.push_back(ParGroup{0, kClassOwnedObject, {tank}});
    file.groups.push_back(ParGroup{0, kClassEffect, {TrackRecord("TrackA"), TrackRecord("TrackB")}});
    AddFile(++fileNumber, file);
    EXPECT_EQ(Load({fileNumber}), 1);
    // Written after loading, because the id of TrackA is not known until the records are in.
    GetMutableRecordEntry(GetRecordIdByName("Tank"))
        ->SetValue(kValueFirstMotionEffect + 2 * kTrackMark, u32(GetRecordIdByName("TrackA")));
    level.SetRectangle(0, 0, kMapCells, kMapCells);
    OpenSteps({0, 0, kMapCells, kMapCells}, true);
    UpdatePathSectors(level, {0, 0, kMapCells, kMapCells}, 0);
    movementBudgets->InitUnitBudgets();
    std::memset(cellMaps.surface, 0, sizeof cellMaps.surface);
    std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
    // The terrain set outlives the test, so its mask is saved here and put back by the destructor.
    previousMask = terrainSet.surfaceMaskB;
    terrainSet.surfaceMaskB = 1u << kTrackTile;
  }
  ~MotionEffectsTest() override {
    terrainSet.surfaceMaskB = previousMask;
    std::memset(cellMaps.surface, 0, sizeof cellMaps.surface);
    ClearPathSectors();
  }
  // A track mark: lives long, marks the second cell bit.
  static ParRecord TrackRecord(const char* name) {
    ParRecord record = MeshRecord(name, kClassEffect, {"Small"});
    record.fields.resize(60, Num(0));
    for (u32 field : {12u, 14u, 16u}) record.fields[field] = Num(u32(-1));
    // Far longer than the 2000 ticks that two calls of Drive can take, so no mark expires before
    // it is counted.
    record.fields[kEffectValueLifetime] = Num(10000);
    record.fields[kEffectValueFlags] = Num(kEffectSecondMark);
    return record;
  }
  // Surface kinds belong to corners: cell (x, y) touches the corners from (x, y) to (x + 1, y +
  // 1).
  static void PaintCorner(i32 x, i32 y, u32 kind) { cellMaps.surface[CellIndex(x, y)] = u8(kind); }
  // Counts by class id, so attached effects, which have a class of their own, are left out.
  static i32 CountMarks() {
    i32 n = 0;
    for (i32 block = 0; block < kBlockCount; ++block)
      WalkBlockList(block, [&](CObjectBase* entry) { n += entry->GetClassId() == kClassEffect; });
    return n;
  }
  static void Drive(CUnit* unit, i32 x, i32 y) {
    unit->SetGoal(x, y, 0, 0xFF, 0xFF, -1);
    unit->SetState(kUnitStateMoving);
    // Waits for the state and the moving flag, since a segment may still be running when one of
    // them has changed. The limit of 1000 ticks ends the loop for a stuck unit, and the caller's
    // cell check then fails.
    for (i32 t = 0; t < 1000 && (unit->GetState() == kUnitStateMoving || (unit->flags & kUnitMoving)); ++t) {
      movementBudgets->AdvanceMovementBudgets();
      unit->Behave();
    }
  }
  u32 previousMask = 0;
};

TEST_F(MotionEffectsTest, TheRearCornersOfTheCellEnteredDecide) {
  CUnit* unit = Place("Tank", &red, 10, 10);
  // Only corner (10, 11) is a track tile: the south-west corner of cell (10, 10).
  PaintCorner(10, 11, kTrackTile);
  struct Case {
    i32 d;
    i32 answer;
  };
  // Entering northward the rear corners are (10, 11) and (11, 11); from the north-east
  // (direction 7, toward south-west) only (11, 10).
  const Case cases[] = {{0, 0}, {1, 0}, {5, 1}, {7, 0}, {8, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(unit->IsOnGroundMask(1u << kTrackTile, 10, 10, 0, c.d), c.answer) << c.d;
  // With the second corner painted, northward entry has both (10, 11) and (11, 11) and now passes.
  PaintCorner(11, 11, kTrackTile);
  EXPECT_EQ(unit->IsOnGroundMask(1u << kTrackTile, 10, 10, 0, 0), 1);
  EXPECT_EQ(unit->IsOnGroundMask(0, 10, 10, 0, 0), 0) << "an empty mask holds nowhere";
}

TEST_F(MotionEffectsTest, OneTrackMarkACellOnlyOnTrackTiles) {
  for (i32 x : {4, 5})
    for (i32 y : {10, 11}) PaintCorner(x, y, kTrackTile);
  CUnit* unit = Place("Tank", &red, 2, 10);
  // Faces the unit east, the way it is about to drive.
  unit->angles.values[0] = 64;
  Drive(unit, 8, 10);
  ASSERT_EQ(unit->GetCellX(), 8);
  EXPECT_EQ(CountMarks(), 2) << "cells 4 and 5 entered eastward over track tiles";
  for (i32 x : {4, 5}) EXPECT_TRUE(cellMaps.cellFlags[CellIndex(x, 10)] & kCellSecondEffect) << x;
  // Going west, the rear corners lie at x + 1. Corners 4 and 5 therefore qualify cells 3 and 4;
  // cell 4 already has its mark, so the total rises from 2 to 3.
  Drive(unit, 2, 10);
  ASSERT_EQ(unit->GetCellX(), 2);
  EXPECT_EQ(CountMarks(), 3) << "westward cell 3 is new; 4 and 5 keep their one mark";
  EXPECT_TRUE(cellMaps.cellFlags[CellIndex(3, 10)] & kCellSecondEffect);
}

TEST_F(MotionEffectsTest, EndingAnEmptyPairDoesNothing) {
  CUnit* unit = Place("Tank", &red, 10, 10);
  // An effect id of -1 means there is nothing to start, and with both slots empty there is nothing
  // to end either.
  unit->AttachEffectPair(0, -1, 60, 60, 1, 1);
  EXPECT_FALSE(unit->motionEffects[0]);
  EXPECT_FALSE(unit->motionEffects[1]);
}

TEST_F(MotionEffectsTest, APairAtPointSixtyStandsOnTheUnitAndHasNoSecond) {
  CUnit* unit = Place("Tank", &red, 10, 10);
  // The first argument picks the pair: 0 is motionEffects, 1 is groundEffects.
  unit->AttachEffectPair(1, GetRecordIdByName("TrackA"), 60, 60, 1, 0);
  ASSERT_TRUE(unit->groundEffects[0]);
  EXPECT_EQ(unit->groundEffects[0]->position.x, unit->position.x);
  EXPECT_EQ(unit->groundEffects[0]->position.y, unit->position.y);
  EXPECT_FALSE(unit->groundEffects[1]);
  // The same call with -1 ends the running effect and must empty the slot.
  unit->AttachEffectPair(1, -1);
  EXPECT_FALSE(unit->groundEffects[0]);
}

}  // namespace
