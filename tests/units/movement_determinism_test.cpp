// The same jam played twice from one save gives the same positions on every tick: nothing in
// the movement depends on addresses, wall time or state left from an earlier game.
#include <gtest/gtest.h>

#include <vector>

#include "core/archive_stream.h"
#include "gamedata/path_regions.h"
#include "gamedata/search_pass.h"
#include "support/path_maps.h"
#include "support/saved_bytes.h"
#include "units/movement_budgets.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

using testing_support::kMapCells;
constexpr i32 kUnits = 50;
constexpr i32 kTicks = 2000;

class MovementDeterminismTest : public UnitTest {
 protected:
  MovementDeterminismTest() {
    ParRecord tank = UnitRecordOf("Tank", kGroundMovement);
    tank.fields[kValueTerrainAccess] = Num(4);
    LoadRecords(kClassOwnedObject, {tank});
    level.SetRectangle(0, 0, kMapCells, kMapCells);
    OpenSteps({0, 0, kMapCells, kMapCells}, true);
    UpdatePathSectors(level, {0, 0, kMapCells, kMapCells}, 0);
    movementBudgets->ResetForGame();
    movementBudgets->InitUnitBudgets();
  }
  ~MovementDeterminismTest() override {
    DropLoaded();
    ClearPathSectors();
  }

  // Two blocks of 25 facing each other across a gap, each ordered through the other.
  void MakeJam() {
    for (i32 i = 0; i < kUnits; ++i) {
      const bool west = i < kUnits / 2;
      const i32 k = i % (kUnits / 2);
      const i32 x = (west ? 6 : 20) + k % 5;
      const i32 y = 12 + k / 5;
      CUnit* unit = Make("Tank", nullptr);
      ASSERT_EQ(unit->PlaceAtCellEx(x, y, 0, west ? 64 : 192, 1, 1, 1, 0), 1);
      unit->SetGoal(west ? x + 14 : x - 14, y, 0, 0xFF, 0xFF, -1);
      unit->SetState(kUnitStateMoving);
    }
  }
  static void Tick(const std::vector<CUnit*>& units) {
    movementBudgets->AdvanceMovementBudgets();
    for (CUnit* unit : units) unit->Behave();
  }
  static u64 PositionHash(const std::vector<CUnit*>& units) {
    u64 h = 0xcbf29ce484222325ull;
    for (CUnit* unit : units)
      for (u32 v : {u32(unit->position.x), u32(unit->position.y), u32(unit->angles.values[0])}) {
        h ^= v;
        h *= 0x100000001b3ull;
      }
    return h;
  }
  static std::vector<u8> SaveAll(const std::vector<CUnit*>& units) {
    return SavedBytes([&](CArchiveStream& archive) {
      for (CUnit* unit : units) archive.WriteObjectRef(unit);
    });
  }
  // Loads the save into an empty map, as a game load does, and plays it.
  std::vector<u64> PlayFromSave(const std::vector<u8>& save) {
    DropLoaded();
    ClearGrid();
    OpenSteps({0, 0, kMapCells, kMapCells}, true);
    ResetSearchPass();
    movementBudgets->ResetForGame();
    movementBudgets->InitUnitBudgets();
    std::vector<u8> copy = save;
    u8* buffer = copy.data();
    u32 size = u32(copy.size());
    {
      CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
      for (i32 i = 0; i < kUnits; ++i) {
        CUnit* unit = ReadObjectAs<CUnit>(archive, kClassUnit);
        EXPECT_NE(unit, nullptr);
        if (unit) loaded.push_back(unit);
      }
    }
    for (CUnit* unit : loaded) unit->Register();
    std::vector<u64> hashes;
    for (i32 t = 0; t < kTicks; ++t) {
      Tick(loaded);
      hashes.push_back(PositionHash(loaded));
    }
    return hashes;
  }
  void DropLoaded() {
    for (CUnit* unit : loaded) {
      unit->Remove(0, nullptr);
      unit->Uninitialize();
      unit->Release();
    }
    loaded.clear();
  }
  std::vector<CUnit*> loaded;
};

TEST_F(MovementDeterminismTest, TwoRunsFromOneSaveMoveAlike) {
  MakeJam();
  ASSERT_EQ(made.size(), size_t(kUnits));
  // Into the thick of it before saving, so the save holds waits, pushes and hand-overs.
  for (i32 t = 0; t < 60; ++t) Tick(made);
  const std::vector<u8> save = SaveAll(made);
  for (CUnit* unit : made) unit->Remove(0, nullptr);

  const std::vector<u64> first = PlayFromSave(save);
  const std::vector<u64> second = PlayFromSave(save);
  ASSERT_EQ(first.size(), size_t(kTicks));
  EXPECT_EQ(first, second);
  EXPECT_NE(first.front(), first.back()) << "the jam moves";
  i32 across = 0;
  for (i32 i = 0; i < i32(loaded.size()); ++i)
    across += i < kUnits / 2 ? loaded[i]->GetCellX() >= 20 : loaded[i]->GetCellX() <= 10;
  EXPECT_GE(across, kUnits - 5) << "the two blocks get through each other";
}

}  // namespace
