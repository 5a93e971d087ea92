// The carrier's drop: the order of the jumps, when they start and how far apart they fall, the
// troops lost with a carrier shot down, and its crew bailing out.
#include "aircraft_fixture.h"

#include "aircraft/bomber_flights.h"
#include "core/random.h"
#include "players/bomber_runs.h"

namespace testing_support {
namespace {

class ParadropTest : public AircraftTest {
 protected:
  ParadropTest() { LoadFleet(); }
  CBomber* Carrier(const char* troops, const char* record = "Bomber") {
    CBomber* carrier = Fly<CBomber>(record);
    carrier->StartParadrop(Fine(5, 30, 1500), Fine(40, 30, 0), GetRecordIdByName(troops), 1);
    return carrier;
  }
  // The ticks on which someone jumped, with the carrier's distance to the target then.
  struct Jumps {
    std::vector<i32> ticks;
    std::vector<i32> distances;
  };
  Jumps FlyOver(CBomber* carrier, i32 limit = 300) {
    Jumps jumps;
    for (i32 n = 0; n < limit && carrier->IsInBlockGrid() && carrier->nextTroop >= 0; ++n) {
      const size_t before = pilots.jumpers.size();
      carrier->Tick(0);
      if (pilots.jumpers.size() > before) {
        jumps.ticks.push_back(n);
        jumps.distances.push_back(EuclideanFineDistance(carrier->position, carrier->target));
      }
    }
    return jumps;
  }
  static i32 CarriedOf(CGeneric* trooper) { return static_cast<CParatrooper*>(trooper)->carriedRecord; }
  // A state 0 seed whose first draw has the parity asked for.
  static u32 SeedDrawing(bool odd) {
    for (u32 seed = 1;; ++seed) {
      u32 state = seed;
      if (((StepRandom(state) & 1) != 0) == odd) return seed;
    }
  }
};

TEST_F(ParadropTest, SeatsJumpInOrderAndASeatWithoutParachuteUsesUpItsJump) {
  CBomber* carrier = Carrier("Drop");
  EXPECT_EQ(carrier->troopCount, 3);
  EXPECT_EQ(carrier->nextTroop, 0);
  EXPECT_EQ(carrier->paradrop, 1u);
  const std::vector<i32> nextAfter = {1, 2, -1};
  const std::vector<size_t> jumpedAfter = {1, 1, 2};
  for (size_t k = 0; k < 3; ++k) {
    carrier->DropParatrooper();
    EXPECT_EQ(carrier->nextTroop, nextAfter[k]) << k;
    EXPECT_EQ(pilots.jumpers.size(), jumpedAfter[k]) << k;
  }
  ASSERT_EQ(pilots.jumpers.size(), 2u);
  EXPECT_EQ(CarriedOf(pilots.jumpers[0]), GetRecordIdByName("Jumper"));
  EXPECT_EQ(CarriedOf(pilots.jumpers[1]), GetRecordIdByName("Stray"));
  EXPECT_EQ(carrier->paradropGroup, 7);
  EXPECT_EQ(static_cast<CParatrooper*>(pilots.jumpers[1])->paradropGroup, 7);
  EXPECT_EQ(pilots.purchases, (std::vector<u32>{1, 1}));
  const CParatrooper* first = static_cast<CParatrooper*>(pilots.jumpers[0]);
  EXPECT_EQ(first->targetCell, (CMapPos{40, 30, 0}));
}

TEST_F(ParadropTest, ASticksJumpsStartHalfItsLengthOutAndFallOnePerCellFlown) {
  const Jumps five = FlyOver(Carrier("Five"));
  ASSERT_EQ(five.ticks.size(), 5u);
  EXPECT_LE(five.distances[0], 2 * 256);
  EXPECT_GT(five.distances[0], 2 * 256 - 64) << "the first tick within (5 / 2) cells";
  for (size_t k = 1; k < 5; ++k) EXPECT_EQ(five.ticks[k] - five.ticks[k - 1], 4) << k;

  pilots.jumpers.clear();
  const Jumps one = FlyOver(Carrier("Stick"));
  ASSERT_EQ(one.ticks.size(), 1u);
  EXPECT_LT(one.distances[0], 64) << "a single trooper jumps within one step";

  pilots.jumpers.clear();
  CBomber* hit = Carrier("Five");
  hit->SetHitPoints(299);  // below three quarters of 400
  const Jumps early = FlyOver(hit);
  ASSERT_EQ(early.ticks.size(), 5u);
  EXPECT_EQ(early.ticks[0], 0);
  EXPECT_EQ(early.ticks[4], 16);
}

TEST_F(ParadropTest, ACarrierShotDownLosesTheTroopsStillAboard) {
  CBomber* carrier = Carrier("Five");
  carrier->DropParatrooper();
  carrier->DropParatrooper();
  const u32 state = randomBank[kRandomGame];
  carrier->NotifyDestroyed(0, nullptr);
  EXPECT_EQ(pilots.losses, 3);
  EXPECT_EQ(randomBank[kRandomGame], state) << "no crew record: no draw";
  EXPECT_EQ(pilots.jumpers.size(), 2u);
}

// An air delivery as the players ask for it: the bomber made for it flies the squad in from
// the start and its humans jump over the target, marked as bought; a record without humans to
// drop, or an aircraft that is no bomber, leaves the made aircraft off the map.
TEST_F(ParadropTest, AnAirDeliveryFliesTheSquadInAndItsHumansJumpOverTheTarget) {
  const bool served = bomberRuns.IsServed();
  RegisterBomberFlights();
  CBomber* carrier = Fly<CBomber>("Bomber");
  bomberRuns->LaunchDeliveryAircraft(*carrier, Fine(5, 30, 1500), Fine(40, 30, 0), GetRecordIdByName("Five"), 1);
  EXPECT_TRUE(carrier->IsInBlockGrid());
  EXPECT_EQ(carrier->paradrop, 1u);
  EXPECT_EQ(carrier->target, Fine(40, 30, 0));
  EXPECT_EQ(FlyOver(carrier).ticks.size(), 5u);
  EXPECT_EQ(pilots.purchases, (std::vector<u32>(5, 1)));

  const struct {
    const char* aircraft;
    const char* cargo;
  } refused[] = {{"Bomber", "Jumper"}, {"Bomber", "Bomb"}, {"Plane", "Five"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.aircraft) + " with " + c.cargo);
    CGeneric* made = Fly<CGeneric>(c.aircraft);
    bomberRuns->LaunchDeliveryAircraft(*made, Fine(5, 30, 1500), Fine(40, 30, 0), GetRecordIdByName(c.cargo), 1);
    EXPECT_FALSE(static_cast<CMapObject*>(made)->IsInBlockGrid());
  }
  if (!served) bomberRuns.Install(nullptr);
}

TEST_F(ParadropTest, TheCrewBailsOutOnAnOddDraw) {
  for (bool odd : {false, true}) {
    pilots.jumpers.clear();
    CBomber* bomber = Fly<CBomber>("Crewed");
    bomber->StartBombingRun(Fine(10, 30, 1500), Fine(40, 30, 0), -1, 0, 0, 0, 0);
    randomBank[kRandomGame] = SeedDrawing(odd);
    bomber->NotifyDestroyed(0, nullptr);
    EXPECT_EQ(pilots.losses, 0);
    if (!odd) {
      EXPECT_TRUE(pilots.jumpers.empty());
      continue;
    }
    // Seats 0 and 2 hold jumpers; the human of seat 1 has no parachute.
    ASSERT_EQ(pilots.jumpers.size(), 2u);
    auto* first = static_cast<CParatrooper*>(pilots.jumpers[0]);
    auto* second = static_cast<CParatrooper*>(pilots.jumpers[1]);
    EXPECT_EQ(first->targetCell, (CMapPos{10, 30, 0})) << "the squad walks to where it was hit";
    EXPECT_EQ(pilots.purchases, (std::vector<u32>{0, 0}));
    // Heading 64: the second parachute lies 128 along direction 192.
    EXPECT_EQ(i32(second->position.x), i32(first->position.x) - 128);
    EXPECT_EQ(second->position.y, first->position.y);
    EXPECT_EQ(first->paradropGroup, second->paradropGroup);
  }
}

}  // namespace
}  // namespace testing_support
