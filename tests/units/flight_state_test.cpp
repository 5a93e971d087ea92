// Whole flights through the state machine: the timing of each manoeuvre as the planner sets it
// up, take-off, cruise, hovering and landing level by level, with the airspace the plans hold
// checked on every tick.
#include <gtest/gtest.h>

#include <vector>

#include "flight_fixture.h"
#include "objects/cell_occupancy.h"
#include "units/make_way_air.h"
#include "units/movement_segments.h"

namespace {

using namespace testing_support;
using testing_support::kMapCells;

// Height of flight level 0. Each level above it adds 64, so level 4 lies at kLevel0 + 256.
constexpr i32 kLevel0 = 2 * kFlightBase;

// The manoeuvre a segment just set up flies, told from where it starts and ends.
i32 ManoeuvreOf(const CUnit* unit) {
  // A cell is 256 units wide, so the low byte is the place within it and 0x80 is the middle. Both
  // axes must match, because an edge midpoint has 0x80 on one axis as well.
  auto atCentre = [](u16 x, u16 y) { return (x & 0xFF) == 0x80 && (y & 0xFF) == 0x80; };
  if (unit->stepDeltaX != 0 || unit->stepDeltaY != 0) {
    // The start is tested before the end, so a segment from one centre to another would be told as
    // leaving a centre.
    if (atCentre(unit->position.x, unit->position.y)) return kFlightLeaveCentre;
    return atCentre(unit->stepEndX, unit->stepEndY) ? kFlightIntoCentre : kFlightPassThrough;
  }
  if (unit->stepDeltaDir != 0) return kFlightTurn;
  // A spin-up moves nothing, so it shows only by its end pose of 126 while the speed is still
  // lower. Without this test it would fall through and be taken for a wait.
  if (unit->stepEndPose == 126 && unit->stepDeltaZ == 0 && unit->animSpeed < 126) return kFlightSpinUp;
  // Has to come before the height test, since a lift-off that changes height would otherwise be
  // told as a climb.
  if (unit->flags & kUnitLiftingOff) return kFlightLiftOff;
  // Going down counts as a set-down only with the landed flag on. A descent between levels while
  // aloft is a climb with a negative delta.
  if (unit->stepDeltaZ != 0) return (unit->flags & kUnitLanded) && unit->stepDeltaZ < 0 ? kFlightSetDown : kFlightClimb;
  return kFlightWait;
}

// Three parallel lists: index i in each belongs to the same segment, in the order flown.
struct CFlightLog {
  std::vector<i32> manoeuvres;
  std::vector<i32> ticks;
  std::vector<i32> endZ;
};

class FlightStateTest : public FlightTest {
 protected:
  // Ticks until the unit is at rest, logging each new segment and checking the airspace.
  CFlightLog Fly(CUnit* unit, i32 maxTicks, std::vector<CUnit*> all = {}) {
    if (all.empty()) all = {unit};
    CFlightLog log;
    // Logs a segment only while its countdown still equals its duration, which holds before its
    // first tick, so a segment of several ticks is logged once.
    auto note = [&] {
      if (unit->stepCountdown != 0 && unit->stepCountdown == unit->stepDuration) {
        log.manoeuvres.push_back(ManoeuvreOf(unit));
        log.ticks.push_back(unit->stepDuration);
        log.endZ.push_back(unit->stepEndZ);
      }
    };
    // The order given before Fly may already have planned the first segment, and the loop would
    // tick it before looking.
    note();
    // At rest needs both an idle state and no countdown left. maxTicks ends a flight that never
    // settles.
    for (i32 t = 0; t < maxTicks && (unit->GetState() != kStateIdle || unit->stepCountdown != 0); ++t) {
      Tick(all);
      note();
      bool sound = MarkedAirspace() == HeldAirspace(all);
      EXPECT_TRUE(sound) << "tick " << t << ": the airspace is the union of the held ranges";
      for (CUnit* u : all) {
        // A plan has seven bytes, one for each cell from the unit's own onwards, in bits 0 to 55.
        // The top byte has to stay zero.
        EXPECT_EQ(u->airLevels >> 56, 0u) << "tick " << t;
        sound = sound && (u->airLevels >> 56) == 0;
      }
      // Stops at the first bad tick, so one fault does not repeat its failure for the rest of the
      // flight.
      if (!sound) break;
    }
    return log;
  }
  static bool Contains(const std::vector<i32>& v, i32 m) { return std::find(v.begin(), v.end(), m) != v.end(); }
};

TEST_F(FlightStateTest, EachManoeuvreLastsItsShareOfTheStepFactor) {
  struct Case {
    const char* what = "";
    u16 fineX = 0x80, fineY = 0x80;  // within cell (10, 10)
    u8 facing = 0;
    i32 entered = 0;  // the step that brought the unit in
    i32 goalX = 10, goalY = 10;
    // One byte per cell, the unit's own lowest. 0x1111 is level 0 here and in the next cell.
    // 0x2221 holds levels 0 and 1 here but only level 1 ahead, so the unit has to climb before it
    // may leave.
    u64 airLevels = 0x1111;
    u16 animSpeed = 126;
    i32 manoeuvre = 0;
    u8 curve = 0;
    u16 ticks = 0;
  } cases[] = {
      {"leaving a centre", 0x80, 0x80, 64, 1, 12, 10, 0x1111, 126, kFlightLeaveCentre, 0x18, 8},
      {"passing straight", 0x00, 0x80, 64, 1, 12, 10, 0x1111, 126, kFlightPassThrough, 0xFE, 8},
      {"passing diagonally", 0x00, 0x00, 96, 6, 12, 12, 0x1111, 126, kFlightPassThrough, 0xFE, 11},
      {"curve 0", 0x80, 0x00, 128, 2, 12, 8, 0x1111, 126, kFlightPassThrough, 0x00, 7},
      {"curve 1", 0x00, 0x00, 96, 6, 12, 8, 0x1111, 126, kFlightPassThrough, 0x01, 9},
      {"curve 2", 0x80, 0x00, 128, 2, 12, 12, 0x1111, 126, kFlightPassThrough, 0x02, 10},
      {"curve 3", 0x80, 0x00, 128, 2, 13, 10, 0x1111, 126, kFlightPassThrough, 0x03, 7},
      {"an eighth turn on the spot", 0x80, 0x80, 0, 2, 10, 12, 0x1111, 126, kFlightTurn, 0xFF, 3},
      {"a one-level climb", 0x80, 0x80, 64, 1, 12, 10, 0x2221, 126, kFlightClimb, 0xFF, 6},
  };
  for (const Case& c : cases) {
    CUnit* unit = Aircraft(10, 10, c.facing);
    unit->flags &= ~kUnitLanded;
    // Cell number in the high byte, place within the cell in the low one: 10 and 0x80 make 2688.
    unit->position.x = u16(10 << 8 | c.fineX);
    unit->position.y = u16(10 << 8 | c.fineY);
    unit->position.z = kLevel0;
    unit->animSpeed = c.animSpeed;
    unit->goalX = u8(c.goalX);
    unit->goalY = u8(c.goalY);
    unit->goalFlags = 0xFF1C;  // hover, no final facing
    unit->routeGoalX = unit->goalX;
    unit->routeGoalY = unit->goalY;
    const bool atCentre = c.fineX == 0x80 && c.fineY == 0x80;
    // At a centre the step is committed; at an edge the cell behind still holds byte 0.
    unit->pathSteps = u64(c.entered) | 1ull << kStepCountShift;
    if (atCentre) unit->flags |= kUnitStepping;
    unit->airLevels = c.airLevels;
    EXPECT_EQ(unit->PlanFlightSegment(), 1) << c.what;
    EXPECT_EQ(ManoeuvreOf(unit), c.manoeuvre) << c.what;
    EXPECT_EQ(unit->stepCurve, c.curve) << c.what;
    EXPECT_EQ(unit->stepDuration, c.ticks) << c.what;
    unit->Remove(0, nullptr);
    // All cases use cell (10, 10) again, so marks left in the airspace by one would count against
    // the next.
    std::memset(cellMaps.flier, 0, sizeof cellMaps.flier);
  }
}

TEST_F(FlightStateTest, APlanningOfNoTicksAnswersFalse) {
  CUnit* unit = Aircraft(10, 10);
  unit->flags &= ~kUnitLanded;
  unit->position.z = kLevel0;
  unit->airLevels = 0x11;
  // Marks the level that airLevels claims, so that the plan and the shared airspace agree before
  // planning.
  MarkAirspaceLevels(1, 10, 10, 0, 0, 1);
  unit->goalFlags = 0xFF1C;
  EXPECT_EQ(unit->PlanFlightSegment(), 0) << "hovering at its goal: a stop";
  EXPECT_EQ(unit->stepCountdown, 0);
}

TEST_F(FlightStateTest, ARotorSpinsUpClimbsCruisesHoversAndLandsLevelByLevel) {
  CUnit* copter = Aircraft(5, 5, 64);
  ASSERT_EQ(copter->animSpeed, 0);
  FlyTo(copter, 12, 9, 0);
  EXPECT_TRUE(copter->flags & kUnitMoving);
  EXPECT_EQ(Occupancy(5, 5), kCellReserved) << "the landed unit takes its cell as it spins up";
  const CFlightLog out = Fly(copter, 600);
  ASSERT_GE(out.manoeuvres.size(), 4u);
  EXPECT_EQ(out.manoeuvres[0], kFlightSpinUp);
  // The rotor gains 6 a tick from rest: 126 / 6 is 21, plus one makes 22.
  EXPECT_EQ(out.ticks[0], 22) << "(126 - 0) / 6 + 1";
  EXPECT_EQ(out.manoeuvres[1], kFlightClimb);
  // Checks only that these occur, since how often each is flown depends on the route.
  for (i32 m : {kFlightLeaveCentre, kFlightPassThrough, kFlightIntoCentre})
    EXPECT_TRUE(Contains(out.manoeuvres, m)) << "manoeuvre " << m;
  EXPECT_EQ(copter->GetCellX(), 12);
  EXPECT_EQ(copter->GetCellY(), 9);
  EXPECT_EQ(copter->GetState(), kStateIdle);
  EXPECT_FALSE(copter->flags & (kUnitLanded | kUnitMoving));
  EXPECT_TRUE(copter->flags & kUnitBusy) << "the command is done";
  EXPECT_EQ(copter->airLevels, 0x55u) << "hovering on the cruise level";
  EXPECT_NEAR(copter->position.z, kLevel0 + 64 * 4, 1);
  EXPECT_EQ(FlyerHoldingLevel(12, 9, 4, nullptr), copter) << "filed under the block it flew into";
  for (i32 t = 0; t < 10; ++t) Tick({copter});
  EXPECT_EQ(copter->animSpeed, 126);

  FlyTo(copter, 12, 9, 1);
  const CFlightLog down = Fly(copter, 600);
  // End heights of the climb segments on the way down. The hover was on level 4, so four of them
  // lead to level 0, and the last drop to the ground is logged as a set-down instead.
  std::vector<i32> descents;
  for (size_t i = 0; i < down.manoeuvres.size(); ++i)
    if (down.manoeuvres[i] == kFlightClimb) descents.push_back(down.endZ[i]);
  EXPECT_EQ(descents, (std::vector<i32>{kLevel0 + 192, kLevel0 + 128, kLevel0 + 64, kLevel0})) << "a level a segment";
  ASSERT_FALSE(down.manoeuvres.empty());
  EXPECT_EQ(down.manoeuvres.back(), kFlightSetDown);
  EXPECT_EQ(copter->GetState(), kStateIdle);
  EXPECT_TRUE(copter->flags & kUnitLanded);
  EXPECT_EQ(copter->airLevels, 0u);
  // The mark on the cell of a landed unit depends on its busy flag, so either value can be right
  // here.
  EXPECT_EQ(Occupancy(12, 9), (copter->flags & kUnitBusy) ? kCellBusyUnit : kCellIdleUnit);
  const std::vector<u16> none(size_t(testing_support::kMapCells * testing_support::kMapCells), 0);
  EXPECT_EQ(MarkedAirspace(), none) << "no airspace left";
  // The rotor is still turning at touchdown and needs further ticks to run down to 0.
  for (i32 t = 0; t < 200; ++t) Tick({copter});
  EXPECT_EQ(copter->animSpeed, 0);
}

TEST_F(FlightStateTest, AHoverGoalKeptByItsOptionLeavesTheUnitAvailable) {
  CUnit* copter = Aircraft(5, 5, 64);
  // With these last two arguments the arrival leaves kUnitBusy clear, whereas the hover in the
  // test before ended with it set.
  FlyTo(copter, 8, 5, 0, 0x10, 0xFF);
  Fly(copter, 400);
  EXPECT_EQ(copter->GetCellX(), 8);
  EXPECT_FALSE(copter->flags & (kUnitLanded | kUnitMoving | kUnitBusy));
  EXPECT_NE(copter->airLevels, 0u);
}

}  // namespace
