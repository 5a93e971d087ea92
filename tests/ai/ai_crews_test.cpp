// Crews for unmanned objects: crew units sent into sites, key buildings and vehicles, the
// crew delivery at the farthest free site, and the crew ordered out of a key building.
#include <gtest/gtest.h>

#include "ai_field_fixture.h"

namespace {

using namespace ai_testing;

// Calls DirectCrewUnits, ManEmptyObjects and EvacuateSlotBuilding on a small world built by hand,
// one call at a time and without running the clock. Site and Vehicle make the targets, while
// PoolUnit makes the units that can be sent to them. Results are read from two places: the orders
// a field object kept, or the requests the recorder queued. Both lists only grow, so a test clears
// them before it checks a second call.
constexpr i32 kCrewType = 23 << 16;

class CrewTest : public AIFieldTest {
 protected:
  // A negative distance leaves the site in siteList but gives it no entry in siteDistances.
  FieldObject* Site(i32 x, i32 y, i32 distance, bool manned = false) {
    FieldObject* site = Object(enemy, kClassBuilding, 3 << 16, x, y);
    if (manned) site->crewFlags |= kCrewPresent;
    ai->siteList.Add(CObjectRef<>(site));
    if (distance >= 0) ai->siteDistances.Add(CAIObjectValue{CObjectRef<>(site), distance});
    return site;
  }
  // It has no owner, so no player lists it and only the block grid leads to it.
  FieldObject* Vehicle(i32 x, i32 y) { return Placed(Unit(nullptr, 40 << 16, x, y)); }
};

TEST_F(CrewTest, CrewUnitsTakeTheNearestUnmannedSitesElseVehiclesWithinTwelve) {
  FieldObject* near = Site(30, 30, 5);
  FieldObject* far = Site(60, 60, 5);
  Site(57, 57, 5, true);
  FieldObject* first = PoolUnit(23, kCrewType, 58, 58);
  FieldObject* second = PoolUnit(23, kCrewType, 59, 59);
  ai->freeSites = 0;
  ai->DirectCrewUnits();
  ASSERT_EQ(first->orders.size(), 1u);
  // From (58, 58) the site at (60, 60) is 2 cells off and the one at (30, 30) is 28. The site at
  // (57, 57) is closer still, but manned.
  EXPECT_EQ(first->orders[0], (GivenOrder{41, 0, 0, far, 0}));
  ASSERT_EQ(second->orders.size(), 1u);
  EXPECT_EQ(second->orders[0].target, near) << "the first unit's site is taken";

  // With every site manned, the vehicles near a crew unit are manned instead, one each.
  near->crewFlags |= kCrewPresent;
  far->crewFlags |= kCrewPresent;
  // This drops the current order as well, so the unit no longer counts as entering.
  first->ClearOrders();
  second->ClearOrders();
  FieldObject* close = Vehicle(66, 66);
  // Even the unit at (59, 59) is 21 cells away on each axis, against 7 for the vehicle at (66,
  // 66).
  Vehicle(80, 80);
  ai->DirectCrewUnits();
  ASSERT_EQ(first->orders.size(), 1u);
  EXPECT_EQ(first->orders[0].target, close);
  EXPECT_TRUE(second->orders.empty());
  // A unit already entering keeps its order.
  ai->DirectCrewUnits();
  EXPECT_EQ(first->orders.size(), 1u);
}

TEST_F(CrewTest, ADeliveryGoesToTheFarthestFreeSiteBeyondDistanceOne) {
  Rate(kCrewType, 23);
  ai->freeSites = 2;
  Site(30, 30, 0);
  Site(31, 31, 1);
  ai->DirectCrewUnits();
  EXPECT_TRUE(recorder.queued.empty()) << "distances 0 and 1 never get a delivery";

  Site(40, 40, 7);
  Site(50, 52, 9);
  Site(60, 60, -1);
  Site(70, 70, 8, true);
  ai->DirectCrewUnits();
  ASSERT_EQ(recorder.queued.size(), 1u);
  // Distance 9 beats 7, and the site added with -1 has no distance to compare.
  EXPECT_EQ(recorder.queued[0], (BehaviourRecorder::Queued{kCrewType, 23, 50, 52}));

  recorder.queued.clear();
  for (i32 i = 0; i < 3; ++i) PoolUnit(23, kCrewType, 10, 10);
  ai->DirectCrewUnits();
  EXPECT_TRUE(recorder.queued.empty()) << "three crew units are enough";
}

TEST_F(CrewTest, UnmannedKeyBuildingsNearHomeGetCrewsFromTheLastUnitOfEachPool) {
  // The slot holds the same record as the two buildings below, which makes them key buildings.
  ai->keyBuildings[2] = 2 << 16;
  // Home is (20, 20), so this one is 4 cells off on each axis.
  FieldObject* building = Placed(Object(own, kClassBuilding, 2 << 16, 24, 24));
  Placed(Object(own, kClassBuilding, 2 << 16, 50, 50));  // beyond 16 cells
  FieldObject* early = PoolUnit(18, -1, 30, 30);
  FieldObject* late = PoolUnit(18, -1, 31, 31);
  ai->ManEmptyObjects();
  ASSERT_EQ(ai->specialBuildings.GetSize(), 1);
  EXPECT_TRUE(early->orders.empty());
  ASSERT_EQ(late->orders.size(), 1u);
  EXPECT_EQ(late->orders[0], (GivenOrder{41, 0, 0, building, 0}));
}

TEST_F(CrewTest, EvacuationPrefersAShelterToABuildingListedBeforeIt) {
  ai->keyBuildings[5] = 5 << 16;
  ai->keyBuildings[11] = 11 << 16;
  FieldBuilding* strike = StrikeBuilding(own, 5 << 16, 10, 10);
  FieldBuilding* shelter = StrikeBuilding(own, 11 << 16, 12, 10);
  EXPECT_EQ(ai->EvacuateSlotBuilding(), 1);
  EXPECT_TRUE(strike->orders.empty());
  ASSERT_EQ(shelter->orders.size(), 1u);
  EXPECT_EQ(shelter->orders[0].command, 26);
  // With record -1 neither building matches slot 5 or 11 any more, so nothing is left to evacuate.
  shelter->recordId = strike->recordId = -1;
  EXPECT_EQ(ai->EvacuateSlotBuilding(), 0);
}

}  // namespace
