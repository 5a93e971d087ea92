// The bomber's straight runs: the release rule, the flight states, leaving and the pitch over
// the ground ahead.
#include "aircraft_fixture.h"

namespace testing_support {
namespace {

class BomberRunTest : public AircraftTest {
 protected:
  BomberRunTest() {
    PlaneFields stalled;
    stalled.speed = 0;
    LoadFleet({BomberRecord("Stalled", stalled)});
  }
  // A bomber heading east along row 30 from cell 5 to cell 40.
  CBomber* Run(i32 bombs, i32 width, i32 echelon = 0, i32 startCell = 5, i32 targetCell = 40) {
    CBomber* bomber = Fly<CBomber>("Bomber");
    bomber->StartBombingRun(Fine(startCell, 30, 1500), Fine(targetCell, 30, 0),
                            GetRecordIdByName("Bomb"), bombs, width, 0, echelon);
    return bomber;
  }
  struct Flight {
    std::vector<i32> distances;  // after each tick
    std::vector<i32> releases;   // ticks on which a bomb fell
    std::vector<i32> states;
    i32 firstTimed = -1;         // the tick the release timing was fixed
    i32 ticks = 0;
    bool removedByTick = false;  // the last tick answered 0
  };
  Flight FlyOut(CBomber* bomber, i32 limit = 400) {
    Flight flight;
    for (i32 n = 0; n < limit && bomber->IsInBlockGrid(); ++n) {
      const i32 bombs = bomber->bombsLeft;
      const i32 answer = bomber->Tick(0);
      flight.ticks = n + 1;
      flight.distances.push_back(OctagonalFineDistance(bomber->position, bomber->target));
      flight.states.push_back(bomber->flightState);
      if (bomber->bombsLeft < bombs) flight.releases.push_back(n);
      if (flight.firstTimed < 0 && bomber->releaseInterval != -1) flight.firstTimed = n;
      if (!answer) {
        flight.removedByTick = true;
        break;
      }
    }
    return flight;
  }
};

TEST_F(BomberRunTest, FourBombsOverTenCellsFallFromAThirdOfTheWidthSixTicksApart) {
  CBomber* bomber = Run(4, 10);
  EXPECT_EQ(bomber->runWidth, 2560);
  EXPECT_EQ(bomber->velocityX, 64 * 256);
  EXPECT_EQ(bomber->velocityY, 0);
  const Flight flight = FlyOut(bomber);
  EXPECT_EQ(bomber->releaseInterval, 5);
  ASSERT_EQ(flight.releases.size(), 4u);
  const i32 first = flight.releases[0];
  EXPECT_LE(flight.distances[first], 853);
  EXPECT_GT(flight.distances[first - 1], 853);
  for (size_t k = 1; k < flight.releases.size(); ++k)
    EXPECT_EQ(flight.releases[k] - flight.releases[k - 1], 6) << k;
}

// A script may give any width: one wider than any map flies the run of the widest, dropping at
// once, where its width in fine units would not fit 32 bits and nothing would fall.
TEST_F(BomberRunTest, AWidthOfTwoToTheTwentyThirdCellsReleasesItsBombsOverTheClampedRun) {
  const Flight widest = FlyOut(Run(4, kMapSize * 2));
  ASSERT_FALSE(widest.releases.empty());
  EXPECT_EQ(widest.releases[0], 0);
  for (const i32 width : {1 << 23, 0x7FFFFFFF}) {
    SCOPED_TRACE(width);
    CBomber* bomber = Run(4, width);
    EXPECT_EQ(bomber->runWidth, kMapSize * 256 * 2);
    const Flight flight = FlyOut(bomber);
    EXPECT_EQ(flight.releases, widest.releases);
    EXPECT_EQ(flight.ticks, widest.ticks);
  }
}

TEST_F(BomberRunTest, OneBombFallsOverTheTargetAndTheFlightStatesFollowHalfTheApproach) {
  const Flight flight = FlyOut(Run(1, 10));
  ASSERT_EQ(flight.releases.size(), 1u);
  ASSERT_GE(flight.firstTimed, 0);
  EXPECT_EQ(flight.releases[0], flight.firstTimed + flight.distances[flight.firstTimed] / 64);
  const i32 half = 20 * 256 / 2;
  i32 expected = kFlightApproach;
  for (size_t n = 0; n < flight.states.size(); ++n) {
    if (expected == kFlightApproach && flight.distances[n] < half) expected = kFlightOverTarget;
    else if (expected == kFlightOverTarget && flight.distances[n] > half) expected = kFlightLeaving;
    EXPECT_EQ(flight.states[n], expected) << n;
  }
  EXPECT_EQ(flight.states.back(), kFlightLeaving);
}

TEST_F(BomberRunTest, LeavesPastItsEchelonDistanceOrOnLeavingTheLevel) {
  CBomber* empty = Run(0, 0, -512);
  EXPECT_EQ(empty->runWidth, 256) << "a width of 0 counts as one cell";
  EXPECT_EQ(empty->echelonOffset, 512);
  Flight flight = FlyOut(empty);
  EXPECT_FALSE(empty->IsInBlockGrid());
  EXPECT_FALSE(flight.removedByTick) << "leaving in state 2 still answers 1";
  EXPECT_GT(flight.distances.back(), 20 * 256 - 512);
  EXPECT_LE(flight.distances[flight.distances.size() - 2], 20 * 256 - 512);
  EXPECT_FALSE(Bit(empty->GetCellX(), empty->GetCellY()));

  // With bombs left it flies on until its cell leaves the level rectangle.
  CBomber* loaded = Run(1, 10, 0, 5, 40);
  loaded->bombsLeft = 5;
  loaded->releaseInterval = 1000;
  loaded->releaseCountdown = 1000;
  flight = FlyOut(loaded);
  EXPECT_TRUE(flight.removedByTick);
  EXPECT_FALSE(loaded->IsInBlockGrid());
  EXPECT_EQ(loaded->fixedX >> 16, 64);
}

TEST_F(BomberRunTest, ASpeedWordOf0CountsAsOne) {
  CBomber* bomber = Fly<CBomber>("Stalled");
  EXPECT_EQ(bomber->GetSpeed(), 1);
  bomber->StartBombingRun(Fine(20, 30, 1500), Fine(21, 30, 0), -1, 2, 1, 0, 0);
  EXPECT_EQ(bomber->velocityX, 256);
  for (i32 n = 0; n < 300; ++n) bomber->Tick(0);
  EXPECT_GE(bomber->releaseInterval, 0) << "the timing was fixed without a division by 0";
  EXPECT_LT(bomber->bombsLeft, 2);
}

TEST_F(BomberRunTest, StartOnTheTargetFliesAtSpeedTimes128OnBothAxes) {
  CBomber* bomber = Fly<CBomber>("Bomber");
  bomber->StartBombingRun(Fine(20, 20, 1500), Fine(20, 20, 0), -1, 0, 0, 0, 0);
  EXPECT_EQ(bomber->velocityX, 64 * 128);
  EXPECT_EQ(bomber->velocityY, 64 * 128);
  EXPECT_EQ(bomber->GetDirection(), 64);
  EXPECT_TRUE(Bit(20, 20));
}

TEST_F(BomberRunTest, PitchClimbsByTwoOverRisingGroundAndSinksOnlyWhenEveryProbeClears) {
  for (i32 y = 0; y < 64; ++y)
    for (i32 x = 10; x < 64; ++x) cellMaps.floor[0][CellIndex(x, y)] = 1400;
  CBomber* climber = Run(0, 0);
  std::vector<i32> pitches;
  for (i32 n = 0; n < 12; ++n) {
    climber->Tick(0);
    pitches.push_back(i8(climber->angles.values[1]));
  }
  // Cell 10 comes within the four probed cells once the bomber has passed cell 6.
  EXPECT_EQ(pitches.front(), 0);
  EXPECT_GT(pitches.back(), 0);
  for (size_t n = 1; n < pitches.size(); ++n)
    EXPECT_TRUE(pitches[n] == pitches[n - 1] || pitches[n] == pitches[n - 1] + 2) << n;
  EXPECT_GE(climber->position.z, 1400) << "never below the ground ahead";

  std::memset(cellMaps.floor, 0, sizeof cellMaps.floor);
  CBomber* diver = Run(0, 0, 0, 5, 40);
  diver->angles.values[1] = 10;
  diver->Tick(0);
  EXPECT_EQ(diver->angles.values[1], 9) << "every probe clears: down by one";
  // One probe line, two cells to the side, now meets a clearance at the bomber's height.
  for (i32 x = 0; x < 64; ++x) cellMaps.floor[0][CellIndex(x, 28)] = u16(diver->position.z - 512);
  diver->Tick(0);
  EXPECT_EQ(diver->angles.values[1], 9);
}

}  // namespace
}  // namespace testing_support
