// A squad on the move: start speeds and dashes, turns on the spot, cell marks and walled
// corners.
#include <gtest/gtest.h>

#include "gamedata/cell_word.h"
#include "human_fixture.h"

namespace {

using namespace testing_support;

// Calls a squad's movement methods one at a time, without a path or a game tick. Tests that need a
// moving squad set kUnitMoving by hand before BeginMove, which picks the speed that
// SlowDownAfterStep then lowers. Turns are driven through TurnOnTheSpot until it answers 0, and
// marks through MarkCells, whose effect is read from the squad's two records and from the presence
// map. That map and the cell words are shared by all squads, so the mark tests blank them before
// counting.
class SquadMovementTest : public SquadTest {
 protected:
  SquadMovementTest() {
    std::vector<ParRecord> records = PacedSquadRecords();
    records.push_back(SquadRecord("Nine", std::vector<std::string>(9, "Soldier")));
    LoadHumans(records);
  }
  // One word holds two counters: a mark of kind 1 counts in the low byte, and kinds 2 and 4 count
  // in the high byte, as 0x0100.
  static u16 Counters(i32 x, i32 y) { return cellMaps.squadPresence[0][CellIndex(x, y)]; }
};

TEST_F(SquadMovementTest, ARaisedStartSpeedHoldsThenFallsByAQuarterOfItsExcess) {
  CHumanSquad* squad = MakeSquad("Runners", &red);
  squad->flags |= kUnitMoving;
  squad->BeginMove();
  EXPECT_EQ(squad->speed, 20);
  EXPECT_EQ(squad->speedDecay, 10);
  EXPECT_EQ(squad->startSpeedLeft, 512);
  std::vector<i32> speeds;
  for (i32 step = 0; step < 8; ++step) {
    // The first two steps use up the 512. After that each step takes off 2, a quarter of the 10
    // kept in speedDecay and not of what is left of the excess, so the fall is even: 18, 16, 14,
    // 12, 10.
    squad->SlowDownAfterStep(256, 0);
    speeds.push_back(squad->speed);
  }
  EXPECT_EQ(speeds, (std::vector<i32>{20, 20, 18, 16, 14, 12, 10, 10}));
  // Once at the normal speed a further step must not take it below 10.
  squad->SlowDownAfterStep(0, 0);
  EXPECT_EQ(squad->speed, 10);

  CHumanSquad* brisk = MakeSquad("Walkers", &red, 30, 30);
  brisk->flags |= kUnitMoving;
  brisk->BeginMove();
  for (i32 step = 0; step < 20; ++step) brisk->SlowDownAfterStep(256, 256);
  EXPECT_EQ(brisk->speed, 12) << "a quarter of the excess rounds to nothing";
}

TEST_F(SquadMovementTest, ADashStartsAtOnceWhileMovingAndAtTheNextMoveOtherwise) {
  CHumanSquad* squad = MakeSquad("Runners", &red);
  squad->RequestDash();
  // At rest the dash is only noted; BeginMove uses it up and clears the request.
  EXPECT_EQ(squad->dashRequested, 1u);
  EXPECT_EQ(squad->speed, 10);
  squad->flags |= kUnitMoving;
  squad->BeginMove();
  EXPECT_EQ(squad->speed, 30);
  EXPECT_EQ(squad->startSpeedLeft, 512);
  EXPECT_EQ(squad->dashRequested, 0u);
  squad->speed = 10;
  squad->startSpeedLeft = 0;
  // Read after BeginMove has set it, to show that a dash in mid-move changes the speed and the
  // distance but leaves the rate of the fall alone.
  const u8 decay = squad->speedDecay;
  squad->RequestDash();
  EXPECT_EQ(squad->speed, 30);
  EXPECT_EQ(squad->startSpeedLeft, 512);
  EXPECT_EQ(squad->speedDecay, decay);
}

TEST_F(SquadMovementTest, ATurnOnTheSpotShowsTheClosestMemberUntilAllFace) {
  CHumanSquad* squad = MakeSquad("Five", &red);
  const u8 starts[5] = {0, 100, 200, 60, 30};
  for (i32 s = 0; s < 5; ++s) squad->GetMember(s)->SetDirection(starts[s]);
  i32 remaining = 3;
  EXPECT_EQ(squad->TurnOnTheSpot(128, &remaining), 1);
  EXPECT_EQ(squad->GetDirection(), 128) << "seat 1 and seat 2 reach it at once; the earlier wins";
  squad->GetMember(1)->SetDirection(0);
  squad->GetMember(2)->SetDirection(0);
  // Now 8 short of the goal, seat 3 is the one that gets there in the next call, while seats 1 and
  // 2 start over from 0.
  squad->GetMember(3)->SetDirection(120);
  EXPECT_EQ(squad->TurnOnTheSpot(128, &remaining), 1);
  EXPECT_EQ(squad->GetDirection(), 128);
  while (squad->TurnOnTheSpot(128, &remaining)) {
  }
  EXPECT_TRUE(squad->AllMembersFace(128));
  EXPECT_EQ(remaining, 0);

  CHumanSquad* other = MakeSquad("Five", &red, 30, 30);
  for (i32 s = 0; s < 5; ++s) other->GetMember(s)->SetDirection(u8(s * 50));
  other->TurnOnTheSpot(150, &remaining);
  EXPECT_EQ(other->GetDirection(), 150) << "seat 3 faces it already";
}

TEST_F(SquadMovementTest, AThirdMarkReplacesTheRecordOffTheOwnCellAndReleasesIt) {
  CHumanSquad* squad = MakeSquad("Five", &red);
  // A new squad may already hold marks, so its records and the map are both emptied; the counters
  // below then show this test's marks alone.
  squad->MarkCells(0, -1, -1, -1, 0);
  std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
  squad->cellMarks[0] = CSquadCellMark{};
  squad->cellMarks[1] = CSquadCellMark{};
  squad->MarkCells(1, 21, 20, 0, 0);  // kind 1, first counter
  squad->MarkCells(2, 20, 20, 0, 0);  // own cell, kind 2
  EXPECT_EQ(Counters(21, 20), 0x0001);
  EXPECT_EQ(Counters(20, 20), 0x0100);
  // Both records are taken. The one on the squad's own cell (20, 20) must stay, so the one on (21,
  // 20) gives way.
  squad->MarkCells(4, 22, 20, 0, 0);
  EXPECT_EQ(Counters(21, 20), 0) << "the replaced record lets go of its cell";
  EXPECT_EQ(Counters(22, 20), 0x0100);
  EXPECT_TRUE(squad->IsMarkedOnCell(20, 20, 0));
  EXPECT_TRUE(squad->IsMarkedOnCellAs(9, 22, 20, 0));
  EXPECT_FALSE(squad->IsMarkedOnCellAs(1, 22, 20, 0));
  EXPECT_FALSE(squad->IsMarkedOnCell(21, 20, 0));

  squad->MarkCells(0, 23, 20, 0, 0);
  EXPECT_EQ(Counters(22, 20), 0x0100) << "a cell the squad does not hold changes nothing";
  squad->MarkCells(0, 22, 20, 0, 0);
  EXPECT_EQ(Counters(22, 20), 0);
  EXPECT_FALSE(squad->IsMarkedOnCell(22, 20, 0));
}

TEST_F(SquadMovementTest, WalledCornersShiftTheCornerPlaces) {
  struct Case {
    i32 dx, dy;
    bool wallA, wallB;
    std::vector<std::pair<i32, i32>> shifts;  // place, shift request
  };
  const std::vector<Case> cases = {
      {1, -1, true, false, {{4, 35}}},          {1, -1, false, true, {{8, -35}}},
      {1, 1, true, true, {{7, -35}, {5, 35}}},  {-1, 1, true, false, {{8, 35}}},
      {-1, 1, false, true, {{4, -35}}},         {-1, -1, true, true, {{5, -35}, {7, 35}}},
      {1, 1, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << " " << c.wallA << c.wallB);
    // The walls and counters of the case before would otherwise still stand around the same cells.
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
    // Nine members fill all nine places, so every place has somebody whose request can be read.
    CHumanSquad* squad = MakeSquad("Nine", &red, 40, 40);
    // The walls stand on the two cells beside a diagonal step. For a step of (1, -1) from (40,
    // 40), wall A is on (40, 39) and wall B on (41, 40).
    if (c.wallA) cellMaps.cellWords[CellIndex(40, 40 + c.dy)] = WithCellObjectMarker(0, 0, 1);
    if (c.wallB) cellMaps.cellWords[CellIndex(40 + c.dx, 40)] = WithCellObjectMarker(0, 0, 1);
    // Marking the diagonal cell is enough to set the requests; the squad does not have to move.
    squad->MarkCells(2, 40 + c.dx, 40 + c.dy, 0, 0);
    for (i32 s = 0; s < 9; ++s) {
      // Places the case does not list must stay at 0, so a shift given to the wrong member fails
      // too.
      i32 expected = 0;
      for (auto [place, request] : c.shifts)
        if (place == s) expected = request;
      EXPECT_EQ(squad->GetMember(s)->shiftRequest, expected) << "place " << s;
    }
    squad->MarkCells(0, 40 + c.dx, 40 + c.dy, 0, 0);
    squad->MarkCells(0, 40, 40, 0, 0);
    squad->Remove(0, nullptr);
  }
}

}  // namespace
