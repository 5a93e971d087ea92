// Carriers setting buildings down and lifting them off: the states passed, the site's
// reservation, the building turning on the hook, what stands in the way, and each outcome
// told once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "objects/player_record.h"
#include "players/vehicle_operations.h"
#include "transport_drop_fixture.h"

namespace {

using namespace testing_support;

// Plays whole drops and pick-ups on the crane fixture and checks the states passed, the site's
// reservation, the hooked building's angle and the reports. CraneWithHut or PickingUp prepares the
// carrier, DropBuilding or PickUpBuilding starts it, and TickToIdle runs it and returns the state
// after each tick. The starting state is therefore missing from that list, and tests that compare
// the full path insert it by hand. CraneWithHut plans two equal deliveries and a report takes one
// off the planner's list, so a size of 1 means told exactly once. Angles are bytes: 64 is a
// quarter turn and sums wrap at 256.
constexpr i32 kSiteX = 30, kSiteY = 20;

TEST_F(TransportDropTest, ADropPassesItsStatesKeepsTheSiteReservedAndReportsOnce) {
  struct Case {
    u16 frames;
    i32 lowering, raising;  // ticks spent in 51 and in 54
  };
  // The crane's release frame is 3. Six frames give 4 ticks of lowering and 3 of raising. A single
  // frame is shorter than the release frame, and each phase must still take one tick.
  for (const Case& c : {Case{6, 4, 3}, Case{1, 1, 1}}) {
    SCOPED_TRACE(c.frames);
    crane->frames = c.frames;
    // The row depends on the case (44, then 24), so the second drop does not meet the hut the
    // first one left standing.
    const i32 x = kSiteX, y = kSiteY + 4 * c.frames;
    CTransport* carrier = CraneWithHut(x, y, 64);
    CBuilding* hut = AsBuilding(carrier->GetCarriedBuilding());
    ASSERT_NE(hut, nullptr);
    carrier->DropBuilding(x, y, 0, 64);
    ASSERT_EQ(carrier->GetState(), 48);
    EXPECT_EQ(carrier->IsDroppingBuilding(), 1);
    i32 turning = 0, lowering = 0, raising = 0;
    std::vector<i32> states = TickToIdle(carrier, 400, [&](i32 state) {
      if (state >= 51 && state <= 52) {
        EXPECT_EQ(GetOccupancyKind(x, y, 0), kOccupancyTrain) << "reserved in " << state;
      }
      turning += state == 52;
      lowering += state == 51;
      raising += state == 54;
    });
    // DropBuilding entered 48 before the first tick, so TickToIdle could not record it.
    states.insert(states.begin(), 48);
    EXPECT_EQ(Passed(states), (std::vector<i32>{48, 50, 51, 52, 53, 54, 0}));
    // Two angles are at most 128 apart the short way round, and the building turns two a tick, so
    // 64 ticks are the limit.
    EXPECT_LE(turning, 64);
    EXPECT_EQ(lowering, c.lowering);
    EXPECT_EQ(raising, c.raising);
    EXPECT_EQ(carrier->GetCarriedBuilding(), nullptr);
    EXPECT_TRUE(hut->IsInBlockGrid());
    EXPECT_EQ(hut->GetCellX(), x);
    EXPECT_EQ(hut->angles.values[0], 64);
    EXPECT_EQ(carrier->siteReserved, 0u);
    EXPECT_EQ(planner.deliveries.GetSize(), 1) << "one report";
    // Removing a carrier tells an outcome that is still open, so this would take off the second
    // planned delivery if the drop had not been marked as reported.
    carrier->Remove(0, nullptr);
    EXPECT_EQ(planner.deliveries.GetSize(), 1) << "and only one";
    // The next case plans its own two deliveries and counts them from an empty list.
    planner.deliveries.RemoveAll();
  }
}

TEST_F(TransportDropTest, TheHookedBuildingTurnsTwoAStepToItsCarryDirection) {
  // Set before the hut is hung, because the hanging angle is taken from the hook during set-up: 0
  // - 32 wraps to 224.
  crane->hookAngle = 32;
  CTransport* carrier = CraneWithHut(kSiteX, kSiteY, 0);
  CBuilding* hut = AsBuilding(carrier->GetCarriedBuilding());
  EXPECT_EQ(hut->angles.values[0], u8(-32)) << "it hangs against the hook's angle";
  carrier->DropBuilding(kSiteX, kSiteY, 0, 0);
  i32 turning = 0;
  u8 carry = 0;
  TickToIdle(carrier, 400, [&](i32 state) {
    if (state == 52) {
      ++turning;
      // Read during the turn itself, since this is the angle the building is turning towards.
      carry = carrier->carryDirection;
    }
  });
  EXPECT_EQ(carry, u8(0 - 32 - carrier->GetDirection()));
  // The signed byte gives the shorter way round. With a carrier facing 64, carry would be 160; 160
  // - 224 is -64, so 64 apart and 32 ticks.
  const i32 apart = std::abs(i8(u8(carry - u8(-32))));
  // Rounded up, as an odd remainder takes a tick of its own (5 apart takes 3), and never below 1,
  // because an aligned building still spends one tick in 52.
  EXPECT_EQ(turning, std::max(1, (apart + 1) / 2));
}

TEST_F(TransportDropTest, ABuildingThatTravelsInItsCrateIsReportedAndKeepsTheCratesDirection) {
  crane->hookAngle = 40;
  CTransport* carrier = Create<CTransport>("Crane", &planner, kSiteX - 1, kSiteY);
  ASSERT_TRUE(carrier->SetUpBuildingDelivery(GetRecordIdByName("Packed"), kSiteX, kSiteY, 0, 128));
  CBuilding* crate = AsBuilding(carrier->GetCarriedBuilding());
  ASSERT_NE(crate, nullptr);
  // Two buildings are involved: the crate hangs on the hook, while the packed building is the one
  // the player planned and is told about.
  EXPECT_EQ(crate->recordId, GetRecordIdByName("Kit"));
  ASSERT_NE(carrier->GetReportedBuilding(), nullptr);
  EXPECT_EQ(carrier->GetReportedBuilding()->recordId, GetRecordIdByName("Packed"));
  EXPECT_EQ(crate->angles.values[0], u8(-40));
  CPurchaseOrder planned;
  // The plan names the packed building and not the crate. Only one is planned here, so the empty
  // list at the end proves that the report matched it.
  planned.recordId = GetRecordIdByName("Packed");
  planned.site = CMapPos{kSiteX, kSiteY, 0};
  planned.direction = 128;
  planner.deliveries.Add(planned);
  carrier->DropBuilding(kSiteX, kSiteY, 0, 128);
  i32 turning = 0;
  TickToIdle(carrier, 400, [&](i32 state) {
    if (state == 52) {
      ++turning;
      EXPECT_EQ(crate->angles.values[0], u8(-40)) << "not turned";
    }
  });
  EXPECT_EQ(turning, 1);
  EXPECT_EQ(planner.deliveries.GetSize(), 0) << "the packed building was reported";
  EXPECT_TRUE(crate->IsInBlockGrid());
}

TEST_F(TransportDropTest, AUnitOnTheSiteIsSentAsideAndTheCarrierWaitsForIt) {
  CTransport* carrier = CraneWithHut(kSiteX, kSiteY, 0);
  auto* unit = Create<TSidestepper>("Sidestepper", &voiced, kSiteX, kSiteY);
  carrier->DropBuilding(kSiteX, kSiteY, 0, 0);
  // A limit of 1 makes TickToIdle a single step, which lets the loop stop on the first tick that
  // shows 50.
  for (i32 tick = 0; tick < 20 && carrier->GetState() != 50; ++tick) TickToIdle(carrier, 1);
  ASSERT_EQ(carrier->GetState(), 50);
  // Only the carrier is ticked. The unit takes its move order but never walks, so it still blocks
  // the site on the next tick.
  TickToIdle(carrier, 1);
  EXPECT_EQ(carrier->GetState(), 50) << "it waits";
  EXPECT_EQ(carrier->siteReserved, 0u);
  ASSERT_FALSE(unit->orders.empty());
  EXPECT_EQ(unit->orders[0], (TGivenOrder{kCommandMove, {kSiteX + 5, kSiteY, 0}}))
      << "a unit on the site cell itself goes five cells east";
  TickToIdle(carrier, 1);
  EXPECT_EQ(unit->orders.size(), 2u) << "asked again while it stands there";
  // Taking the unit off the map stands in for its walking away, and the waiting carrier goes on
  // without a new command.
  unit->Remove(0, nullptr);
  const std::vector<i32> states = TickToIdle(carrier);
  EXPECT_EQ(Passed(states).back(), kStateIdle);
  EXPECT_EQ(carrier->GetCarriedBuilding(), nullptr) << "set down once the unit had gone";
  EXPECT_EQ(planner.deliveries.GetSize(), 1);
}

TEST_F(TransportDropTest, TheCellAsideIsFiveCellsAwayFromTheSiteByBearingAndStaysOnTheMap) {
  struct Case {
    CMapPos site;
    i32 x, y;
    CMapPos aside;
  };
  // The five cells count from the unit's own cell, along its bearing from the site: a unit at x 31
  // goes to 36, one at y 19 to 14. Results are held to 0..255, so x 0 stays 0 and y 255 stays 255.
  // The fourth row asks for level 1 with a site on level 0, which shows that the level comes from
  // the argument.
  const Case cases[] = {
      {{30, 20, 0}, 30, 19, {30, 14, 0}},    // bearing 0
      {{30, 20, 0}, 31, 20, {36, 20, 0}},    // 64
      {{30, 20, 0}, 30, 21, {30, 26, 0}},    // 128
      {{30, 20, 0}, 29, 20, {24, 20, 1}},    // 192, on level 1
      {{1, 1, 0}, 0, 1, {0, 1, 0}},          // clamped at the west edge
      {{254, 254, 0}, 254, 255, {254, 255, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(CTransport::AsideCell(c.site, c.x, c.y, c.aside.z), c.aside);
  }
}

TEST_F(TransportDropTest, AWallOnTheSiteEndsTheDropWithOneFailedReport) {
  CTransport* carrier = CraneWithHut(kSiteX, kSiteY, 0);
  PlacedHut(kSiteX, kSiteY, "Wall");
  carrier->DropBuilding(kSiteX, kSiteY, 0, 0);
  const std::vector<i32> states = TickToIdle(carrier);
  EXPECT_EQ(Passed(states).back(), kStateIdle);
  // State 51 is the first with the site reserved, so the drop has to end before it.
  EXPECT_EQ(std::count(states.begin(), states.end(), 51), 0);
  EXPECT_EQ(planner.deliveries.GetSize(), 1);
  EXPECT_NE(carrier->GetCarriedBuilding(), nullptr) << "the building stays on the hook";
  EXPECT_EQ(carrier->siteReserved, 0u);
  // The hut is still on the hook here, yet the failure has been told, so removal must not take off
  // the second planned delivery.
  carrier->Remove(0, nullptr);
  EXPECT_EQ(planner.deliveries.GetSize(), 1);
}

TEST_F(TransportDropTest, AbortingWhileTheBuildingTurnsLetsTheRaiseFinishAndReportsOnce) {
  CTransport* carrier = CraneWithHut(kSiteX, kSiteY, 64);
  // Changed after the hut was hung at hook angle 0, so the hut does not hang at the angle the drop
  // now reckons with.
  crane->hookAngle = 100;
  carrier->DropBuilding(kSiteX, kSiteY, 0, 64);
  for (i32 tick = 0; tick < 100 && carrier->GetState() != 52; ++tick) TickToIdle(carrier, 1);
  ASSERT_EQ(carrier->GetState(), 52);
  carrier->StopCommand();
  EXPECT_EQ(carrier->GetState(), 54);
  EXPECT_EQ(carrier->siteReserved, 0u);
  // The abort itself frees the site. It does not wait for the raise to end.
  EXPECT_EQ(GetOccupancyKind(kSiteX, kSiteY, 0), kOccupancyFree);
  EXPECT_EQ(planner.deliveries.GetSize(), 1);
  const std::vector<i32> states = TickToIdle(carrier);
  // 53 is left out: an aborted drop goes from the turn straight to the raise.
  EXPECT_EQ(Passed(states), (std::vector<i32>{54, 0}));
  carrier->Remove(0, nullptr);
  EXPECT_EQ(planner.deliveries.GetSize(), 1);
}

// Stores every amount it is given.
class TPayee : public TOwner {
 public:
  using TOwner::TOwner;
  // Sums the payments, so a refund paid twice would come out as double the price. The bank is
  // ignored.
  i32 AddMoney(i32 amount, i32) override {
    paid += amount;
    return amount;
  }
  i64 paid = 0;
};

TEST_F(TransportDropTest, ARecycledCarrierRefundsTheBuildingOrThePassengersItCarries) {
  TPayee payee{7, 0};
  owners.players[7] = &payee;
  // Larger than either price, so the unsigned counters cannot wrap when the refund is taken off:
  // 10000000 - 3000000 leaves 7000000.
  constexpr u32 kBefore = 10000000;
  for (bool purchase : {false, true}) {
    SCOPED_TRACE(purchase);
    payee.paid = 0;
    payee.statistics = {};
    for (i32 n : {kStatisticMoneySpent, kStatisticBuildingsCost, kStatisticUnitsCost})
      payee.statistics.counters[n] = kBefore;
    CTransport* carrier = Create<CTransport>("Crane", &payee, 40, purchase ? 40 : 30);
    i64 price = 0;
    if (purchase) {
      CHumanSquad* trio = MakeSquad("Trio", &payee, 40, 42);
      carrier->MarkPurchaseCarrier();
      for (i32 s = 0; s < 3; ++s) ASSERT_TRUE(carrier->Load(trio, trio->GetMember(s), 1));
      // Read while the passengers are still aboard, as the carrier is removed before the
      // comparison.
      price = carrier->GetPassengersPrice();
    } else {
      ASSERT_TRUE(carrier->SetUpBuildingDelivery(GetRecordIdByName("Hut"), 41, 30, 0, 0));
      // The price HutRecord gives each building record.
      price = 3000000;
    }
    EXPECT_EQ(carrier->RemoveOnRequest(), 0);
    EXPECT_EQ(payee.paid, price);
    EXPECT_EQ(payee.statistics.counters[kStatisticMoneySpent], kBefore - u32(price));
    // The refund lowers the total spent and just one of the two cost counters: buildings for a
    // carried hut, units for passengers. The other keeps its starting value.
    EXPECT_EQ(payee.statistics.counters[kStatisticBuildingsCost], purchase ? kBefore : kBefore - u32(price));
    EXPECT_EQ(payee.statistics.counters[kStatisticUnitsCost], purchase ? kBefore - u32(price) : kBefore);
  }
}

TEST_F(TransportDropTest, ThePlayersDeliveriesReachTheCarrierThroughTheirSlot) {
  CTransport* carrier = Create<CTransport>("Crane", &planner, kSiteX - 1, kSiteY);
  vehicleOperations->LoadBuildingKit(*carrier, GetRecordIdByName("Hut"), kSiteX, kSiteY, 0, 64);
  EXPECT_EQ(carrier->isBuildingCarrier, 1u);
  ASSERT_NE(carrier->GetCarriedBuilding(), nullptr);
  EXPECT_EQ(carrier->GetCarriedBuilding()->recordId, GetRecordIdByName("Hut"));
  EXPECT_FALSE(vehicleOperations->ReservesCell(*carrier, kSiteX, kSiteY, 0)) << "not reserved yet";
  carrier->DropBuilding(kSiteX, kSiteY, 0, 64);
  TickToIdle(carrier, 400, [&](i32 state) {
    // While the hut is lowered, the reservation covers the hut's one cell on its own level, so the
    // other level and the cell to the east must answer no.
    if (state == 51) {
      EXPECT_TRUE(vehicleOperations->ReservesCell(*carrier, kSiteX, kSiteY, 0));
      EXPECT_FALSE(vehicleOperations->ReservesCell(*carrier, kSiteX, kSiteY, 1));
      EXPECT_FALSE(vehicleOperations->ReservesCell(*carrier, kSiteX + 1, kSiteY, 0));
    }
  });
  CTransport* fetcher = Create<CTransport>("Crane", &planner, kSiteX - 1, kSiteY + 3);
  // The carrier names itself as the target, an object at hand that is no building. The request
  // must leave it unmarked as an object carrier.
  vehicleOperations->SetCollectObject(*fetcher, *fetcher);
  EXPECT_EQ(fetcher->isObjectCarrier, 0u) << "only a building is fetched";
  CBuilding* hut = PlacedHut(kSiteX, kSiteY + 3);
  vehicleOperations->SetCollectObject(*fetcher, *hut);
  EXPECT_EQ(fetcher->deliveredObject.Get(), hut);
}

TEST_F(TransportDropTest, APickUpPassesItsStatesAndHangsTheBuildingOnTheHook) {
  CBuilding* hut = PlacedHut(kSiteX, kSiteY);
  CTransport* carrier = PickingUp(hut);
  ASSERT_EQ(carrier->GetState(), 55);
  std::vector<i32> states = TickToIdle(carrier);
  states.insert(states.begin(), 55);
  // 56 is missing because it belongs to an aborted approach. 59 appears only when there is a
  // building to lift.
  EXPECT_EQ(Passed(states), (std::vector<i32>{55, 57, 58, 59, 60, 0}));
  EXPECT_EQ(carrier->GetCarriedBuilding(), hut);
  EXPECT_FALSE(hut->IsInBlockGrid());
  EXPECT_EQ(hut->angles.values[0], carrier->carryDirection);
  // The hut passes from the link that names the target to the hook, so it is not held as both.
  EXPECT_EQ(carrier->deliveredObject.Get(), nullptr);
  EXPECT_EQ(GetOccupancyKind(kSiteX, kSiteY, 0), kOccupancyFree);
}

TEST_F(TransportDropTest, AMissingTargetEndsThePickUpAndAsksForARetryOnce) {
  CBuilding* hut = PlacedHut(kSiteX, kSiteY);
  CTransport* carrier = PickingUp(hut);
  ASSERT_EQ(carrier->GetState(), 55);
  // The hut leaves the map after the order was given. The fixture's list keeps its own reference
  // until teardown, so its fields can still be read below.
  hut->Remove(0, nullptr);
  std::vector<i32> states = TickToIdle(carrier);
  states.insert(states.begin(), 55);
  // Without a target 59 is skipped, and the carrier goes from 58 directly to 60.
  EXPECT_EQ(Passed(states), (std::vector<i32>{55, 57, 58, 60, 0}));
  EXPECT_EQ(carrier->GetCarriedBuilding(), nullptr);
  EXPECT_EQ(carrier->deliveryReported, 1u);
  EXPECT_EQ(hut->failedDeliveries, 0u) << "a removed building is nothing to fetch again";

  // A building that still stands somewhere but no longer on the map is asked for again.
  CTransport* second = Create<CTransport>("Crane", &planner, kSiteX - 1, kSiteY + 3);
  // Created but never placed: the building is active and has no cell on the map, unlike the
  // removed one above.
  CBuilding* away = MakeHut();
  ASSERT_TRUE(away->flags & kFlagActive);
  second->SetUpObjectDelivery(away);
  // Starts at the state that looks for the target, without an approach. The first recorded tick is
  // therefore already 60.
  second->SetState(58);
  states = TickToIdle(second);
  EXPECT_EQ(Passed(states), (std::vector<i32>{60, 0}));
  EXPECT_EQ(away->failedDeliveries, 1u) << "retry 1";
  second->Remove(0, nullptr);
  EXPECT_EQ(away->failedDeliveries, 1u) << "told once";
}

TEST_F(TransportDropTest, TheDropPositionIsTheApproachSideOrTheNearestCellBesideTheSite) {
  CTransport* carrier = CraneWithHut(kSiteX, kSiteY, 0);
  struct Case {
    i32 direction;
    CMapPos found;
  };
  // The carrier stands opposite to the bearing the building faces, looking across the site. For
  // 64, which is east, it takes the western cell, x 29.
  for (const Case& c : {Case{0, {kSiteX, kSiteY + 1, 0}}, {64, {kSiteX - 1, kSiteY, 0}},
                        {128, {kSiteX, kSiteY - 1, 0}}, {192, {kSiteX + 1, kSiteY, 0}}}) {
    SCOPED_TRACE(c.direction);
    EXPECT_EQ(carrier->FindDropPosition(kSiteX, kSiteY, 0, c.direction), 1);
    EXPECT_EQ(CTransport::lastDropPosition, c.found);
  }
  PlacedHut(kSiteX, kSiteY + 1, "Wall");
  EXPECT_EQ(carrier->FindDropPosition(kSiteX, kSiteY, 0, 0), 1);
  // Which neighbour wins is left open here; the check below asks only that the cell touches the
  // one-cell site.
  EXPECT_NE(CTransport::lastDropPosition, (CMapPos{kSiteX, kSiteY + 1, 0})) << "the search goes round";
  EXPECT_TRUE(IsCellNextToCode(kOneCellFootprint, true, kSiteX, kSiteY, CTransport::lastDropPosition.x,
                               CTransport::lastDropPosition.y));

  CBuilding* hut = PlacedHut(50, 50);
  EXPECT_EQ(carrier->FindPickUpPosition(hut), 1);
  EXPECT_EQ(CTransport::lastPickUpPosition, (CMapPos{50, 51, 0})) << "the hut faces 0";
  // With no building the answer is 0, but the shared position is still written, with the carrier's
  // own cell.
  EXPECT_EQ(carrier->FindPickUpPosition(nullptr), 0);
  EXPECT_EQ(CTransport::lastPickUpPosition, (CMapPos{u16(kSiteX - 1), kSiteY, 0})) << "the carrier's own cell";
}

TEST_F(TransportDropTest, OnASlopeTheCarrierSetsTheBuildingDownFromTheLevelSide) {
  CTransport* carrier = CraneWithHut(kSiteX, kSiteY, 0);
  PlacedHut(kSiteX, kSiteY + 1, "Wall");  // the approach side is taken: the search goes round
  const i32 ground = cellMaps.altitude[CellIndex(kSiteX, kSiteY)];
  // The carrier's own side and the north side rise from the site; the east side is level.
  for (i32 y : {kSiteY, kSiteY + 1}) cellMaps.altitude[CellIndex(kSiteX - 1, y)] = u16(ground + 200);
  // With the west column and this north row raised by 200 and the wall to the south, (31, 20) is
  // the only one of the four side cells that is both free and level with the site.
  for (i32 x : {kSiteX, kSiteX + 1}) cellMaps.altitude[CellIndex(x, kSiteY - 1)] = u16(ground + 200);
  EXPECT_EQ(carrier->FindDropPosition(kSiteX, kSiteY, 0, 0), 1);
  EXPECT_EQ(CTransport::lastDropPosition, (CMapPos{kSiteX + 1, kSiteY, 0}));
}

}  // namespace
