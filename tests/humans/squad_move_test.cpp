// Squads driven through the unit movement: the start speed and its fall along a real walk, a
// dash mid-walk, the turn on the spot, the members put on the ground and tilted while they
// crawl, and the squad's interpolation against the unit's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "gamedata/path_regions.h"
#include "gamedata/terrain_queries.h"
#include "human_fixture.h"
#include "objects/cell_occupancy.h"
#include "support/path_maps.h"
#include "units/movement_budgets.h"
#include "units/movement_segments.h"
#include "units/unit_queries.h"

namespace {

using namespace testing_support;

// Walks squads over an open map of 48 by 48 cells through the same calls a running game makes.
// Order gives a goal and the moving state, then each Tick advances the movement budgets and lets
// the squad act, while the tests read its speed, step fields and members in between. The altitude
// map, the path sectors and the mesh hook are global, so the fixture sets them up for each test
// and clears them afterwards. The last test leaves the ticks behind and runs MovementStep by
// itself.
constexpr i32 kMapCells = 48;

class SquadMoveTest : public SquadTest {
 protected:
  SquadMoveTest() {
    LoadHumans(PacedSquadRecords());
    level.SetRectangle(0, 0, kMapCells, kMapCells);
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    // The sectors are built over flat, open ground; a test that wants heights writes them later,
    // as Slope does.
    OpenSteps({0, 0, kMapCells, kMapCells}, true);
    UpdatePathSectors(level, {0, 0, kMapCells, kMapCells}, 0);
    RegisterUnitServices();
    movementBudgets->InitUnitBudgets();
  }
  // Without this the slope and the mesh extents set by one test would carry over into the next.
  ~SquadMoveTest() override {
    ClearPathSectors();
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    MeshHooks().extents = nullptr;
  }

  static void Order(CHumanSquad* squad, i32 x, i32 y) {
    squad->SetGoal(x, y, 0, 0xFF, 0xFF, -1);
    squad->SetState(kUnitStateMoving);
  }
  // The flag counts even when the state is neither moving nor turning, so a loop does not stop
  // before both the state and the movement have ended.
  static bool UnderWay(CHumanSquad* squad) {
    return squad->GetState() == kUnitStateMoving || squad->GetState() == kUnitStateTurning ||
           (squad->flags & kUnitMoving);
  }
  // One game tick of the squad: its movement and its members' bodies.
  static void Tick(CHumanSquad* squad) {
    movementBudgets->AdvanceMovementBudgets();
    squad->Tick(0);
  }
  static void WalkToEnd(CHumanSquad* squad) {
    // The limit turns a squad that never arrives into a failure instead of an endless loop. The
    // assertion leaves only this helper; the calling test goes on.
    for (i32 tick = 0; tick < 3000 && UnderWay(squad); ++tick) Tick(squad);
    ASSERT_FALSE(UnderWay(squad));
  }
  // Ticks until a segment of the wanted kind has just started; false when none came.
  static bool TickUntilSegment(CHumanSquad* squad, bool curved) {
    for (i32 tick = 0; tick < 3000 && UnderWay(squad); ++tick) {
      // Ticking comes before the test, so a second call in a row finds the next segment and not
      // the same one again.
      Tick(squad);
      const bool moves = squad->stepDeltaX != 0 || squad->stepDeltaY != 0;
      const bool isCurved = squad->stepCurve < kStraightNoTurnCurve;
      // A countdown equal to the duration means that none of the segment has been walked yet.
      // Turns on the spot have no delta and are passed over, as are segments of one or two ticks,
      // too short to compare.
      if (moves && isCurved == curved && squad->stepCountdown == squad->stepDuration &&
          squad->stepDuration > 2)
        return true;
    }
    return false;
  }
  static CMapPos MemberAt(CHumanSquad* squad, i32 seat) {
    CMapPos at;
    squad->GetMember(seat)->GetWorldPosition(&at);
    return at;
  }
  // Height rises by 32 for each cell to the east and is the same along y: 320 at x 10, 448 at x
  // 14. The loops run to kMapCells itself, one past the last cell, so the far edge of the map has
  // a height too.
  static void Slope() {
    for (i32 y = 0; y <= kMapCells; ++y)
      for (i32 x = 0; x <= kMapCells; ++x) cellMaps.altitude[CellIndex(x, y)] = u16(32 * x);
  }
};

TEST_F(SquadMoveTest, TheStartSpeedHoldsOverItsDistanceThenFallsAStepAtATime) {
  struct Case {
    const char* record;
    // (fine units walked east, speed) wherever the speed changed.
    std::vector<std::pair<i32, i32>> changes;
    i32 finalSpeed;
  };
  // Centre to edge is 128, edge to edge 256: the 512 at speed 20 are used up at 640, and the
  // next step walked at the raised speed lowers it.
  const Case cases[] = {
      {"Runners", {{896, 18}, {1152, 16}, {1408, 14}, {1664, 12}, {1920, 10}}, 10},
      {"Walkers", {}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    // The first squad ends its walk on row 10 and stays there, so the second gets a row of its
    // own.
    const i32 row = c.record[0] == 'R' ? 10 : 20;
    CHumanSquad* squad = MakeSquad(c.record, &red, 10, row);
    // 64 is the direction east, so the walk begins without a turn that would disturb the
    // distances.
    squad->SetPosition(squad->position, CByte3{{64, 0, 0}}, 0);
    const i32 startX = squad->position.x;
    Order(squad, 22, row);
    Tick(squad);
    const i32 raised = squad->speed;
    EXPECT_EQ(raised, c.record[0] == 'R' ? 20 : 12);
    std::vector<std::pair<i32, i32>> changes;
    i32 last = raised;
    for (i32 tick = 0; tick < 3000 && UnderWay(squad); ++tick) {
      Tick(squad);
      if (squad->speed != last) changes.emplace_back(squad->position.x - startX, squad->speed);
      last = squad->speed;
    }
    // The excess of 10 over the normal 10 falls by a quarter, rounded down to 2, with each further
    // 256 units: 18 at 896 down to 10 at 1920. The Walkers' excess of 2 gives a quarter of 0, so
    // their speed never changes.
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(squad->speed, c.finalSpeed);
    EXPECT_EQ(squad->GetCellX(), 22);
    // The range takes in the cell before the start and the one past the goal, so a mark left
    // behind or set too far ahead is found as well.
    for (i32 x = 9; x < 24; ++x) {
      const bool end = x == 22;
      EXPECT_EQ(GetOccupancyKind(x, row, 0), end ? kCellIdleUnit : 0u) << "no trail, cell " << x;
      EXPECT_EQ(cellMaps.squadPresence[0][CellIndex(x, row)], end ? 0x100 : 0) << "cell " << x;
    }
  }
}

TEST_F(SquadMoveTest, StepsAreTimedByTheMembersValuesTheSquadsSpeedAndItsOwnCosts) {
  CHumanSquad* squad = MakeSquad("Five", &red, 10, 10);
  struct Case {
    const char* what;
    u8 speed;
    u32 crawling;
    i32 factor;  // the night doubles the step value
  };
  const Case cases[] = {
      {"walking on class 0", 10, 0, 2 * 20},
      {"at twice the pace", 20, 0, 20},
      {"crawling takes entry 7", 10, 1, 2 * 27},
  };
  for (const Case& c : cases) {
    squad->speed = c.speed;
    squad->crawling = c.crawling;
    // The factor scales against a speed of 10: step value 20 doubled by night is 40 at speed 10
    // and 20 at speed 20, while crawling uses 27 and gives 54.
    EXPECT_EQ(squad->GetStepTimeFactor(0, 10, 10, 0), c.factor) << c.what;
  }
  squad->speed = 10;
  squad->crawling = 0;
  EXPECT_EQ(squad->GetSegmentBaseTicks(0, kSegmentStraight), 4) << "not the vehicles' 8";
  EXPECT_EQ(squad->CUnit::GetMoveCost(0, kSegmentStraight), 8);
  squad->SetPosition(squad->position, CByte3{{64, 0, 0}}, 0);
  // Cleared first, so the 20 below can only come from the segment this order starts. It is the
  // plain step value, without the doubling by night.
  squad->movementNote = 0;
  Order(squad, 14, 10);
  Tick(squad);
  EXPECT_EQ(squad->movementNote, 20) << "the step value the segment was timed by";
}

TEST_F(SquadMoveTest, ADashMidWalkShortensTheNextStepAndAPushedSquadStartsWithOne) {
  CHumanSquad* squad = MakeSquad("Five", &red, 10, 10);
  squad->SetPosition(squad->position, CByte3{{64, 0, 0}}, 0);
  Order(squad, 30, 10);
  ASSERT_TRUE(TickUntilSegment(squad, false));
  // The first segment runs only from the cell's centre to its edge; the second crosses a whole
  // cell and is a fair measure for the one after the dash.
  ASSERT_TRUE(TickUntilSegment(squad, false));
  const i32 walking = squad->stepDuration;
  squad->RequestDash();
  EXPECT_EQ(squad->speed, 30) << "at once, not at the next move";
  EXPECT_EQ(squad->startSpeedLeft, 512);
  ASSERT_TRUE(TickUntilSegment(squad, false));
  // Going from a pace of 10 to 30 cuts a step to about a third, so asking for less than half
  // leaves room for rounding.
  EXPECT_LT(squad->stepDuration * 2, walking);
  WalkToEnd(squad);

  CHumanSquad* pushed = MakeSquad("Five", &red, 10, 20);
  pushed->ReactToPush();
  Order(pushed, 14, 20);
  Tick(pushed);
  EXPECT_EQ(pushed->speed, 30);
  // Both are reset by hand to show that a second push, now during the move, fills the distance
  // again.
  pushed->speed = 10;
  pushed->startSpeedLeft = 0;
  pushed->ReactToPush();
  EXPECT_EQ(pushed->startSpeedLeft, 512) << "a moving squad keeps its pace for longer";
  EXPECT_TRUE(pushed->AllMembersFace(u8(pushed->GetDirection())));
}

TEST_F(SquadMoveTest, ATurnOnTheSpotShowsTheClosestMemberUntilAllFace) {
  CHumanSquad* squad = MakeSquad("Five", &red, 10, 10);
  // A member turns at most 64 in a tick and goes the shorter way round: 250 goes down to 186,
  // since 128 is 122 away on that side and 134 on the other.
  const u8 starts[5] = {0, 250, 60, 30, 200};
  for (i32 s = 0; s < 5; ++s) squad->GetMember(s)->SetDirection(starts[s]);
  squad->TurnTo(128);
  squad->SetState(kUnitStateTurning);
  std::vector<i32> shown;
  for (i32 tick = 0; tick < 20 && UnderWay(squad); ++tick) {
    Tick(squad);
    shown.push_back(squad->GetDirection());
  }
  // After one tick the members face 64, 186, 124, 94 and 136: seat 2 is closest.
  ASSERT_GE(shown.size(), 2u);
  // Seat 2 is 4 short of the goal and seat 4 is 8 past it, so the squad shows 124 although no
  // member has arrived.
  EXPECT_EQ(shown[0], 124);
  EXPECT_EQ(shown[1], 128);
  EXPECT_TRUE(squad->AllMembersFace(128));
  EXPECT_FALSE(UnderWay(squad));
  EXPECT_EQ(squad->GetCellX(), 10);
}

TEST_F(SquadMoveTest, MembersStandOnTheGroundAndTiltOnlyWhileCrawling) {
  Slope();
  MeshHooks().extents = [](const FakeMesh&, u16 extents[4], u16* height) {
    for (i32 n = 0; n < 4; ++n) extents[n] = 40;
    *height = 60;
  };
  for (const bool crawl : {false, true}) {
    SCOPED_TRACE(crawl ? "crawling" : "standing");
    CHumanSquad* squad = MakeSquad("Five", &red, 10, 10 + 10 * crawl);
    if (crawl) {
      // The request alone does not change the posture; UpdatePosture acts on it, here before the
      // walk begins.
      squad->crawlRequested = 1;
      squad->UpdatePosture();
    }
    Order(squad, 14, 10 + 10 * crawl);
    i32 checked = 0;
    for (i32 tick = 0; tick < 3000 && UnderWay(squad); ++tick) {
      Tick(squad);
      // Only ticks with a segment under way are compared; the count proves at the end that the
      // loop checked something.
      if (squad->stepDeltaX == 0 && squad->stepDeltaY == 0) continue;
      ++checked;
      for (i32 s = 0; s < 5; ++s) {
        const CHuman* member = squad->GetMember(s);
        const bool tilted = member->angles.values[1] != 0 || member->angles.values[2] != 0;
        ASSERT_EQ(tilted, crawl) << "seat " << s << " tick " << tick;
        const CMapPos at = MemberAt(squad, s);
        // A copy at the same x and y, whose height is then replaced by the ground's. Only the low
        // 13 bits of the two heights are compared.
        CMapPos ground = at;
        ComputeGroundHeight(ground);
        // On a plane the samples around the body average to the height at its own point.
        ASSERT_LE(std::abs(i32(at.z & 0x1FFF) - i32(ground.z & 0x1FFF)), 1)
            << "seat " << s << " tick " << tick;
      }
      EXPECT_NE(MemberAt(squad, 1).z, MemberAt(squad, 2).z) << "west and east of the squad";
    }
    EXPECT_GT(checked, 10);
    EXPECT_EQ(squad->GetCellX(), 14);
  }
}

TEST_F(SquadMoveTest, TheSquadFollowsTheUnitsInterpolationStraightAndCurved) {
  for (const bool curved : {false, true}) {
    SCOPED_TRACE(curved ? "curved" : "straight");
    CHumanSquad* squad = MakeSquad("Five", &red, 10, 10 + 10 * curved);
    squad->SetPosition(squad->position, CByte3{{64, 0, 0}}, 0);
    // The straight goal lies due east on the same row; the other is 6 cells east and 4 rows
    // further on, which forces a bend.
    Order(squad, 16, curved ? 24 : 10);
    ASSERT_TRUE(TickUntilSegment(squad, curved));
    // A plain unit is given the squad's whole segment before any of it is walked. From here both
    // step on their own, so a difference can only come from the squad's own version of the step.
    CRefPtr<CUnit> unit;
    unit.Attach(new CUnit);
    unit->position = squad->position;
    unit->angles = squad->angles;
    unit->animationFrame = squad->animationFrame;
    unit->bank = squad->bank;
    unit->stepDuration = squad->stepDuration;
    unit->stepCountdown = squad->stepCountdown;
    unit->stepEndX = squad->stepEndX;
    unit->stepEndY = squad->stepEndY;
    unit->stepEndDir = squad->stepEndDir;
    unit->stepCurve = squad->stepCurve;
    unit->stepArcEnd = squad->stepArcEnd;
    unit->stepArcDelta = squad->stepArcDelta;
    unit->stepEndPose = squad->stepEndPose;
    unit->stepDeltaX = squad->stepDeltaX;
    unit->stepDeltaY = squad->stepDeltaY;
    unit->stepDeltaDir = squad->stepDeltaDir;
    unit->stepDeltaPose = squad->stepDeltaPose;
    bool turned = false;
    const CMapPos start = MemberAt(squad, 3);
    for (i32 tick = 0; tick < 500; ++tick) {
      const i32 squadMore = squad->MovementStep();
      ASSERT_EQ(squadMore, unit->MovementStep()) << tick;
      ASSERT_EQ(squad->position.x, unit->position.x) << tick;
      ASSERT_EQ(squad->position.y, unit->position.y) << tick;
      ASSERT_EQ(squad->GetDirection(), unit->angles.values[0]) << tick;
      ASSERT_EQ(squad->animationFrame, unit->animationFrame) << tick;
      ASSERT_EQ(squad->bank, unit->bank) << tick;
      EXPECT_TRUE(squad->AllMembersFace(u8(squad->GetDirection()))) << tick;
      // A straight segment starts in its end direction and never sets this; a curve has ticks in
      // which the direction is still on its way.
      turned = turned || squad->GetDirection() != squad->stepEndDir;
      if (!squadMore) break;
    }
    EXPECT_EQ(turned, curved);
    const CMapPos end = MemberAt(squad, 3);
    EXPECT_GE(std::abs(end.x - start.x) + std::abs(end.y - start.y), 100) << "carried along";
    EXPECT_EQ(squad->stepCountdown, 0);
    squad->Remove(0, nullptr);
  }
}

}  // namespace
