// Supply requests at a depot: one entry per requester, priority order, the lists chosen by
// what can be supplied, the range pass and the refill in place for money.
#include <gtest/gtest.h>

#include "building_fixture.h"

namespace {

using namespace testing_support;

class BuildingSupplyTest : public BuildingTest {
 protected:
  // Sets up one vehicle for each supply situation: paid shells at 5 each, shells without a price,
  // a weapon with no projectile at all, and no weapon. The guns hold 10 rounds, so a full paid
  // refill costs 50.
  BuildingSupplyTest() {
    ParRecord depot = BuildingRecord("Depot", kBuildingSupplyDepot);
    // The depot reaches three cells: a requester at x = 21 is within range of a depot at x = 20,
    // and one at x = 30 is not.
    depot.fields[kValueServiceRadius] = Num(3);
    depot.fields[kValueServiceWait] = Num(0);
    ParRecord shell = ProjectileRecord("Shell", 1, 1);
    shell.fields[kValuePrice] = Num(5);
    ParRecord freeShell = ProjectileRecord("FreeShell", 1, 1);
    ParRecord tank = VehicleRecord("Tank", kClassOwnedObject);
    Link(tank, 45, "Gun");
    ParRecord freeTank = VehicleRecord("FreeTank", kClassOwnedObject);
    Link(freeTank, 45, "FreeGun");
    ParRecord dudTank = VehicleRecord("DudTank", kClassOwnedObject);
    // Dud is a weapon without a projectile record, so no amount of money buys it ammunition.
    Link(dudTank, 45, "Dud");
    LoadBuildings({depot, shell, freeShell, WeaponRecord("Gun", 1, 10, "Shell"),
                   WeaponRecord("FreeGun", 1, 10, "FreeShell"), WeaponRecord("Dud", 1, 10), tank,
                   freeTank, dudTank, VehicleRecord("Bare", kClassOwnedObject)});
    player.money = 1000;
  }
  // Creates a vehicle for the player and puts it on the map, by default one cell east of the
  // depot. The cast is unchecked, so the record must be of an owned object class. The fixture's
  // made list takes the object, so tests do not release it.
  COwnedObject* Requester(const char* record, i32 x = 21, i32 y = 20, i32 layer = 0) {
    CGeneric* object = CreateObjectFromRecord(GetRecordIdByName(record), &player, 1);
    auto* owned = static_cast<COwnedObject*>(object);
    owned->PlaceAtCell(x, y, layer, 0, 1);
    made.push_back(owned);
    return owned;
  }
  // Reads weapon 0, so it is of use only for records linked to a gun, not for Bare.
  TWeapon* Gun(COwnedObject* object) { return static_cast<TWeapon*>(object->GetWeapon(0)); }
};

// The return value is the entry's index. The list grows as a; b a; b c a; b c a d. A priority
// request goes behind earlier priority requests but ahead of ordinary ones.
TEST_F(BuildingSupplyTest, EachRequesterQueuesOnceAndPriorityGoesFirstInArrivalOrder) {
  CBuilding* depot = Placed("Depot", &player);
  COwnedObject* a = Requester("Tank");
  COwnedObject* b = Requester("Tank");
  COwnedObject* c = Requester("Tank");
  COwnedObject* d = Requester("Tank");
  EXPECT_EQ(depot->AddSupplyRequest(a, -1, 0), 0);
  EXPECT_EQ(depot->AddSupplyRequest(b, -1, 1), 0);
  EXPECT_EQ(depot->AddSupplyRequest(c, -1, 1), 1) << "after the earlier priority request";
  EXPECT_EQ(depot->AddSupplyRequest(d, -1, 0), 3);
  // Asking again, even with priority, moves nothing: a stays at index 2 and no second entry
  // appears.
  EXPECT_EQ(depot->AddSupplyRequest(a, -1, 1), 2) << "the entry it already has";
  ASSERT_EQ(depot->primaryRequests.GetSize(), 4);
  const COwnedObject* order[] = {b, c, a, d};
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(depot->primaryRequests[i].GetRequester(), order[i]) << i;
}

TEST_F(BuildingSupplyTest, TheListIsChosenByWhatThePlayerCanSupplyNow) {
  CBuilding* depot = Placed("Depot", &player);
  COwnedObject* bare = Requester("Bare");
  // The second argument is kept as the entry's time. A vehicle without weapons lacks nothing and
  // still goes into the primary list.
  depot->AddSupplyRequest(bare, 7, 0);
  ASSERT_EQ(depot->primaryRequests.GetSize(), 1) << "nothing needed is still served";
  EXPECT_EQ(depot->primaryRequests[0].time, 7u);
  COwnedObject* dud = Requester("DudTank");
  depot->AddSupplyRequest(dud, -1, 0);
  EXPECT_EQ(depot->secondaryRequests.GetSize(), 1) << "no ammunition to be had now";
  COwnedObject* tank = Requester("Tank");
  depot->AddSupplyRequest(tank, -1, 0);
  EXPECT_EQ(depot->primaryRequests.GetSize(), 2);
  // The dud's request sits in the secondary list, so the lookup has to cover both lists.
  EXPECT_TRUE(depot->HasSupplyRequest(dud));
  // Pruning must not touch requesters that are still on the map; the same call after the tank's
  // removal drops its entry.
  depot->PruneSupplyRequests();
  EXPECT_EQ(depot->primaryRequests.GetSize(), 2);
  tank->Remove(0, nullptr);
  depot->PruneSupplyRequests();
  EXPECT_FALSE(depot->HasSupplyRequest(tank)) << "a requester that left the map goes";
}

TEST_F(BuildingSupplyTest, TheRangePassRefillsInPlaceForMoneyAndKeepsWhatItCouldNotPay) {
  struct Case {
    const char* name = "";
    const char* record = "";
    i32 money = 0;
    i32 layer = 0;
    i32 x = 21;
    i32 ammoAfter = 0;
    i32 moneyAfter = 0;
    i32 left = 0;
  };
  // At 5 a shell, 23 buys four and leaves 3, so that request stays unfinished. The last column is
  // what the range pass returns: unfinished requests within range. Requesters out of reach are
  // therefore not counted, although they stay queued.
  const Case cases[] = {
      {"full refill", "Tank", 1000, 0, 21, 10, 950, 0},
      {"part refill", "Tank", 23, 0, 21, 4, 3, 1},
      {"free ammunition", "FreeTank", 0, 0, 21, 10, 0, 0},
      {"out of range", "Tank", 1000, 0, 30, 0, 1000, 0},
      {"the other layer", "Tank", 1000, 1, 20, 0, 1000, 0},
  };
  for (const Case& c : cases) {
    CBuilding* depot = Placed("Depot", &player);
    // Set before the request is added, because the choice of list depends on what the player can
    // supply at that moment.
    player.money = c.money;
    // In the last case the requester has the depot's own x and y on layer 1, so only the layer can
    // keep it from being served.
    COwnedObject* requester = Requester(c.record, c.x, 20, c.layer);
    depot->AddSupplyRequest(requester, -1, 0);
    ASSERT_EQ(depot->primaryRequests.GetSize(), 1) << c.name;
    // Moves the clock on from the tick at which the request was made; it is set back to 0 for the
    // next case.
    FakeTick() = 5;
    EXPECT_EQ(depot->UpdateRequestsInRange(), c.left) << c.name;
    EXPECT_EQ(Gun(requester)->ammo, c.ammoAfter) << c.name;
    EXPECT_EQ(player.money, c.moneyAfter) << c.name;
    // An entry leaves the list only when its refill is complete. Too little money, too great a
    // distance or the wrong layer each keep it.
    const bool kept = std::string(c.name) == "part refill" || c.x == 30 || c.layer == 1;
    EXPECT_EQ(depot->primaryRequests.GetSize(), kept ? 1 : 0) << c.name;
    if (!depot->primaryRequests.IsEmpty()) {
      // Of the three entries that stay, only the partly refilled one is marked as in range.
      EXPECT_EQ(depot->primaryRequests[0].inRange, c.left ? 1u : 0u) << c.name;
    }
    depot->Remove(0, nullptr);
    FakeTick() = 0;
  }
}

}  // namespace
