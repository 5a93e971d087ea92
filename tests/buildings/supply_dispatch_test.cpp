// Supply units at a depot: what a delivery holds within capacity and money, the trip planned
// and paid for, forced additions to a running trip, the refund, the choice of the unit and the
// depot step that calls it.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "building_fixture.h"
#include "buildings/building_supply_units.h"
#include "core/object_list.h"
#include "objects/commandable_object.h"
#include "objects/order.h"
#include "objects/player_record.h"

namespace {

using namespace testing_support;

// A supply unit that keeps the orders it is given.
class TSupplyTruck : public CCommandableObject {
 public:
  // Notes the order without carrying it out, so the unit stays where it is. A null order is noted
  // as command 0 with no target.
  i32 BeginOrder(COrder* order) override {
    orders.push_back(order ? order->commandId : 0);
    targets.push_back(order ? order->GetTarget() : nullptr);
    return 1;
  }
  std::vector<u16> orders;
  std::vector<CGeneric*> targets;
};

// The units' side of a trip, as the depot drives it.
class TSupplyUnits : public ISupplyUnits {
 public:
  struct Stop {
    CGeneric* requester = nullptr;
    u32 tick = 0;
    std::vector<CRecordCount> items;
    i32 force = 0;
  };
  // What one unit is set up to answer, and what the depot did with it. The tests set capacity,
  // refuseAfter, current and events; the calls below fill load, stops, unloads and starts.
  struct Trip {
    i32 capacity = 0;
    i32 load = 0;
    i32 unloads = 0;
    i32 starts = 0;
    // Number of stops after which a further one is refused, forced or not. These tests do not come
    // near 1000.
    i32 refuseAfter = 1000;
    std::vector<Stop> stops;
    CGeneric* current = nullptr;
    u32 events[12] = {};
  };
  i32 UnloadRoute(CGeneric& unit) override {
    Trip& trip = trips[&unit];
    ++trip.unloads;
    trip.stops.clear();
    trip.load = 0;
    return trip.capacity;
  }
  i32 AddRouteEntry(CGeneric& unit, const CSupplyRouteEntry& entry, i32 amount, i32& remaining,
                    i32 force) override {
    Trip& trip = trips[&unit];
    // force lifts the capacity limit only. remaining is written on both ways out and turns
    // negative after a forced overload: capacity 5 with a load of 10 gives -5.
    if ((trip.capacity < trip.load + amount && !force) || i32(trip.stops.size()) >= trip.refuseAfter) {
      remaining = trip.capacity - trip.load;
      return 0;
    }
    Stop stop{entry.requester.Get(), entry.requestTick, {}, force};
    for (const CRecordCount& item : entry.items) stop.items.push_back(item);
    trip.stops.push_back(stop);
    trip.load += amount;
    remaining = trip.capacity - trip.load;
    return 1;
  }
  void StartRoute(CGeneric& unit) override { ++trips[&unit].starts; }
  u32 AnswerEvent(CCommandableObject& unit, u32 event) override {
    // The tests set only two of these: 10 makes a unit a candidate for ChooseSupplyUnit, 11 makes
    // it one for FindTravellingSupplyUnit. Events past the table answer 0.
    return event < 12 ? trips[&unit].events[event] : 0;
  }
  CGeneric* GetCurrentRequester(CGeneric& unit) override { return trips[&unit].current; }
  std::map<CGeneric*, Trip> trips;
};

bool operator==(const CRecordCount& a, const CRecordCount& b) {
  return a.value == b.value && a.recordId == b.recordId && a.count == b.count;
}

class SupplyDispatchTest : public BuildingTest {
 protected:
  SupplyDispatchTest() {
    classes.Add<TSupplyTruck>(kClassCommandableObject);
    ParRecord depot = BuildingRecord("Depot", kBuildingSupplyDepot);
    depot.fields[kValueServiceRadius] = Num(3);
    // The cases below rest on these sums. Gun takes 10 shells, which load 10 and cost 50. BigGun
    // takes 30 shells, more than a truck's 25. The Layer's five mines load 50 and cost 15.
    ParRecord shell = ProjectileRecord("Shell", 1, 1);
    shell.fields[kValuePrice] = Num(5);
    shell.fields[41] = Num(1);
    ParRecord mine = ProjectileRecord("Mine", 1, 1);
    mine.fields[kValuePrice] = Num(3);
    mine.fields[40] = Num(10);
    ParRecord tank = VehicleRecord("Tank", kClassOwnedObject);
    Link(tank, 45, "Gun");
    ParRecord twin = VehicleRecord("Twin", kClassOwnedObject, {Seat(2)}, {"Gunner"});
    Link(twin, 45, "BigGun");
    Link(twin, 47, "Gun");
    ParRecord gunner = HumanRecord("Gunner", 1);
    Link(gunner, 28, "Shell");
    gunner.fields[40] = Num(10);
    ParRecord layer = VehicleRecord("Layer", kClassMiner);
    Link(layer, 45, "Gun");
    Link(layer, 111, "Mine");
    layer.fields[112] = Num(5);
    ParRecord truck = VehicleRecord("Truck", kClassCommandableObject);
    truck.fields.resize(111, Num(0));
    truck.fields[kValueSupplyCapacity] = Num(25);
    LoadBuildings({depot, shell, mine, WeaponRecord("Gun", 1, 10, "Shell"),
                   WeaponRecord("BigGun", 1, 30, "Shell"), gunner, tank, twin, layer, truck,
                   VehicleRecord("Bare", kClassOwnedObject)});
    player.money = 1000;
  }
  ~SupplyDispatchTest() override {
    // The list goes first: it points at the trucks, which the loop below still uses and then
    // releases.
    DeleteObjectList(*player.GetSupplyUnits());
    for (TSupplyTruck* truck : trucks) {
      truck->Uninitialize();
      truck->Release();
    }
  }
  COwnedObject* Requester(const char* record, i32 x = 30, i32 y = 20) {
    COwnedObject* owned = Create(record, &player, x, y);
    // Of the records here only Twin has a crew. Its gunner is seated by hand, and the 10 shells of
    // his own weapon then count as a need beside the two guns.
    if (CObjectHuman* human = owned->GetCrewHuman(0)) {
      human->actionState = 2;
      owned->crewFlags |= kCrewGunnerSeated;
    }
    return owned;
  }
  TSupplyTruck* Truck(i32 x, i32 y, bool driven = true) {
    auto* truck = static_cast<TSupplyTruck*>(
        CreateObjectFromRecord(GetRecordIdByName("Truck"), &player, 1));
    truck->PlaceAtCell(x, y, 0, 0, 1);
    if (driven) truck->crewFlags |= kCrewCanDrive;
    AddToObjectList(*player.GetSupplyUnits(), truck);
    trucks.push_back(truck);
    units.trips[truck].capacity = 25;
    return truck;
  }
  CSupplyRequest& Queue(CBuilding* depot, COwnedObject* requester) {
    // Meant for a depot without a travelling unit. With one, AddSupplyRequest can hand the request
    // over at once and leave nothing in the list to refer to.
    const i32 at = depot->AddSupplyRequest(requester, 0, 0);
    return depot->primaryRequests[at];
  }
  u32 Statistic(i32 number) const { return player.statistics.counters[number]; }

  TSupplyUnits units;
  ScopedService<ISupplyUnits> unitService{supplyUnits, units};
  std::vector<TSupplyTruck*> trucks;
};

TEST_F(SupplyDispatchTest, APlannedDeliveryTakesWhatFitsInItsOrder) {
  const i32 shell = GetRecordIdByName("Shell");
  const i32 mine = GetRecordIdByName("Mine");
  struct Case {
    const char* name = "";
    const char* record = "";
    i32 capacity = 0;
    i32 money = 0;
    std::vector<u32> planned;
    i32 answer = 0;
    std::vector<CRecordCount> items;
    i32 load = 0;
    i32 cost = 0;
  };
  // The answers: 0 when something is needed but none of it can be taken, 1 when nothing is needed,
  // 2 when part is left behind, 3 when the codes not yet planned are complete. An item's first
  // number is its code: -1 for mines, 0 and 2 for the weapons in fields 45 and 47, -2 for the
  // crew.
  const Case cases[] = {
      {"mines that do not fit stop the weapons too", "Layer", 40, 1000, {}, 0, {}, 0, 0},
      {"mines and the gun", "Layer", 100, 1000, {}, 3, {{-1, mine, 5}, {0, shell, 10}}, 60, 65},
      {"a weapon too big stops the next weapon, not the crew", "Twin", 25, 1000, {}, 2,
       {{-2, shell, 10}}, 10, 50},
      {"planned codes are skipped", "Twin", 25, 1000, {0}, 3,
       {{2, shell, 10}, {-2, shell, 10}}, 20, 100},
      {"money that pays for nothing", "Tank", 100, 49, {}, 0, {}, 0, 0},
      {"nothing needed", "Bare", 100, 1000, {}, 1, {}, 0, 0},
  };
  CBuilding* depot = Placed("Depot", &player);
  for (const Case& c : cases) {
    COwnedObject* requester = Requester(c.record);
    CSupplyRequest request;
    request.SetRequester(requester);
    request.time = 77;
    for (u32 code : c.planned) request.plannedCodes.Insert(code);
    CSupplyRouteEntry delivery;
    // The leftover item, and the -1 in load and cost, show that PlanDelivery resets its outputs
    // even when it plans nothing.
    delivery.items.Add({9, 9, 9});
    i32 load = -1;
    i32 cost = -1;
    // Layer with room for 40 gets nothing: its mines load 50, and the gun's 10 shells are not
    // tried after them. With room for 100 both go in, 50 + 10 = 60, for 15 + 50 = 65. Twin's
    // BigGun needs 30 of 25, which stops its Gun but not the gunner.
    EXPECT_EQ(depot->PlanDelivery(request, c.capacity, c.money, delivery, load, cost), c.answer)
        << c.name;
    EXPECT_EQ(delivery.requester.Get(), requester) << c.name;
    EXPECT_EQ(delivery.requestTick, 77u) << c.name;
    ASSERT_EQ(delivery.items.GetSize(), i32(c.items.size())) << c.name;
    for (i32 i = 0; i < delivery.items.GetSize(); ++i)
      EXPECT_TRUE(delivery.items[i] == c.items[size_t(i)]) << c.name << " item " << i;
    EXPECT_EQ(load, c.load) << c.name;
    EXPECT_EQ(cost, c.cost) << c.name;
  }
}

TEST_F(SupplyDispatchTest, ATripIsPlannedOverTheRequestsPaidForAndStarted) {
  CBuilding* depot = Placed("Depot", &player);
  TSupplyTruck* truck = Truck(22, 20);
  COwnedObject* high = Requester("Tank", 30, 22);
  // The 0x2000 bit of z puts this tank on layer 1. Its request is passed over and stays first in
  // the list.
  high->position.z = u16(high->position.z | 0x2000);
  COwnedObject* bare = Requester("Bare");
  COwnedObject* twin = Requester("Twin", 31, 20);
  COwnedObject* tank = Requester("Tank", 32, 20);
  COwnedObject* late = Requester("Tank", 33, 20);
  for (COwnedObject* requester : {high, bare, twin, tank, late}) Queue(depot, requester);
  // A code planned earlier has to survive next to the -2 this trip adds; the set comes back in
  // order as -2, 7.
  depot->primaryRequests[2].plannedCodes.Insert(7);
  // A stale stop, which UnloadRoute has to clear before the new trip is planned.
  units.trips[truck].stops.push_back({});
  // Of the 25, Twin's gunner takes 10 and the first tank in reach 10. Five remain, so the 10 for
  // late do not fit. Twin's guns are still owed and keep its request in the list, while the tank's
  // request is complete and leaves it.
  depot->AssignRequestsToSupplyUnit(truck, -1);
  const TSupplyUnits::Trip& trip = units.trips[truck];
  EXPECT_EQ(trip.unloads, 1);
  ASSERT_EQ(trip.stops.size(), 2u) << "the last tank no longer fits";
  EXPECT_EQ(trip.stops[0].requester, twin);
  EXPECT_EQ(trip.stops[1].requester, tank);
  EXPECT_EQ(trip.starts, 1);
  EXPECT_EQ(depot->timer, 1);
  EXPECT_EQ(player.money, 1000 - 50 - 50);
  EXPECT_EQ(Statistic(kStatisticBuildingsCost), 100u);
  EXPECT_EQ(Statistic(kStatisticMoneySpent), 100u);
  ASSERT_EQ(depot->primaryRequests.GetSize(), 4) << "the whole tank request left the list";
  EXPECT_EQ(depot->primaryRequests[0].GetRequester(), high) << "never planned on layer 1";
  EXPECT_EQ(depot->primaryRequests[1].GetRequester(), bare) << "nothing needed stays";
  const CSupplyRequest& partly = depot->primaryRequests[2];
  EXPECT_EQ(partly.GetRequester(), twin);
  ASSERT_EQ(partly.plannedCodes.GetSize(), 2);
  EXPECT_EQ(i32(partly.plannedCodes[0]), -2);
  EXPECT_EQ(i32(partly.plannedCodes[1]), 7);
  EXPECT_EQ(depot->primaryRequests[3].GetRequester(), late);
}

TEST_F(SupplyDispatchTest, AUnitThatRefusesADeliveryEndsTheWalkButTheTripStillStarts) {
  CBuilding* depot = Placed("Depot", &player);
  TSupplyTruck* truck = Truck(22, 20);
  units.trips[truck].capacity = 100;
  // There is room for 100, so the second stop fails on this count and not on its load.
  units.trips[truck].refuseAfter = 1;
  COwnedObject* first = Requester("Tank", 30, 20);
  COwnedObject* second = Requester("Tank", 31, 20);
  Queue(depot, first);
  Queue(depot, second);
  depot->AssignRequestsToSupplyUnit(truck, -1);
  EXPECT_EQ(units.trips[truck].stops.size(), 1u);
  ASSERT_EQ(depot->primaryRequests.GetSize(), 1);
  EXPECT_EQ(depot->primaryRequests[0].GetRequester(), second);
  EXPECT_EQ(player.money, 950) << "the refused delivery is not paid";
  EXPECT_EQ(units.trips[truck].starts, 1);
  EXPECT_EQ(depot->timer, 1);
}

TEST_F(SupplyDispatchTest, ARequestAddedToARunningTripIsForcedPastTheCapacity) {
  CBuilding* depot = Placed("Depot", &player);
  TSupplyTruck* truck = Truck(22, 20);
  units.trips[truck].capacity = 5;
  COwnedObject* near = Requester("Tank", 30, 20);
  units.trips[truck].current = near;
  // With event 11 set and a target one cell from the new requester, the truck counts as travelling
  // nearby. AddSupplyRequest therefore hands the tank over itself, without a depot step.
  units.trips[truck].events[11] = 1;
  depot->timer = 33;
  COwnedObject* tank = Requester("Tank", 31, 20);
  depot->AddSupplyRequest(tank, 0, 0);
  const TSupplyUnits::Trip& trip = units.trips[truck];
  ASSERT_EQ(trip.stops.size(), 1u);
  EXPECT_EQ(trip.stops[0].force, 1);
  EXPECT_EQ(trip.load, 10);
  // UnloadRoute would wipe the stops already planned, so an addition must not call it.
  EXPECT_EQ(trip.unloads, 0);
  EXPECT_EQ(trip.starts, 0);
  EXPECT_EQ(depot->timer, 33) << "neither the step's timer nor a new start";
  EXPECT_TRUE(depot->primaryRequests.IsEmpty());
}

TEST_F(SupplyDispatchTest, ATravellingUnitTakesARequestJustUnderTwelveCellsFromItsTarget) {
  CBuilding* depot = Placed("Depot", &player);
  TSupplyTruck* truck = Truck(22, 20);
  COwnedObject* requester = Requester("Tank", 30, 20);
  COwnedObject* target = Requester("Bare", 40, 20);
  units.trips[truck].current = target;
  units.trips[truck].events[11] = 1;
  struct Case {
    i32 offset = 0;
    bool found = false;
  };
  // A cell is 256 units wide, so 0xC00 is exactly 12 cells and already too far, while 0xBFF is one
  // unit less.
  for (const Case& c : {Case{0xBFF, true}, Case{0xC00, false}}) {
    target->position.x = u16(requester->position.x + c.offset);
    EXPECT_EQ(depot->FindTravellingSupplyUnit(requester), c.found ? truck : nullptr) << c.offset;
  }
  units.trips[truck].events[11] = 0;
  // At distance 0 the range cannot be what turns the unit down.
  target->position.x = requester->position.x;
  EXPECT_EQ(depot->FindTravellingSupplyUnit(requester), nullptr) << "its script says no";
}

TEST_F(SupplyDispatchTest, RefundsPayThePriceTimesTheCountAndLowerTheSpending) {
  CBuilding* depot = Placed("Depot", &player);
  const i32 shell = GetRecordIdByName("Shell");
  player.statistics.counters[kStatisticBuildingsCost] = 500;
  player.statistics.counters[kStatisticMoneySpent] = 500;
  player.bankCapacity = 0x7FFFFFFF;
  player.money = player.bankStored = 3;
  EXPECT_EQ(depot->RefundSupplies(shell, 10), 50);
  EXPECT_EQ(player.money, 53);
  EXPECT_EQ(Statistic(kStatisticBuildingsCost), 450u);
  EXPECT_EQ(Statistic(kStatisticMoneySpent), 450u);
  player.money = player.bankStored = 0;
  // 1000000000 * 5 is 5000000000, which does not fit an i32. Money starts from 0 here, so adding
  // the capped sum reaches the limit without passing it.
  EXPECT_EQ(depot->RefundSupplies(shell, 1000000000), 0x7FFFFFFF)
      << "five milliard is capped, not wrapped";
  EXPECT_EQ(player.money, 0x7FFFFFFF);
}

TEST_F(SupplyDispatchTest, TheDepotCallsTheNearestCandidateUnlessItIsFarBehindTheNearest) {
  struct Case {
    const char* name = "";
    std::vector<i32> columns;  // the trucks' cells, on the depot's row
    std::vector<u32> event10;
    i32 chosen = -1;
  };
  // Event 10 marks the candidates, but the nearest truck is looked for among the others too. With
  // {21, 46} the lone candidate is 46 - 21 = 25 cells behind and is called; at 47 it is 26 behind
  // and no truck is.
  const Case cases[] = {
      {"the nearer candidate", {30, 26, 24}, {1, 1, 0}, 1},
      {"ties to the earlier", {26, 26}, {1, 1}, 0},
      {"25 cells behind the nearest", {21, 46}, {0, 1}, 1},
      {"over 25 cells behind the nearest", {21, 47}, {0, 1}, -1},
      {"no candidate", {24}, {0}, -1},
  };
  for (const Case& c : cases) {
    CBuilding* depot = Placed("Depot", &player);
    std::vector<TSupplyTruck*> made;
    for (size_t i = 0; i < c.columns.size(); ++i) {
      made.push_back(Truck(c.columns[i], 20));
      units.trips[made.back()].events[10] = c.event10[i];
    }
    CGeneric* expected = c.chosen >= 0 ? made[size_t(c.chosen)] : nullptr;
    EXPECT_EQ(depot->ChooseSupplyUnit(), expected) << c.name;
    DeleteObjectList(*player.GetSupplyUnits());
    depot->Remove(0, nullptr);
  }
}

TEST_F(SupplyDispatchTest, TheDepotStepWaitsByWhatItFound) {
  struct Case {
    const char* name = "";
    const char* record = "";
    i32 column = 30;
    bool truck = true;
    i32 wait = 0;
    bool ordered = false;
  };
  // The wait left in timer is 100 after a unit was called, 80 when there is nothing to deliver or
  // no unit to send, and 40 when the requester already stands within the depot's radius, as at
  // cell 21.
  const Case cases[] = {
      {"dispatch", "Tank", 30, true, 100, true},
      {"nothing servable", "Bare", 30, true, 80, false},
      {"no unit", "Tank", 30, false, 80, false},
      {"every request in range", "Tank", 21, true, 40, false},
  };
  for (const Case& c : cases) {
    CBuilding* depot = Placed("Depot", &player);
    depot->timer = 0;
    Queue(depot, Requester(c.record, c.column, 20));
    TSupplyTruck* truck = c.truck ? Truck(22, 20) : nullptr;
    if (truck) units.trips[truck].events[10] = 1;
    depot->WorkSupplyDepot();
    EXPECT_EQ(depot->timer, c.wait) << c.name;
    if (truck) {
      EXPECT_EQ(truck->orders.size(), c.ordered ? 1u : 0u) << c.name;
      EXPECT_EQ(depot->depotValue, c.wait == 40 ? 0u : 25u) << c.name;
    }
    if (c.ordered) {
      EXPECT_EQ(truck->orders[0], kCommandCollectSupplies);
      EXPECT_EQ(truck->targets[0], depot);
      // The timer takes 100 calls to run down and the 101st looks again. The test truck does not
      // carry the order out, so the request is still queued and the same truck is called a second
      // time.
      for (i32 i = 0; i < c.wait; ++i) depot->WorkSupplyDepot();
      EXPECT_EQ(truck->orders.size(), 1u) << "waits " << c.wait << " ticks";
      depot->WorkSupplyDepot();
      EXPECT_EQ(truck->orders.size(), 2u) << "then looks again";
    }
    DeleteObjectList(*player.GetSupplyUnits());
    depot->Remove(0, nullptr);
  }
}

}  // namespace
