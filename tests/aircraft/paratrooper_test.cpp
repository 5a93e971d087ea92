// The paratrooper: its start values, touch-down on good and bad cells, the squads it forms
// or joins with the orders a new squad gets, and the hits on its parachute.
#include "aircraft_fixture.h"

#include "objects/cell_occupancy.h"

namespace testing_support {
namespace {

// A squad that notes the commands it receives.
class TOrderedSquad : public CHumanSquad {
 public:
  // The order is noted before the base class handles it, so the log keeps the sequence of arrival
  // even if handling one order leads to another. A null order is passed on without a note.
  i32 ReceiveOrder(COrder* order, i32 merge) override {
    if (order) {
      commands.push_back(order->commandId);
      // Command 7 is the one whose first point is kept as the target. Other commands leave the
      // last target alone.
      if (order->commandId == 7) target = {order->firstPoint[0], order->firstPoint[1], order->firstPoint[2]};
    }
    return CHumanSquad::ReceiveOrder(order, merge);
  }
  std::vector<u16> commands;
  CMapPos target;
};

class ParatrooperTest : public AircraftTest {
 protected:
  ParatrooperTest() {
    // Squads formed by a landing are created through the class table, so this entry makes them
    // TOrderedSquad objects. The cast in SquadsOn depends on it.
    classes.Add<TOrderedSquad>(kClassHumanSquad);
    LoadFleet({Armoured("Crate", "Small", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 100)});
  }
  // The defaults give two plain calls the same owner and group, which is what lets their troopers
  // share a squad. The target cell (50, 51, 0) is fixed because the order test checks it.
  CParatrooper* Jump(i32 cx, i32 cy, i32 z = 40, CObjectOwner* owner = nullptr,
                     i32 group = 7, const char* human = "Jumper") {
    CParatrooper* trooper = Fly<CParatrooper>("Chute", owner);
    trooper->StartDescent(Fine(cx, cy, z), 0, GetRecordIdByName(human), CMapPos{50, 51, 0});
    trooper->paradropGroup = group;
    return trooper;
  }
  static std::vector<TOrderedSquad*> SquadsOn(i32 x, i32 y) {
    CObjectRefArray found;
    CollectHumanSquadsInCell(0xFFFF, 0, x, y, 0, found);
    std::vector<TOrderedSquad*> squads;
    for (CObjectRef<>& entry : found) squads.push_back(static_cast<TOrderedSquad*>(AsGeneric(entry.Get())));
    return squads;
  }
  // The condition is never true, so only the trooper's own end or the limit of 500 stops the run.
  // The tests take a negative answer as the sign that the trooper is gone.
  static i32 Land(CParatrooper* trooper) { return TickUntil(trooper, [] { return false; }, 500); }
};

TEST_F(ParatrooperTest, DriftAndDescentComeFromTheTickCounterAndTheCell) {
  FakeTick() = 0;
  CParatrooper* pinned = Jump(10, 20, 2000);
  EXPECT_EQ(pinned->driftX, 1);
  EXPECT_EQ(pinned->driftY, -1);
  EXPECT_EQ(pinned->descentRate, 8);
  EXPECT_EQ(pinned->animationFrame, 1) << "the opening pose";
  EXPECT_EQ(pinned->endPose, 3);
  EXPECT_EQ(pinned->poseStep, 1);
  EXPECT_EQ(pinned->hitPoints, 10) << "the human's hit points";
  // Each value seen is marked at its offset from the lowest one: drifts -3 to 2 use slots 0 to 5
  // and rates 6 to 9 use slots 0 to 3. The range checks in the loop must be ASSERTs, since a value
  // outside the range would index past the vector.
  std::vector<bool> seenX(6), seenY(6), seenRate(4);
  for (u32 tick = 0; tick < 24; ++tick) {
    FakeTick() = tick;
    // Tick and cell vary together: tick 7 starts over cell (5, 8), tick 8 over (6, 9). The 24
    // samples have to cover every drift and rate in the ranges.
    CParatrooper* trooper = Jump(3 + i32(tick % 5), 7 + i32(tick % 3), 2000);
    ASSERT_GE(trooper->driftX, -3);
    ASSERT_LE(trooper->driftX, 2);
    ASSERT_GE(trooper->driftY, -3);
    ASSERT_LE(trooper->driftY, 2);
    ASSERT_GE(trooper->descentRate, 8 - 2);
    ASSERT_LE(trooper->descentRate, 8 + 1);
    seenX[trooper->driftX + 3] = seenY[trooper->driftY + 3] = true;
    seenRate[trooper->descentRate - 6] = true;
  }
  EXPECT_EQ(seenX, std::vector<bool>(6, true));
  EXPECT_EQ(seenY, std::vector<bool>(6, true));
  EXPECT_EQ(seenRate, std::vector<bool>(4, true));
}

TEST_F(ParatrooperTest, ALandingOnWaterOrABlockingObjectDiesWithOneLoss) {
  // The cell at x 30 is spoiled by its cell word alone, the one at x 34 by an object and its
  // occupancy marker, so both reasons for a fatal landing are tried.
  cellMaps.cellWords[CellIndex(30, 30)] = 8;
  TCrate* crate = Make("Crate");
  crate->PlaceAtCell(34, 30, 0, 0, 1);
  SetCellMarkerAndFloor(kOccupancyBuilding, 34, 30, 0, 0);
  for (i32 x : {30, 34}) {
    pilots.losses = 0;
    CParatrooper* trooper = Jump(x, 30, 200);
    // Without drift the trooper comes down on the cell it started over. With it, the trooper could
    // leave the spoiled cell on the way down and land elsewhere.
    trooper->driftX = trooper->driftY = 0;
    EXPECT_LT(Land(trooper), 0) << x;
    EXPECT_EQ(pilots.losses, 1) << x << ": counted once";
    EXPECT_TRUE(SquadsOn(x, 30).empty()) << x;
  }
  // The test undoes its own setup: the crate leaves the map before its reference is released, and
  // the marker set by hand goes back to free.
  crate->Remove(0, nullptr);
  crate->Release();
  SetCellMarkerAndFloor(kOccupancyFree, 34, 30, 0, 0);
}

TEST_F(ParatrooperTest, OneDropOnOneCellFormsOneSquadThatWalksToTheTarget) {
  // All four start over one cell. The first two agree in owner and group, the third differs in
  // group only and the fourth in owner only, so each condition for sharing a squad is tested by
  // itself.
  CParatrooper* first = Jump(20, 20);
  CParatrooper* second = Jump(20, 20);
  CParatrooper* otherGroup = Jump(20, 20, 40, nullptr, 8);
  CParatrooper* otherPlayer = Jump(20, 20, 40, &rivals, 7);
  for (CParatrooper* trooper : {first, second, otherGroup, otherPlayer}) trooper->driftX = trooper->driftY = 0;
  // The troopers land one after another, each ticked to its end before the next moves, so the
  // first squad already stands on the cell when the second trooper touches down.
  EXPECT_LT(Land(first), 0);
  std::vector<TOrderedSquad*> squads = SquadsOn(20, 20);
  ASSERT_EQ(squads.size(), 1u);
  TOrderedSquad* squad = squads[0];
  // The whole list is compared, so a missing, extra or reordered command fails. The target was
  // copied from command 7, the third of the four.
  EXPECT_EQ(squad->commands, (std::vector<u16>{253, 45, 7, 254}));
  EXPECT_EQ(squad->target, (CMapPos{50, 51, 0}));
  EXPECT_EQ(squad->paradropGroup, 7);
  EXPECT_EQ(first->landingCell, (CMapPos{20, 20, 0}));
  EXPECT_EQ(first->FindLandedSquad(), squad);

  EXPECT_LT(Land(second), 0);
  EXPECT_EQ(SquadsOn(20, 20).size(), 1u) << "the second joins the first one's squad";
  EXPECT_EQ(Members(squad), 2);
  EXPECT_EQ(second->FindLandedSquad(), nullptr) << "it formed none";

  EXPECT_LT(Land(otherGroup), 0);
  EXPECT_LT(Land(otherPlayer), 0);
  EXPECT_EQ(SquadsOn(20, 20).size(), 3u) << "another group and another player form their own";
  EXPECT_EQ(pilots.losses + rivals.losses, 0);
}

TEST_F(ParatrooperTest, AHumanWithoutSquadRecordLandsAndVanishes) {
  CParatrooper* stray = Jump(25, 25, 40, nullptr, 7, "Stray");
  stray->driftX = stray->driftY = 0;
  EXPECT_LT(Land(stray), 0);
  EXPECT_TRUE(SquadsOn(25, 25).empty());
  // Landing without forming a squad is not a loss, unlike the landings on spoiled cells, which
  // count one each.
  EXPECT_EQ(pilots.losses, 0);
}

TEST_F(ParatrooperTest, AHitAtTheParachutesHitPointsDestroysItAndTheHumanFalls) {
  CParatrooper* trooper = Jump(15, 15, 2000);
  // The trooper starts with the human's 10 hit points and only the fifth argument is taken off: 10
  // - 3 = 7. The 500 in the fourth has no effect here.
  EXPECT_EQ(trooper->TakeDamage(trooper->position, CByte3{}, 0, 500, 3, 0, 0, 0), 0);
  EXPECT_EQ(trooper->hitPoints, 7);
  EXPECT_EQ(trooper->descentState, kDescending);
  EXPECT_EQ(trooper->GetCrewCount(), 1);
  // The 7 points left are met exactly, and that is enough to destroy the parachute. From then on
  // the trooper is inactive and has no crew, and a further hit answers 0.
  EXPECT_EQ(trooper->TakeDamage(trooper->position, CByte3{}, 0, 0, 7, 0, 0, 0), kParachuteDestroyed);
  EXPECT_EQ(trooper->descentState, kFalling);
  EXPECT_EQ(trooper->animationFrame, 7) << "the falling loop";
  EXPECT_EQ(trooper->attackerPlayer, -1);
  EXPECT_EQ(trooper->GetCrewCount(), 0);
  EXPECT_FALSE(trooper->IsActive());
  EXPECT_EQ(trooper->TakeDamage(trooper->position, CByte3{}, 0, 0, 7, 0, 0, 0), 0) << "once only";

  // The height is read after the parachute is gone, so the next tick shows the free fall of 40
  // instead of a descent rate between 6 and 9.
  const u16 z = trooper->position.z;
  trooper->Tick(0);
  EXPECT_EQ(trooper->position.z, z - 40) << "falls at the free-fall rate";
  EXPECT_LT(Land(trooper), 0);
  EXPECT_TRUE(SquadsOn(15, 15).empty());
  EXPECT_EQ(pilots.losses, 1) << "the fall kills, on a clear cell too";

  CParatrooper* landed = Jump(16, 16, 2000);
  // The state is forced, so no real touch-down is needed. A fatal hit in this state leads to
  // kLandedDead, not to kFalling, and counts the loss at once; the ticks that follow must not
  // count it again.
  landed->descentState = kLanded;
  EXPECT_EQ(landed->TakeDamage(landed->position, CByte3{}, 0, 0, 10, 0, 0, 0), kParachuteDestroyed);
  EXPECT_EQ(landed->descentState, kLandedDead);
  EXPECT_EQ(pilots.losses, 2);
  EXPECT_LT(Land(landed), 0);
  EXPECT_EQ(pilots.losses, 2) << "one loss for one death";
}

TEST_F(ParatrooperTest, ADescentRateBelowOneStillFalls) {
  FakeTick() = 0;
  CParatrooper* trooper = Jump(8, 8, 100);
  // The rate is set below the range StartDescent gives. Used as it is, -2 would lift the trooper
  // and it would never land; the expected step is one unit down.
  trooper->descentRate = -2;
  trooper->driftX = trooper->driftY = 0;
  const u16 z = trooper->position.z;
  trooper->Tick(0);
  EXPECT_EQ(trooper->position.z, z - 1);
}

}  // namespace
}  // namespace testing_support
