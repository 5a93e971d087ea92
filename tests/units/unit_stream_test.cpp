// The unit's stream form against its field table, outside values made safe on loading, and the
// marks and step queue rebuilt after a load.
#include <gtest/gtest.h>

#include "objects/order.h"
#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"
#include "support/saved_bytes.h"
#include "support/unit_bytes.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

class UnitStreamTest : public UnitTest {
 protected:
  UnitStreamTest() { LoadUnitRecords(); }
};

// The expected bytes come from a separate writer fed with UnitFields, so the order and width of
// the stored fields are checked against something other than Save itself. A reload and second save
// then cover the reading side.
TEST_F(UnitStreamTest, UnitPartFollowsTheFieldTableAndSurvivesAReload) {
  CUnit* unit = Make("Tank", nullptr);
  UnitFields f;
  // The values mostly differ from each other and use several bytes where the field has them, so
  // that swapped, shortened or byte-reversed fields change the output.
  f.goalX = 7, f.goalY = 9, f.goalFlags = 0xA5C3, f.goalAltitude = 0x0456;
  f.pathSteps = 0x1122334455667788ull, f.airLevels = 0x0102030405060708ull;
  f.savedPathSteps = 0x8877665544332211ull;
  f.routeGoalX = 3, f.routeGoalY = 4, f.makeWayCost = 0xFFFE, f.waitDirs = 0x8F;
  f.waitTicks = 11, f.stepDuration = 12, f.stepCountdown = 13;
  f.stepEndX = 0x1480, f.stepEndY = 0x1580, f.stepEndZ = 0x2010;
  f.stepCurve = 0x93, f.stepEndDir = 0x40, f.stepArcEnd = 0x30, f.stepEndPose = 0x0102;
  f.stepDeltaX = 0xFF00, f.stepDeltaY = 0x0100, f.stepDeltaZ = 0xFFF0;
  f.stepDeltaDir = 0xE0, f.stepArcDelta = 0xD0, f.stepDeltaPose = 0x0203;
  f.bank = 0xFC, f.stepEndPitch = 5, f.stepDeltaPitch = 0xFB, f.animSpeed = 100, f.animPhase = 17;
  f.height = 300, f.enterCountdown = 20, f.linkedPoint[0] = 0x0A80, f.linkedPoint[1] = 0x0B80;
  // 0xFE is -2, crew seat 0. Both choices have to be valid here, as loading replaces invalid ones
  // and the second save would then differ.
  f.linkedPoint[2] = 0x2000, f.mineSweepCountdown = 6, f.weaponChoiceA = 2, f.weaponChoiceB = 0xFE;
  f.rangeA = 9, f.rangeB = 7, f.crewExitArgument = 0xDEADBEEF;

  unit->goalX = f.goalX, unit->goalY = f.goalY, unit->goalFlags = f.goalFlags;
  unit->goalAltitude = f.goalAltitude, unit->pathSteps = f.pathSteps, unit->airLevels = f.airLevels;
  unit->savedPathSteps = f.savedPathSteps, unit->routeGoalX = f.routeGoalX;
  // The table holds raw unsigned words; the casts give the signed members the same bits, so 0xFFFE
  // is stored as -2.
  unit->routeGoalY = f.routeGoalY, unit->makeWayCost = i16(f.makeWayCost), unit->waitDirs = f.waitDirs;
  unit->waitTicks = f.waitTicks, unit->stepDuration = f.stepDuration;
  unit->stepCountdown = f.stepCountdown, unit->stepEndX = f.stepEndX, unit->stepEndY = f.stepEndY;
  unit->stepEndZ = f.stepEndZ, unit->stepCurve = f.stepCurve, unit->stepEndDir = f.stepEndDir;
  unit->stepArcEnd = f.stepArcEnd, unit->stepEndPose = f.stepEndPose;
  unit->stepDeltaX = i16(f.stepDeltaX), unit->stepDeltaY = i16(f.stepDeltaY);
  unit->stepDeltaZ = i16(f.stepDeltaZ), unit->stepDeltaDir = i8(f.stepDeltaDir);
  unit->stepArcDelta = i8(f.stepArcDelta), unit->stepDeltaPose = i16(f.stepDeltaPose);
  unit->bank = i8(f.bank), unit->stepEndPitch = f.stepEndPitch;
  unit->stepDeltaPitch = i8(f.stepDeltaPitch), unit->animSpeed = f.animSpeed;
  unit->animPhase = f.animPhase, unit->height = f.height, unit->enterCountdown = i8(f.enterCountdown);
  unit->linkedPoint = {f.linkedPoint[0], f.linkedPoint[1], f.linkedPoint[2]};
  unit->mineSweepCountdown = i8(f.mineSweepCountdown), unit->weaponChoiceA = i8(f.weaponChoiceA);
  unit->weaponChoiceB = i8(f.weaponChoiceB), unit->rangeA = i8(f.rangeA), unit->rangeB = i8(f.rangeB);
  unit->crewExitArgument = f.crewExitArgument;

  // The qualified call bypasses the virtual Save and writes only the base part, which must come
  // out unchanged in front of the unit's own bytes.
  const std::vector<u8> base = SavedBytes([&](CStream& s) { unit->CCommandableObject::Save(s); });
  const std::vector<u8> whole = SavedBytes([&](CStream& s) { unit->Save(s); });
  const std::vector<u8> tail = UnitTailBytes(f);
  // The tests below find fields by counting back 106 bytes from the end of the form. A change in
  // the size of the unit part has to be carried over to them.
  ASSERT_EQ(tail.size(), 106u);
  std::vector<u8> expected = base;
  PutBytes(expected, tail);
  EXPECT_EQ(whole, expected);

  const std::vector<u8> saved = SaveObject(unit);
  CRefPtr<CUnit> loaded;
  loaded.Attach(LoadObject<CUnit>(saved, kClassUnit));
  ASSERT_TRUE(loaded);
  // The region route is not part of the stored form, so a loaded unit starts with none.
  EXPECT_EQ(loaded->routeRegions.GetSize(), 0);
  EXPECT_EQ(SaveObject(loaded.Get()), saved) << "a re-save is the same bytes";
}

TEST_F(UnitStreamTest, OutsideValuesAreMadeSafe) {
  CUnit* unit = Make("Tank", nullptr);
  // 8 is the first value past the four slots, which take 0 to 7. Seats take -2 to -10, so -11 is
  // the first value past them. Both load as -1, no choice.
  unit->weaponChoiceA = 8;     // past the slots
  unit->weaponChoiceB = -11;   // past the seats
  // The low four bits select the curve: 0x2C gives 12. The whole byte is then replaced by the
  // straight curve, so the upper bits go as well.
  unit->stepCurve = 0x2C;      // curve 12 does not exist
  unit->rangeA = -10;
  CRefPtr<CUnit> loaded;
  u32 state = 0;
  loaded.Attach(LoadObject<CUnit>(SaveObject(unit), kClassUnit, &state));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->weaponChoiceA, -1);
  EXPECT_EQ(loaded->weaponChoiceB, -1);
  EXPECT_EQ(loaded->stepCurve, kStraightCurve);
  // Ranges are not checked on loading; even a negative one comes through unchanged.
  EXPECT_EQ(loaded->rangeA, -10);
}

TEST_F(UnitStreamTest, AnEffectReferenceOfAnotherClassLoadsAsNullAndFailsTheStream) {
  // The order class is registered so that the stream can build the object. The failure then comes
  // from its being the wrong class for the field, not from an unknown class.
  classes.Add<COrder>(kClassOrder, &CreatePooledOrder);
  CUnit* unit = Make("Tank", nullptr);
  std::vector<u8> bytes = SaveObject(unit);
  // The first motion effect's null token lies 68 bytes into the unit part, which ends the form.
  const size_t at = bytes.size() - 106 + 68;
  // Confirms that the offset still hits a null token before the bytes are replaced; after a change
  // of layout the test would otherwise damage some other field.
  ASSERT_EQ(std::vector<u8>(bytes.begin() + at, bytes.begin() + at + 4), NullReference());
  const std::vector<u8> order = FirstReference(2, kClassOrder, BuildOrderData(OrderForm{}));
  // The four-byte token gives way to a full reference with the order's data, so everything behind
  // it moves back.
  bytes.erase(bytes.begin() + at, bytes.begin() + at + 4);
  bytes.insert(bytes.begin() + at, order.begin(), order.end());
  u32 state = 0;
  CRefPtr<CUnit> loaded;
  loaded.Attach(LoadObject<CUnit>(bytes, kClassUnit, &state));
  EXPECT_EQ(state, u32(kStreamFailed));
  // The test accepts either outcome, no unit at all or a unit whose effect is null; in neither
  // case may the order end up in the effect's place.
  if (loaded) {
    EXPECT_FALSE(loaded->motionEffects[0]);
  }
}

TEST_F(UnitStreamTest, RegisterRebuildsTheMarksOfALoadedUnit) {
  CUnit* stepping = Place("Tank", &red, 10, 10);
  stepping->flags |= kUnitStepping | kUnitMoving;
  // Steps take three bits each with the next one lowest, and their number sits above
  // kStepCountShift: 1, 1, 2 is east, east, south.
  stepping->pathSteps = (3ull << kStepCountShift) | (2u << 6) | (1u << 3) | 1u;  // east, east, south
  stepping->savedPathSteps = (2ull << kStepCountShift) | 0x9;
  CUnit* aloft = Place("Copter", &red, 20, 20);
  aloft->flags &= ~kUnitLanded;
  // Each half of the byte holds a level plus one: 3 in the low half is level 2, 5 in the high half
  // is level 4.
  aloft->airLevels = 0x53;  // enters at level 2, leaves at level 4
  // Wipes the marks made by Place, so that those found below can only come from Register.
  std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
  stepping->Register();
  EXPECT_EQ(Occupancy(10, 10), kCellReserved) << "a moving unit reserves its own cell";
  EXPECT_EQ(Occupancy(11, 10), kCellReserved) << "and the cell it steps into";
  EXPECT_EQ(stepping->pathSteps, (3ull << kStepCountShift) | (2u << 6) | (1u << 3) | 1u)
      << "a ground unit keeps its steps; its region route is planned again at its next step choice";
  EXPECT_TRUE(stepping->routeToRebuild);
  EXPECT_EQ(stepping->savedPathSteps, (2ull << kStepCountShift) | 0x9) << "no movement decision reads it";

  aloft->Register();
  // Bit n stands for level n: levels 2 to 4 widened by one on each side are bits 1 to 5, which is
  // 0x3E.
  EXPECT_EQ(cellMaps.flier[CellIndex(20, 20)], 0x3E) << "levels 2..4 with a margin of one";
  EXPECT_EQ(Occupancy(20, 20), 0u) << "an aircraft aloft marks airspace, not the ground";
}

// Until its first tick a registered unit saves the route fields it was loaded with, so a game
// saved straight after its load equals its file; once they changed, or it ticked, it saves
// what it holds.
TEST_F(UnitStreamTest, ARegisteredUnitSavesItsLoadedRouteUntilItTicks) {
  // An aircraft aloft: its queued steps are cut at the load.
  CUnit* unit = Make("Copter", nullptr);
  // The flags are set by hand because the unit was made but not placed; Register then finds an
  // aircraft in mid-step with steps still queued.
  unit->flags |= kUnitOnMap | kUnitStepping | kUnitMoving;
  unit->flags &= ~kUnitLanded;
  const u64 queue = (3ull << kStepCountShift) | (2u << 6) | (1u << 3) | 1u;
  unit->pathSteps = queue;
  unit->savedPathSteps = (2ull << kStepCountShift) | 0x9;
  // The step queue lies 6 bytes into the unit part, which ends the form.
  const auto savedQueue = [&] {
    const std::vector<u8> bytes = SaveObject(unit);
    u64 value = 0;
    if (bytes.size() < 106) return value;
    // Puts the eight little-endian bytes together from the highest down. A form shorter than the
    // unit part has already returned 0 above.
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[bytes.size() - 106 + 6 + size_t(i)];
    return value;
  };
  const std::vector<u8> file = SaveObject(unit);
  unit->Register();
  // Of the three queued steps only the first, 1, remains, together with the flag that the route
  // was amended.
  EXPECT_EQ(unit->pathSteps, kStepsRouteAmended | 1u) << "the route code re-plans";
  // The member already holds the cut queue, yet the save still writes the loaded one.
  EXPECT_EQ(SaveObject(unit), file);
  unit->pathSteps = kStepsRouteAmended | 2u;  // another unit's request came first
  EXPECT_EQ(savedQueue(), kStepsRouteAmended | 2u);
  // With the value Register left put back, the file's bytes return. The choice therefore depends
  // on whether the field still holds that value, not on whether it was ever written.
  unit->pathSteps = kStepsRouteAmended | 1u;
  EXPECT_EQ(SaveObject(unit), file);
  unit->Tick(0);
  // After a tick the loaded copy no longer counts, and the save writes the unit's present queue.
  EXPECT_EQ(savedQueue(), unit->pathSteps);
  EXPECT_NE(savedQueue(), queue);
}

// A unit standing without queued steps has no route to re-plan: loaded and registered, it goes
// on as the unsaved one, so one tick later both save the same bytes.
TEST_F(UnitStreamTest, AnIdleUnitLoadedGoesOnAsTheUnsavedOne) {
  struct Route {
    const char* what;
    u64 pathSteps;
    u64 savedPathSteps;
  };
  const Route routes[] = {
      {"facing only", 3u, 0u},
      {"facing and the flags of its last walk", kStepsOnTarget | 2u, 0u},
      {"a copy of a queue given up", 0u, (1ull << kStepCountShift) | kStepsRouteAmended | 2u},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.what);
    CUnit* unit = Place("Tank", nullptr, 12, 12);
    unit->pathSteps = route.pathSteps;
    unit->savedPathSteps = route.savedPathSteps;
    const std::vector<u8> file = SaveObject(unit);
    unit->Tick(0);
    // The bytes of the unit that simply went on for one tick are what the loaded one has to match.
    const std::vector<u8> unsaved = SaveObject(unit);
    // The loaded unit registers on the same cell, so the first has to leave it; otherwise the two
    // would meet there and could behave differently.
    unit->Remove(0, nullptr);

    CRefPtr<CUnit> loaded;
    loaded.Attach(LoadObject<CUnit>(file, kClassUnit));
    ASSERT_TRUE(loaded);
    loaded->Register();
    // Checked before the tick, since Register alone must not change what is saved.
    EXPECT_EQ(SaveObject(loaded.Get()), file) << "saved at once, the file again";
    loaded->Tick(0);
    EXPECT_EQ(SaveObject(loaded.Get()), unsaved);
    loaded->Remove(0, nullptr);
  }
}

}  // namespace
