// Aircraft on a 32 x 32 open world: a rotor craft (speed-driven animation) timed by a step
// factor of 8, the flight base of every cell at one height, and helpers that tick the units,
// trace their manoeuvres and check the airspace against the plans they hold.
#pragma once

#include <cstring>
#include <vector>

#include "gamedata/cell_maps.h"
#include "objects/cell_occupancy.h"
#include "units/flight_timing.h"
#include "units/movement_budgets.h"
#include "units/unit_airspace.h"
#include "unit_fixture.h"

namespace testing_support {

// Movement class 3 with the speed-driven animation.
constexpr u32 kRotorMovement = kFlyingMovement | 2;
// The flight base of every cell: level 0 at height 400.
constexpr u16 kFlightBase = 200;

class FlightTest : public UnitTest {
 protected:
  FlightTest() {
    LoadFlightRecords();
    level.SetRectangle(0, 0, kMapCells, kMapCells);
    std::memset(cellMaps.elevationSteps, 0, sizeof cellMaps.elevationSteps);
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    // Outside the world nobody flies.
    for (i32 i = 0; i < kMapSize * kMapSize; ++i)
      cellMaps.flight[i] = (i % kMapSize) < kMapCells && (i / kMapSize) < kMapCells ? kFlightBase : 0xF000 | kFlightBase;
    movementBudgets->ResetForGame();
    movementBudgets->InitUnitBudgets();
  }

  void LoadFlightRecords(std::vector<ParRecord> extra = {}) {
    ParRecord rotor = UnitRecordOf("Rotor", kRotorMovement);
    // Access 4 on the flight class with the night's doubling: step factor 8.
    rotor.fields[kValueTerrainAccess + 6] = Num(4);
    extra.insert(extra.begin(), rotor);
    LoadRecords(kClassOwnedObject, extra);
  }
  CUnit* Aircraft(i32 x, i32 y, u8 facing = 0, CObjectOwner* owner = nullptr) {
    CUnit* unit = Make("Rotor", owner ? owner : &red);
    EXPECT_EQ(unit->PlaceAtCellEx(x, y, 0, facing, 1, 1, 1, 0), 1);
    return unit;
  }
  // An aircraft hovering over its cell on the level, its airspace marked.
  CUnit* Aloft(i32 x, i32 y, i32 level, u8 facing = 0, CObjectOwner* owner = nullptr) {
    CUnit* unit = Aircraft(x, y, facing, owner);
    SetOccupancyKind(x, y, 0, 0);
    unit->flags &= ~kUnitLanded;
    unit->position.z = unit->stepEndZ = u16(AltitudeLevelHeight(x, y, level));
    unit->animSpeed = unit->stepEndPose = 126;
    unit->airLevels = u64(level + 1) * 0x11;
    MarkAirspaceLevels(1, x, y, level, level, unit->GetAirspaceMargin());
    return unit;
  }

 public:
  // A move order as the goal setters give it: mode 0 hover, 1 land; no final facing.
  static void FlyTo(CUnit* unit, i32 x, i32 y, i32 mode, u8 facing = 0x10, u8 options = 0xFD) {
    unit->SetGoal(x, y, mode, facing, options, -1);
    unit->SetState(kUnitStateMoving);
    unit->PlanFlightSegment();
  }
  static void Tick(const std::vector<CUnit*>& units) {
    movementBudgets->AdvanceMovementBudgets();
    for (CUnit* unit : units) unit->Behave();
  }

 protected:
  // The airspace the units' plans hold: byte k over the cell k steps along the queue.
  static std::vector<u16> HeldAirspace(const std::vector<CUnit*>& units) {
    std::vector<u16> held(size_t(kMapCells * kMapCells), 0);
    for (CUnit* unit : units) {
      i32 x = unit->GetCellX();
      i32 y = unit->GetCellY();
      const i32 margin = unit->GetAirspaceMargin();
      for (i32 k = 0; k < 8; ++k) {
        if (k > 0) {
          const i32 d = i32((unit->pathSteps >> (3 * (k - 1))) & 7);
          x += kDirDx[d];
          y += kDirDy[d];
        }
        const u32 levels = PlanByte(unit->airLevels, k);
        if (levels == 0 || x < 0 || y < 0 || x >= kMapCells || y >= kMapCells) continue;
        i32 lo = i32(levels & 15) - 1, hi = i32(levels >> 4) - 1;
        if (lo > hi) std::swap(lo, hi);
        for (i32 n = lo - margin; n <= hi + margin; ++n)
          if (n >= 0 && n <= 14) held[size_t(y * kMapCells + x)] |= u16(1u << n);
      }
    }
    return held;
  }
  static std::vector<u16> MarkedAirspace() {
    std::vector<u16> marked(size_t(kMapCells * kMapCells), 0);
    for (i32 y = 0; y < kMapCells; ++y)
      for (i32 x = 0; x < kMapCells; ++x)
        marked[size_t(y * kMapCells + x)] = u16(cellMaps.flier[CellIndex(x, y)] & 0x7FFF);
    return marked;
  }
};

}  // namespace testing_support
