// Deliveries: the kit transport, the squad carrier and a delivered unit get their orders in
// sequence, air deliveries start from the side their origin gives, fetches wait for a
// production point and end after the third, and prototypes are made once per record.
#include <gtest/gtest.h>

#include <algorithm>

#include "economy_fixture.h"
#include "gamedata/cell_maps.h"

namespace {

using namespace testing_support;

// Most tests here run a delivery and compare the log of the objects made for it, line by line. The
// order of the lines is therefore part of what is tested, as are the numbers in them.
class DeliveryTest : public EconomyTest {
 protected:
  // An order as it stands after the purchase, with just the fields a delivery test varies; site
  // and direction may be left out for units.
  static CPurchaseOrder Bought(const char* record, CMapPos site = {}, u8 direction = 0) {
    CPurchaseOrder order;
    order.recordId = Id(record);
    order.site = site;
    order.direction = direction;
    order.price = 10;
    return order;
  }
  static std::vector<std::string> Log() { return EconomyLog(); }
};

TEST_F(DeliveryTest, AKitTransportDrivesToTheSiteAndTheDeliveryIsRecorded) {
  GivePoint();
  CPurchaseOrder kit = Bought("Depot", CMapPos{20, 30, 0}, 64);
  kit.occupiedMask = 1;
  EXPECT_EQ(player.DeliverBuilding(kit), 1);
  // The transport looks for a free cell from the production point at 40,40 and is placed beside
  // it. It is loaded before it is placed and gets its orders afterwards: order 52 carries the site
  // and direction of the kit, order 9 leads back to the point.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "Truck search 40,40,0",
                       "Truck kit Depot 20,30,0 64",
                       "Truck placed 41,40,0 facing 192 list 1",
                       "Truck order 253",
                       "Truck order 52 20 30 64",
                       "Truck order 9 40 40",
                       "Truck order 254",
                   }));
  ASSERT_EQ(player.deliveries.GetSize(), 1);
  EXPECT_EQ(player.deliveries[0].site, (CMapPos{20, 30, 0}));
  EXPECT_TRUE(player.IsSiteTaken(20, 30, 0, 1, 0, 0, 0));
  // An entry is matched on its direction too. The kit was bought with 64, so asking with 0 removes
  // nothing and the entry is still there for the next call.
  EXPECT_EQ(player.RemoveDeliveryEntry(Id("Depot"), 20, 30, 0, 0, 1), 0) << "another direction";
  EXPECT_EQ(player.RemoveDeliveryEntry(Id("Depot"), 20, 30, 0, 64, 1), 1);
  EXPECT_EQ(player.deliveries.GetSize(), 0);
}

TEST_F(DeliveryTest, ASquadRidesTheCarrierWhichUnloadsAtTheAssemblyPointAndReturns) {
  GivePoint();
  GiveAssemblyPoint(40, 60);
  EXPECT_EQ(player.DeliverUnit(Bought("Squad")), 1);
  // Both members of the squad are loaded before the carrier is placed. The assembly point lies due
  // south of the production point, which gives the facing 128, and orders 8 and 50 pass on the
  // same direction.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "Carrier carrier",
                       "Carrier search 40,40,0",
                       "Carrier load human",
                       "Carrier load human",
                       "Carrier drop cargo Squad",
                       "Carrier placed 41,40,0 facing 128 list 1",
                       "Carrier order 253",
                       "Carrier order 7 40 60",
                       "Carrier order 8 128",
                       "Carrier order 50 128",
                       "Carrier order 9 40 40",
                       "Carrier order 254",
                   }));
}

TEST_F(DeliveryTest, AUnitFacesTheAssemblyPointAndStartsItsStandingOrdersBeforeItsMove) {
  GivePoint();
  GiveAssemblyPoint(80, 40);
  offers.offers["Tank"] = 3;
  EXPECT_EQ(player.SetStandingOrder(Id("Tank"), 13, 1), 1);
  EXPECT_EQ(player.SetStandingOrder(Id("Tank"), 54, 2), 1);
  EXPECT_EQ(player.DeliverUnit(Bought("Tank")), 1);
  // The assembly point at 80,40 lies due east of the production point, hence the facing 64. The
  // standing orders begin in the order they were set, and the move to the assembly point comes
  // last.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "Tank search 40,40,0",
                       "Tank placed 41,40,0 facing 64 list 2",
                       "Tank begin 13 1",
                       "Tank begin 54 2",
                       "Tank begin 7 80 40",
                   }));
  EXPECT_EQ(player.DeliverUnit(Bought("Unknown")), 0);
}

TEST_F(DeliveryTest, AirDeliveriesComeFromTheirOriginOrTheNearestEdge) {
  struct Case {
    const char* name;
    CCellRect world;
    CMapPos target;
    // An origin of -1, -1 means none was given. The active production point is then used, and
    // without one the nearest edge of the world.
    i32 originX, originY;
    bool point;
    // Positions are cell * 256 + 128, the middle of a cell: the target 5,15 becomes 1408,3968. The
    // launch lies 2560 units, or ten cells, before the target, so from the point at 40,40 to the
    // target 40,60 it starts at y = 15488 - 2560 = 12928. From an edge it starts at the edge
    // itself, here x = 0.
    const char* want;  // null: no launch
  } cases[] = {
      {"3 cells from the left edge: from it", {0, 0, 14, 21}, {3, 10, 0}, -1, -1, false,
       "Plane launch 0,2688,512 to 896,2688,0 Scout drop 1"},
      {"due south of the origin: D north of the target", {0, 0, 256, 256}, {5, 15, 0}, 5, 5, false,
       "Plane launch 1408,1408,512 to 1408,3968,0 Scout drop 1"},
      {"from the production point", {0, 0, 256, 256}, {40, 60, 0}, -1, -1, true,
       "Plane launch 10368,12928,512 to 10368,15488,0 Scout drop 1"},
      {"outside the world", {10, 10, 100, 100}, {5, 50, 0}, -1, -1, false, nullptr},
      {"on layer 1", {0, 0, 256, 256}, {5, 50, 1}, -1, -1, false, nullptr},
  };
  // Flat ground at height 0 makes the heights in the log predictable: 512 at the launch and 0 at
  // the target.
  std::fill(std::begin(cellMaps.altitude), std::end(cellMaps.altitude), u16(0));
  std::fill(std::begin(cellMaps.heightLayer), std::end(cellMaps.heightLayer), u16(0));
  for (const Case& c : cases) {
    EconomyLog().clear();
    // World, production points and log outlast a case, so each one sets them anew; otherwise the
    // point of the third case would also serve the later ones.
    level.rect = c.world;
    player.productionPoints.RemoveAll();
    player.activeProductionPoint = -1;
    if (c.point) GivePoint();
    const i32 launched = player.DeliverByAir(Bought("Scout", c.target), c.originX, c.originY, -1, 1);
    EXPECT_EQ(launched, c.want ? 1 : 0) << c.name;
    // The null check comes before the string is built, since a std::string must not be made from a
    // null pointer.
    EXPECT_EQ(Log(), c.want ? std::vector<std::string>{c.want} : std::vector<std::string>{}) << c.name;
  }
}

TEST_F(DeliveryTest, AFetchWaitsForAPointAndIsTriedThreeTimesAtMost) {
  TMade crate(kClassBuilding, &player);
  crate.recordId = Id("Depot");
  player.DeliverObject(&crate);
  EXPECT_EQ(player.objectsAwaitingDelivery.GetSize(), 1);
  // Without a production point a tick leaves the object waiting and does not use up a try.
  player.TickWaitingDeliveries();
  EXPECT_EQ(player.objectsAwaitingDelivery.GetSize(), 1);
  GivePoint();
  player.TickWaitingDeliveries();
  EXPECT_EQ(player.objectsAwaitingDelivery.GetSize(), 0);
  // The tick above made the first fetch. Of these four retries two more send a truck and the
  // others do nothing, which gives three in all; the object is returned each time, even past the
  // limit.
  for (i32 n = 0; n < 4; ++n) EXPECT_EQ(player.RetryDelivery(&crate, nullptr, 1), &crate);
  const auto fetches = std::count(EconomyLog().begin(), EconomyLog().end(), "Truck collect");
  EXPECT_EQ(fetches, 3);
  EXPECT_EQ(std::count(EconomyLog().begin(), EconomyLog().end(), "Truck order 53"), 3);
  crate.flags &= ~u32(4);
  player.DeliverObject(&crate);
  EXPECT_EQ(fetches, std::count(EconomyLog().begin(), EconomyLog().end(), "Truck collect"))
      << "an object off the map is not fetched";
}

TEST_F(DeliveryTest, ATransportCarryingAKitReservesItsSiteCells) {
  TMade truck(kClassTransport, &player);
  TMade tank(kClassUnit, &player);
  AddToObjectList(player.units, &tank);
  // A unit that carries no kit reserves nothing. The same question is answered differently once
  // the truck is in the list.
  EXPECT_FALSE(player.IsCellReservedByTransport(7, 7, 0));
  AddToObjectList(player.units, &truck);
  EXPECT_TRUE(player.IsCellReservedByTransport(7, 7, 0));
  EXPECT_FALSE(player.IsCellReservedByTransport(8, 7, 0));
  // The vehicles are local objects, so this may free the list but not what it points to.
  DeleteObjectList(player.units);
}

TEST_F(DeliveryTest, APrototypeIsMadeOncePerRecordWithItsFourFootprints) {
  const i32 first = player.FindOrCreatePrototype(Id("Depot"));
  ASSERT_GE(first, 0);
  EXPECT_EQ(player.FindOrCreatePrototype(Id("Depot")), first);
  EXPECT_EQ(madeObjects.made["Depot"], 1);
  const CPrototypeEntry& entry = player.prototypes[first];
  // The four widths 0 to 3 belong to the four directions, so a direction stored in the wrong place
  // would be noticed.
  EXPECT_EQ(std::vector<u32>(entry.footprintX, entry.footprintX + 4), (std::vector<u32>{0, 1, 2, 3}));
  EXPECT_NE(player.GetPrototypeObject(Id("Depot")), nullptr);
  EXPECT_EQ(player.FindOrCreatePrototype(-1), -1);
  EXPECT_EQ(player.GetPrototypeObject(-1), nullptr);
  // When no object can be made the call answers -1 and the array stays at one entry, so a later
  // call does not find an entry without an object.
  madeObjects.refuse = true;
  EXPECT_EQ(player.FindOrCreatePrototype(Id("Factory")), -1);
  EXPECT_EQ(player.prototypes.GetSize(), 1) << "no entry without an object";
}

}  // namespace
