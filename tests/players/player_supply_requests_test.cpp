// Supply requests on the player's side: the depot chosen by radius, nearness and supply-unit
// pairing, the waiting list, requests a depot gives up and requests a supply unit hands back.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "objects/commandable_object.h"
#include "objects/object_services.h"
#include "objects/order.h"
#include "player_fixture.h"
#include "players/player.h"

namespace {

using namespace testing_support;

constexpr u16 kToDepotForLoading = 39;

// Comparison covers all four members, so the tests also check that a moved request keeps its tick
// and flag.
struct QueuedRequest {
  CGeneric* building = nullptr;
  CGeneric* requester = nullptr;
  i32 tick = 0;
  i32 flag = 0;
  bool operator==(const QueuedRequest&) const = default;
};

// The depot's side of a request is faked: queued records what the player hands over, while held is
// filled by a test to say who already waits where. A queued request does not become a held one by
// itself.
struct SupplyQueries : FakeObjectQueries {
  i32 AddSupplyRequest(CGeneric& building, CGeneric* requester, i32 tick, i32 flag) override {
    queued.push_back({&building, requester, tick, flag});
    return 0;
  }
  bool HasSupplyRequest(CGeneric& building, const CGeneric* requester) override {
    for (const QueuedRequest& request : held)
      if (request.building == &building && request.requester == requester) return true;
    return false;
  }
  // Looking up an unknown building inserts 0, which covers no requester; in the same way the
  // travelling unit of an unknown building is null.
  i32 GetSupplyRadius(CGeneric& building) override { return radius[&building]; }
  CGeneric* FindTravellingSupplyUnit(CGeneric& building, CGeneric*) override { return travelling[&building]; }

  std::vector<QueuedRequest> queued;
  std::vector<QueuedRequest> held;
  std::map<CGeneric*, i32> radius;
  std::map<CGeneric*, CGeneric*> travelling;
};

// Deriving gives the test access to the current order. A carrier loading at a depot is what makes
// that depot engaged when one is chosen.
class TCarrier : public CCommandableObject {
 public:
  void LoadAt(CGeneric* depot) {
    currentOrder.Attach(new COrder);
    currentOrder->commandId = kToDepotForLoading;
    currentOrder->SetTarget(depot);
  }
  void Idle() { currentOrder.Release(); }
};

class SupplyRequestTest : public PlayerTest {
 protected:
  SupplyRequestTest() : player(AddPlayer(2)) {}
  ~SupplyRequestTest() override {
    // The lists are emptied before the carriers are released, so no list is left holding a dead
    // carrier. The separate vector also keeps track of carriers whose list was emptied in the
    // middle of a test.
    player.waitingSupplyRequests.RemoveAll();
    DeleteObjectList(player.buildings);
    DeleteObjectList(player.supplyUnits);
    for (TCarrier* carrier : carriers) carrier->Release();
  }
  // Offsets are in map units from a common origin, so the distances in the tests can be read
  // straight from the arguments.
  static void At(CGeneric& object, i32 x, i32 y = 0) { object.position = {u16(1000 + x), u16(2000 + y), 0}; }
  TObject* Depot(i32 x, i32 operational = 1, i32 radius = 0, i32 y = 0) {
    TObject* depot = Make(kClassBuilding, &player);
    At(*depot, x, y);
    // Kind 1 marks a supply building. It is independent of the working state: either one missing
    // rules the depot out.
    queries.kinds[depot] = 1;
    queries.working[depot] = operational;
    queries.radius[depot] = radius;
    AddToObjectList(player.buildings, depot);
    return depot;
  }
  TCarrier* Carrier(i32 x, bool driven = true) {
    auto* carrier = new TCarrier;
    carriers.push_back(carrier);
    carrier->flags |= kFlagInitialized | kFlagActive;
    // Without this flag the carrier stays in the supply-unit list but is ignored when depots are
    // paired with units.
    if (driven) carrier->crewFlags |= kCrewCanDrive;
    At(*carrier, x);
    AddToObjectList(player.supplyUnits, carrier);
    return carrier;
  }
  TObject* Requester(i32 x) {
    TObject* requester = Make(kClassUnit, &player);
    At(*requester, x);
    return requester;
  }

  CPlayer& player;
  SupplyQueries queries;
  ScopedService<IPlayerObjectQueries> supplyQueries{playerObjectQueries, queries};
  std::vector<TCarrier*> carriers;
};

// The choice has two steps. The first working depot in list order whose radius covers the
// requester wins at once; distance decides only when none does.
TEST_F(SupplyRequestTest, TheDepotIsTheFirstCoveringOneElseTheNearestWorkingOne) {
  TObject* requester = Requester(0);
  TObject* farCover = Depot(2000, 1, 12);
  TObject* nearCover = Depot(500, 1, 12);
  EXPECT_EQ(player.FindSupplyBuilding(requester, nullptr), farCover) << "the earlier one, though farther";
  // The second argument is a building to leave out, which a closing depot needs so as not to be
  // handed its own requests.
  EXPECT_EQ(player.FindSupplyBuilding(requester, farCover), nearCover);
  queries.radius[farCover] = queries.radius[nearCover] = 0;
  EXPECT_EQ(player.FindSupplyBuilding(requester, nullptr), nearCover) << "outside every radius: the nearest";
  Carrier(9000, false);
  EXPECT_EQ(player.FindSupplyBuilding(requester, nullptr), nearCover) << "a unit without driver counts as none";
  queries.working[nearCover] = 0;
  EXPECT_EQ(player.FindSupplyBuilding(requester, nullptr), farCover) << "a switched-off depot is never chosen";
  // Now one depot is switched off and the other is no supply building, so nothing is left and the
  // result is null.
  queries.kinds[farCover] = 0;
  EXPECT_EQ(player.FindSupplyBuilding(requester, nullptr), nullptr);
}

// With a driven unit the trip is the way from unit to depot plus the way from depot to requester.
// The depot at (100, 200) costs 250 + 300 = 550, the one at 300 costs 300 + 0, so the depot
// farther from the requester wins.
TEST_F(SupplyRequestTest, WithADrivenSupplyUnitTheDepotOfTheShortestTripWins) {
  TObject* requester = Requester(0);
  TObject* nearest = Depot(100, 1, 0, 200);
  TObject* paired = Depot(300);
  TCarrier* carrier = Carrier(300);
  EXPECT_EQ(player.FindSupplyBuilding(requester, nullptr), paired)
      << "300 to the depot and none to the unit beats 250 and 300";
  queries.travelling[nearest] = carrier;
  EXPECT_EQ(player.FindSupplyBuilding(requester, nullptr), nearest)
      << "a unit on its way near the requester keeps the nearest depot";
}

TEST_F(SupplyRequestTest, AnEngagedDepotIsKeptUnlessItsTripIsLongerByMoreThan25Cells) {
  struct Case {
    // The margin is in map units: 25 cells are 25 * 256 = 6400, which still keeps the engaged
    // depot, while 6401 does not.
    i32 engagedFartherBy;
    bool engagedKept;
  } cases[] = {{6400, true}, {6401, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engagedFartherBy);
    TObject* requester = Requester(0);
    TObject* engaged = Depot(100 + c.engagedFartherBy);
    TObject* free = Depot(100);
    // A carrier stands at each depot, so the unit's part of both trips is 0 and the trips differ
    // by exactly the tested margin.
    TCarrier* loading = Carrier(100 + c.engagedFartherBy);
    Carrier(100);
    loading->LoadAt(engaged);
    EXPECT_EQ(player.FindSupplyBuilding(requester, nullptr), c.engagedKept ? engaged : free);
    // The order targets a depot, so it is dropped before the depots leave the lists. Emptying both
    // lists keeps this case's depots and carriers out of the next one.
    loading->Idle();
    DeleteObjectList(player.buildings);
    DeleteObjectList(player.supplyUnits);
  }
}

TEST_F(SupplyRequestTest, ARequesterIsQueuedWhereItWaitsOrAtTheChosenDepotOrListedOnce) {
  TObject* requester = Requester(0);
  TObject* other = Requester(10);
  EXPECT_EQ(player.RequestSupply(requester, 1), 0);
  // The second request differs in its flag, yet the list still holds the requester once.
  EXPECT_EQ(player.RequestSupply(requester, 0), 0);
  ASSERT_EQ(player.waitingSupplyRequests.GetSize(), 1) << "with no depot it waits, listed once";
  EXPECT_TRUE(queries.queued.empty());

  TObject* far = Depot(3000);
  TObject* near = Depot(100);
  // The far depot already holds this requester. That is looked up before any choice by distance,
  // so it goes to the far one although a nearer depot stands ready.
  queries.held.push_back({far, other, 0, 0});
  const i32 tick = i32(CurrentGameTick());
  TObject* third = Requester(20);
  player.RequestSupply(other, 1);
  player.RequestSupply(third, 1);
  EXPECT_EQ(queries.queued, (std::vector<QueuedRequest>{{far, other, tick, 1}, {near, third, tick, 1}}))
      << "a requester a depot holds goes there again";
}

TEST_F(SupplyRequestTest, ANewSupplyBuildingTakesTheActiveWaitingRequesters) {
  TObject* waiting = Requester(0);
  TObject* gone = Requester(10);
  player.RequestSupply(waiting, 1);
  player.RequestSupply(gone, 1);
  // A requester can become inactive while it waits; it is then dropped from the list when the list
  // is handed over, not queued at the depot.
  gone->flags &= ~kFlagActive;
  TObject* hall = Make(kClassBuilding, &player);
  player.AddBuilding(hall, 0);
  EXPECT_EQ(player.waitingSupplyRequests.GetSize(), 2) << "not a supply building";
  TObject* depot = Make(kClassBuilding, &player);
  queries.kinds[depot] = 1;
  player.AddBuilding(depot, 0);
  EXPECT_TRUE(player.waitingSupplyRequests.IsEmpty());
  // The requests were made with flag 1, but the handed-over one carries flag 0 and the tick of the
  // handing over.
  EXPECT_EQ(queries.queued, (std::vector<QueuedRequest>{{depot, waiting, i32(CurrentGameTick()), 0}}));
}

TEST_F(SupplyRequestTest, GivenBackRequestsMoveOnWithTheirTick) {
  // The closing depot is at the requesters' side and still works, so distance alone would pick it;
  // it has to be left out explicitly.
  TObject* closing = Depot(0);
  TObject* next = Depot(5000);
  TObject* first = Requester(0);
  TObject* inactive = Requester(10);
  inactive->flags &= ~kFlagActive;
  TObject* handed = Requester(20);
  const CSupplyHandOff requests[] = {{first, 7, 1}, {inactive, 8, 0}, {handed, 9, 0}};
  player.RequestSupplyForBuilding(closing, requests);
  EXPECT_EQ(queries.queued, (std::vector<QueuedRequest>{{next, first, 7, 1}, {next, handed, 9, 0}}))
      << "never the closing depot; tick and flag kept";

  queries.queued.clear();
  // A request handed back by a supply unit leaves no building out, so the nearest depot is chosen
  // again, here the one called closing. The inactive requester is dropped.
  player.RegisterSupplyUnit(nullptr, first, 11);
  player.RegisterSupplyUnit(nullptr, inactive, 12);
  EXPECT_EQ(queries.queued, (std::vector<QueuedRequest>{{closing, first, 11, 0}})) << "flag 0, same tick";

  queries.working[closing] = queries.working[next] = 0;
  // With no working depot the two active requesters join the waiting list. Handing back the first
  // one once more does not list it twice.
  player.RequestSupplyForBuilding(closing, requests);
  player.RegisterSupplyUnit(nullptr, first, 13);
  EXPECT_EQ(player.waitingSupplyRequests.GetSize(), 2) << "no working depot: they wait, each once";
}

}  // namespace
