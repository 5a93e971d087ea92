// The slot's saved-unit buffers: saving units of a world by kind and area, restoring them at a
// place, appending, moving and sorting buffers, and the buffers' stream form.
#include "players/saved_unit_buffers.h"

#include <gtest/gtest.h>

#include <vector>

#include "container_fixture.h"
#include "gamedata/parameter_database.h"
#include "objects/commandable_object.h"
#include "objects/object_creation.h"
#include "player_fixture.h"
#include "players/global_player.h"
#include "players/player.h"
#include "data_writers/le_bytes.h"
#include "support/player_container_bytes.h"

namespace {

using namespace testing_support;

// Runs the buffer operations of one player slot with simple doubles around it: units whose limits
// are plain fields, a maker that produces such units, and a place search with a fixed answer.
// Tests put units in the player's list, save them into numbered buffers, and read back record ids
// or hit points to see what was kept and in which order. The stream tests build their expected
// bytes from a separate description of the form, so saving and loading are not checked merely
// against each other.
class TSavable : public CCommandableObject {
 public:
  u32 GetClassId() const override { return kClassUnit; }
  u16 GetHitPoints() override { return hitPoints; }
  u16 GetMaxHitPoints() override { return maxPoints; }
  u16 GetExperienceLevel() override { return level; }
  i32 PlaceAtCell(i32 x, i32 y, i32 layer, u8, i32) override {
    placedAt = {u16(x), u16(y), u16(layer)};
    return 1;
  }
  u16 maxPoints = 100;
  u16 level = 0;
  CMapPos placedAt{};
};

// Each unit made carries two references: the one from new, held by the made list so that tests can
// look at the unit afterwards, and an added one that goes to the caller.
struct SavableMaker : IRecordObjects {
  CGeneric* Create(i32 recordId, CObjectOwner* player, i32) override {
    auto* unit = new TSavable;
    unit->recordId = recordId;
    unit->player = player;
    unit->flags |= kFlagInitialized | kFlagActive;
    made.push_back(unit);
    unit->AddRef();
    return unit;
  }
  ~SavableMaker() override {
    for (TSavable* unit : made) unit->Release();
  }
  std::vector<TSavable*> made;
};

// The free place is always one cell to the right of the one asked for, so a test can tell that the
// found cell was used and not the requested one. Setting full makes every search fail.
struct PlacingQueries : FakeObjectQueries {
  bool FindFreeUnitPlace(const CLevelMaps&, CGeneric&, i32, i32 x, i32 y, i32& outX,
                         i32& outY) override {
    if (full) return false;
    outX = x + 1, outY = y;
    return true;
  }
  bool full = false;
};

class SavedUnitBufferTest : public PlayerTest {
 protected:
  SavedUnitBufferTest() : player(AddPlayer(1)), slot(*player.globalPlayer) {}
  ~SavedUnitBufferTest() override {
    // The list is taken down while the test's own references still keep the units alive.
    DeleteObjectList(player.units);
    for (TSavable* unit : units) unit->Release();
  }
  TSavable* Unit(i32 recordId, i32 x, i32 y, u16 hitPoints = 50, u16 layer = 0) {
    auto* unit = new TSavable;
    units.push_back(unit);
    unit->recordId = recordId;
    unit->player = &player;
    unit->flags |= kFlagInitialized | kFlagActive;
    // A cell is 256 position units wide and 128 puts the unit in its middle: cell 10 becomes 2688.
    unit->position = {u16(x * 256 + 128), u16(y * 256 + 128), layer};
    unit->SetHitPoints(hitPoints);
    AddToObjectList(player.units, unit);
    return unit;
  }
  std::vector<i32> RecordsIn(i32 bufferId) {
    std::vector<i32> ids;
    // A buffer that does not exist reads as an empty list here, whereas HitPointsIn needs the
    // buffer to exist.
    if (CSavedUnitBuffer* buffer = slot.savedUnitBuffers.Find(bufferId))
      for (const CSavedUnitEntry& entry : buffer->units) ids.push_back(entry.unit.recordId);
    return ids;
  }
  std::vector<u32> HitPointsIn(i32 bufferId) {
    std::vector<u32> points;
    for (const CSavedUnitEntry& entry : slot.savedUnitBuffers.Find(bufferId)->units)
      points.push_back(entry.unit.hitPoints);
    return points;
  }

  CPlayer& player;
  CGlobalPlayer& slot;
  std::vector<TSavable*> units;
  // Members are built in order and destroyed in reverse, so each double has to stand before the
  // service slot that refers to it.
  PlacingQueries placing;
  ScopedService<IPlayerObjectQueries> placingSlot{playerObjectQueries, placing};
  SavableMaker maker;
  ScopedService<IRecordObjects> makerSlot{recordObjects, maker};
};

TEST_F(SavedUnitBufferTest, SavingReplacesOrAppendsAndTakesTheAreaByOctagonalDistance) {
  Unit(1, 10, 10);
  Unit(2, 13, 11);
  Unit(3, 13, 12);
  Unit(4, 10, 10, 50, 1);
  TSavable* inactive = Unit(5, 10, 10);
  inactive->flags &= ~kFlagActive;
  // Without an area the layer does not matter, so unit 4 on layer 1 is saved too. Only the
  // inactive unit 5 is left out.
  EXPECT_EQ(slot.SaveUnits(&player, 7, 0, -1), 4);
  EXPECT_EQ(slot.SaveUnits(&player, 7, 0, 2), 1) << "append 0 replaces";
  EXPECT_EQ(RecordsIn(7), (std::vector<i32>{2}));
  EXPECT_EQ(slot.SaveUnits(&player, 7, 1, 1), 2) << "append 1 adds and answers the total";
  // The radius includes its edge: unit 2 at exactly 3 is kept. Unit 5 stands on the centre cell
  // and is still left out, being inactive.
  EXPECT_EQ(slot.SaveUnitsFromArea(&player, 8, 0, 10, 10, 0, 3, -1), 2);
  EXPECT_EQ(RecordsIn(8), (std::vector<i32>{1, 2})) << "(13,11) is 3 away, (13,12) 4, layer 1 none";
  EXPECT_EQ(slot.GetSavedUnitsCount(7, 2), 1);
  EXPECT_EQ(slot.GetSavedUnitsCount(9, -1), 0);

  TSavable* broken = Unit(6, 0, 0);
  broken->maxPoints = 0;
  EXPECT_EQ(slot.SaveUnit(9, 0, broken), 0) << "the index of the first";
  // A maximum of 0 is stored as 1, so hit points over maximum can always be worked out for a saved
  // unit.
  EXPECT_EQ(slot.savedUnitBuffers.Find(9)->units[0].unit.maxHitPoints, 1u);
  // A refused unit also answers 0, the same as the index of a first unit. Only the count checked
  // below shows that nothing was added.
  EXPECT_EQ(slot.SaveUnit(9, 1, inactive), 0);
  EXPECT_EQ(slot.SaveUnit(9, 1, nullptr), 0);
  EXPECT_EQ(slot.GetSavedUnitsCount(9, -1), 1);
}

TEST_F(SavedUnitBufferTest, RestoringTakesTheMatchesFromSkipUpToMaxAndKeepsTheBuffer) {
  // Hit points follow from the record, 14 for record 4 and 15 for record 5, so a restored unit
  // shows which kind of entry it came from.
  for (i32 record : {4, 5, 4, 4, 4}) Unit(record, 1, 1, u16(10 + record));
  slot.SaveUnits(&player, 1, 0, -1);
  // Four of the five saved units are of record 4. Skip and max then narrow those matches, not the
  // whole buffer, down to a single unit.
  EXPECT_EQ(slot.RestoreUnitsAt(&player, 1, 20, 30, 0, 4, 2, 1), 1);
  ASSERT_EQ(maker.made.size(), 1u);
  EXPECT_EQ(maker.made[0]->recordId, 4);
  EXPECT_EQ(maker.made[0]->GetHitPoints(), 14);
  EXPECT_EQ(maker.made[0]->placedAt, (CMapPos{21, 30, 0}));
  EXPECT_EQ(slot.GetSavedUnitsCount(1, -1), 5) << "the buffer keeps its units";
  EXPECT_EQ(slot.RestoreUnitsAt(&player, 1, 20, 30, 0), 5);
  // A max of 0 restores nothing. It does not stand for no limit.
  EXPECT_EQ(slot.RestoreUnitsAt(&player, 1, 20, 30, 0, -1, 0, 0), 0);
  placing.full = true;
  // The answer counts units that were placed, not entries that matched.
  EXPECT_EQ(slot.RestoreUnitsAt(&player, 1, 20, 30, 0), 0) << "no free cell, nothing counted";
  slot.savedUnitBuffers.Find(1)->units[0].unit.recordId = -1;
  placing.full = false;
  EXPECT_EQ(slot.RestoreUnitsAt(&player, 1, 20, 30, 0), 4) << "a record read as -1 makes nothing";
}

TEST_F(SavedUnitBufferTest, AppendingCopiesMovingTakesTheMatchesAndIntoItselfIsSafe) {
  for (i32 record : {1, 2, 1, 1, 2}) Unit(record, 1, 1);
  slot.SaveUnits(&player, 1, 0, -1);
  slot.SaveUnits(&player, 2, 0, 2);
  // Buffer 2 held the two units of record 2 and loses them. From buffer 1 the filter takes record
  // 1, passes over one match and moves one, which is the third entry.
  EXPECT_EQ(slot.MoveSavedUnitsBuffer(2, 1, 0, 1, 1, 1), 1) << "append 0 empties the target";
  EXPECT_EQ(RecordsIn(2), (std::vector<i32>{1}));
  EXPECT_EQ(RecordsIn(1), (std::vector<i32>{1, 2, 1, 2})) << "the second 1 moved, no other";
  // One unit was in the target and the remaining four join it behind, so buffer 2 now reads 1, 1,
  // 2, 1, 2.
  EXPECT_EQ(slot.MoveSavedUnitsBuffer(2, 1, 1, -1, 0, -1), 5);
  EXPECT_EQ(slot.GetSavedUnitsCount(1, -1), 0);
  EXPECT_EQ(slot.MoveSavedUnitsBuffer(3, 4, 0, -1, 0, -1), 0) << "no source, no target";

  EXPECT_EQ(slot.AppendSavedUnitsBuffer(5, 2), 5);
  EXPECT_EQ(slot.GetSavedUnitsCount(2, -1), 5) << "the source stays";
  // Target and source are the same list, so the number to copy, 5, has to be fixed before the
  // first copy. Otherwise the end would move away as the list grows.
  EXPECT_EQ(slot.AppendSavedUnitsBuffer(5, 5), 10) << "into itself it doubles";
  EXPECT_EQ(RecordsIn(5), (std::vector<i32>{1, 1, 2, 1, 2, 1, 1, 2, 1, 2}));
  // With append 0 a move normally empties its target first, which here would destroy the source as
  // well.
  EXPECT_EQ(slot.MoveSavedUnitsBuffer(5, 5, 0, -1, 0, -1), 10) << "a move into itself changes nothing";
  EXPECT_EQ(slot.GetSavedUnitsCount(5, -1), 10);
  slot.ResetSavedUnits(5);
  // A reset removes the buffer itself and does not leave an empty one behind.
  EXPECT_EQ(slot.savedUnitBuffers.Find(5), nullptr);
}

TEST_F(SavedUnitBufferTest, SortingOrdersByHitPointsConditionOrLevel) {
  struct Saved {
    u16 hitPoints, maxPoints, level;
  };
  // All units share one record, so their distinct hit points serve to identify them in the sorted
  // result. The levels rise with the hit points, while the condition orders 40 of 100 below 30 of
  // 40.
  const Saved saved[] = {{40, 100, 2}, {30, 40, 1}, {90, 100, 3}, {10, 50, 0}};
  for (const Saved& s : saved) {
    TSavable* unit = Unit(1, 1, 1, s.hitPoints);
    unit->maxPoints = s.maxPoints;
    unit->level = s.level;
  }
  // Flag 1 or no flag sorts by hit points, 2 by condition and 4 by level. Adding 8 turns the order
  // from ascending to descending.
  struct Case {
    u32 flags;
    std::vector<u32> hitPoints;
  } cases[] = {
      {0, {10, 30, 40, 90}},
      {1 | 8, {90, 40, 30, 10}},
      {2 | 8, {90, 30, 40, 10}},  // 90 %, 75 %, 40 %, 20 %
      {2, {10, 40, 30, 90}},
      {4, {10, 30, 40, 90}},
  };
  for (const Case& c : cases) {
    // Saving again with append 0 replaces the buffer, so no case starts from the order the
    // previous one left.
    slot.SaveUnits(&player, 1, 0, -1);
    slot.SortSavedUnitsBuffer(1, c.flags);
    EXPECT_EQ(HitPointsIn(1), c.hitPoints) << c.flags;
  }
}

class SavedUnitFormTest : public ContainerTest {};

SavedUnitRecord CrewedTank() {
  SavedUnitRecord unit;
  unit.recordId = GetRecordIdByName("Tank");
  unit.hitPoints = 70;
  unit.maxHitPoints = 90;
  unit.experienceLevel = 2;
  unit.mineCount = 3;
  unit.ammo[1] = 12;
  // Crew entries hold experience before hit points; streams write hit points first.
  unit.crew[1] = {GetRecordIdByName("Tank2"), 5, 4, 6, 7};
  unit.cargoGrowBy = 2;
  // Cargo members hold their first two numbers in the opposite order to the stream as well: 9, 8
  // here and 8, 9 in the form below.
  unit.cargo.push_back({GetRecordIdByName("Depot"), {{GetRecordIdByName("Shell"), 9, 8, 1, 11}}, 0, 5});
  return unit;
}

TEST_F(SavedUnitFormTest, BuffersFollowTheFieldTableAndRecordsNotLoadedReadMinusOne) {
  // The records must be loaded before CrewedTank runs, since it looks its ids up by name.
  LoadSmallSet();
  CSavedUnitBuffers buffers;
  buffers.FindOrAdd(3).units.AddNew().unit = CrewedTank();
  buffers.FindOrAdd(9).units.AddNew().unit.recordId = GetRecordIdByName("Tank2");
  SavedUnitForm tank{"Tank", 70, 90, 2, 3, {0, 12, 0, 0}, {}, 2, {{"Depot", 0, {{"Shell", {8, 9, 1, 11}}}, 5}}};
  tank.crew[1] = {"Tank2", {4, 5, 6, 7}};
  SavedUnitForm plain;
  plain.record = "Tank2";
  const std::vector<u8> expected = SavedUnitBuffersBytes(0, {{3, 0, {tank}}, {9, 0, {plain}}});
  const std::vector<u8> saved = Archived([&](CStream& s) { buffers.Save(s); });
  EXPECT_EQ(saved, expected);
  u32 state = 0;
  EXPECT_EQ(Resaved<CSavedUnitBuffers>(saved, &state), saved);
  EXPECT_EQ(state, kStreamGood);

  CSavedUnitBuffers loaded;
  // No loaded record has this name. The load still succeeds and keeps the entry, so the other
  // units of the buffer hold their places.
  plain.record = "Gone";
  EXPECT_EQ(Unarchived(SavedUnitBuffersBytes(0, {{3, 0, {tank, plain}}}),
                       [&](CStream& s) { loaded.Load(s); }),
            kStreamGood);
  ASSERT_EQ(loaded.CountOf(3), 2);
  EXPECT_EQ(loaded.Find(3)->units[0].unit, CrewedTank());
  EXPECT_EQ(loaded.Find(3)->units[1].unit.recordId, -1);
}

TEST_F(SavedUnitFormTest, DamagedBuffersFailWithTheContainersLineAndKeepNothingHalfRead) {
  LoadSmallSet();
  SavedUnitForm tank;
  tank.record = "Tank";
  tank.cargo = {{"Depot", 0, {{"Shell"}, {"Shell"}}}};
  std::vector<u8> unitsPastTheEnd = SavedUnitBuffersBytes(0, {{3, 0, {tank}}});
  unitsPastTheEnd[12] = 200;  // the first buffer's unit count
  std::vector<u8> cutMembers = SavedUnitBuffersBytes(0, {{3, 0, {tank}}});
  cutMembers.resize(cutMembers.size() - 10);
  std::vector<u8> hugeCargo = SavedUnitBuffersBytes(0, {{3, 0, {tank}}});
  // The sum is 240, the offset of the cargo count. Its bytes run from low to high, so 0x40 in the
  // fourth turns a count of 1 into 0x40000001, far more than the data can hold.
  const size_t cargoCount = 8 + 12 + 8 + 32 + 9 * 20;
  hugeCargo[cargoCount + 3] = 0x40;
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    const char* line;
  } cases[] = {
      {"a unit count past the end", unitsPastTheEnd, "saved units"},
      {"a cut member list", cutMembers, "saved cargo members"},
      {"a cargo count past the end", hugeCargo, "saved cargo"},
      {"a buffer count past the end", U32Bytes({5, 0}), "saved-unit buffers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lines left by an earlier case would otherwise be found at the front and judged in place of
    // this case's.
    ProblemLines().clear();
    CSavedUnitBuffers loaded;
    // A buffer present before the load shows that a failure clears earlier content too, and not
    // only what was half read.
    loaded.FindOrAdd(1).units.AddNew();
    EXPECT_EQ(Unarchived(c.bytes, [&](CStream& s) { loaded.Load(s); }), kStreamFailed);
    EXPECT_EQ(loaded.GetSize(), 0) << "the failed buffer is dropped";
    ASSERT_FALSE(ProblemLines().empty());
    EXPECT_NE(ProblemLines().front().find(c.line), std::string::npos) << ProblemLines().front();
  }
}

}  // namespace
