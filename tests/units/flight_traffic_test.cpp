// Aircraft among each other: crossing and converging flights never share a level over a cell,
// strong wind keeps the landed on the ground, and the costly path search is rationed.
#include <gtest/gtest.h>

#include <vector>

#include "flight_fixture.h"

namespace {

using namespace testing_support;
using testing_support::kMapCells;

constexpr i32 kTopCell = kMapCells - 1;

class FlightTrafficTest : public FlightTest {
 protected:
  // The levels (without margin) unit holds over each cell of its plan.
  static void AddRanges(CUnit* unit, std::vector<u16>& out) {
    i32 x = unit->GetCellX();
    i32 y = unit->GetCellY();
    for (i32 k = 0; k < 7; ++k) {
      if (k > 0) {
        const i32 d = i32((unit->pathSteps >> (3 * (k - 1))) & 7);
        x += kDirDx[d];
        y += kDirDy[d];
      }
      const u32 levels = PlanByte(unit->airLevels, k);
      if (levels == 0 || x < 0 || y < 0 || x > kTopCell || y > kTopCell) continue;
      out[size_t(y * kMapCells + x)] = u16(LevelRangeOf(levels));
    }
  }
  static u32 LevelRangeOf(u32 levels) {
    i32 lo = i32(levels & 15) - 1, hi = i32(levels >> 4) - 1;
    if (lo > hi) std::swap(lo, hi);
    u32 mask = 0;
    for (i32 n = lo; n <= hi; ++n) mask |= 1u << n;
    return mask;
  }
  // Ticks all units until they rest; false when two share a level over a cell or the marks
  // part from the plans.
  bool FlyAll(const std::vector<CUnit*>& units, i32 maxTicks) {
    for (i32 t = 0; t < maxTicks; ++t) {
      Tick(units);
      std::vector<u16> seen(size_t(kMapCells * kMapCells), 0);
      for (CUnit* unit : units) {
        std::vector<u16> own(seen.size(), 0);
        AddRanges(unit, own);
        for (size_t c = 0; c < seen.size(); ++c) {
          if (seen[c] & own[c]) {
            ADD_FAILURE() << "tick " << t << ": a level shared over cell " << c;
            return false;
          }
          seen[c] |= own[c];
        }
      }
      if (MarkedAirspace() != HeldAirspace(units)) {
        ADD_FAILURE() << "tick " << t << ": marks part from the plans";
        return false;
      }
      bool resting = true;
      for (CUnit* unit : units) resting = resting && unit->GetState() == kStateIdle && unit->stepCountdown == 0;
      if (resting) return true;
    }
    ADD_FAILURE() << "still flying after " << maxTicks << " ticks";
    return false;
  }
};

TEST_F(FlightTrafficTest, CrossingAircraftKeepApartAndArrive) {
  CUnit* east = Aircraft(2, 10, 64);
  CUnit* south = Aircraft(11, 2, 128);
  FlyTo(east, 20, 10, 0);
  FlyTo(south, 11, 19, 0);
  ASSERT_TRUE(FlyAll({east, south}, 1500));
  EXPECT_EQ(east->GetCellX(), 20);
  EXPECT_EQ(south->GetCellY(), 19);
}

TEST_F(FlightTrafficTest, EightConvergingOnOneCellKeepApartAndAllArrive) {
  std::vector<CUnit*> units;
  for (i32 d = 0; d < 8; ++d) {
    CUnit* unit = Aircraft(16 - 6 * kDirDx[d], 16 - 6 * kDirDy[d], kDirFacing[d]);
    FlyTo(unit, 16, 16, 0);
    units.push_back(unit);
  }
  ASSERT_TRUE(FlyAll(units, 3000));
  for (CUnit* unit : units) {
    EXPECT_LE(std::abs(unit->GetCellX() - 16), 5);
    EXPECT_LE(std::abs(unit->GetCellY() - 16), 5);
    EXPECT_NE(unit->airLevels, 0u) << "hovering";
  }
}

TEST_F(FlightTrafficTest, StrongWindKeepsTheLandedDownButNotThoseAloft) {
  level.wind[kWindStrengthField] = 12;
  CUnit* landed = Aircraft(5, 5, 64);
  CUnit* aloft = Aloft(5, 12, 2, 64);
  FlyTo(landed, 10, 5, 0);
  FlyTo(aloft, 10, 12, 0);
  EXPECT_EQ(landed->stepDuration, 200) << "grounded: a wait of 200";
  for (i32 t = 0; t < 400; ++t) Tick({landed, aloft});
  EXPECT_TRUE(landed->flags & kUnitLanded);
  EXPECT_EQ(landed->GetCellX(), 5);
  EXPECT_EQ(landed->airLevels, 0u);
  EXPECT_EQ(aloft->GetCellX(), 10);
  level.wind[kWindStrengthField] = 0;
}

TEST_F(FlightTrafficTest, OnePathSearchATickTheOthersWait) {
  // A wall no aircraft may cross, open only at the bottom rows: the line toward the goal
  // stops at once, and only a path search finds a way.
  for (i32 y = 0; y < kMapCells - 3; ++y) cellMaps.flight[CellIndex(12, y)] = 0xF000;
  std::vector<CUnit*> units;
  for (i32 i = 0; i < 10; ++i) units.push_back(Aloft(11, 2 * i, 0, 64));
  movementBudgets->AdvanceMovementBudgets();
  i32 waiting = 0;
  for (CUnit* unit : units) {
    FlyTo(unit, 16, unit->GetCellY(), 0);
    waiting += unit->stepDuration == 20;
  }
  EXPECT_EQ(waiting, 9) << "one search this tick, the others try again in 20";
  // The nine try again once their wait is over, and one more gets its search.
  for (i32 t = 0; t < 20; ++t) Tick(units);
  i32 stillWaiting = 0;
  for (CUnit* unit : units) stillWaiting += unit->stepCountdown == unit->stepDuration && unit->stepDuration == 20;
  EXPECT_EQ(stillWaiting, 8);
}

}  // namespace
