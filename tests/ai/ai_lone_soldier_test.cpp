// The lone soldier: where he shelters, when he leaves, how he is split off a squad, and the
// strike that takes him out.
#include <gtest/gtest.h>

#include "ai_field_fixture.h"

namespace {

using namespace ai_testing;

// Checks the orders a computer player gives around one soldier it keeps track of, through
// ManageLoneSoldier and EvacuateLoneSoldier. The fixture puts him in a one-man squad at (25, 25)
// and hands him to the player; each test then changes his container, squad or flags and reads the
// orders recorded. Recorded orders are not carried out, so a test moves him by setting his
// container itself and clears old orders between calls.
constexpr i32 kShelterRecord = 1 << 16;
constexpr i32 kSlot11Record = 11 << 16;

class LoneSoldierTest : public AIFieldTest {
 protected:
  LoneSoldierTest() {
    ai->keyBuildings[0] = kShelterRecord;
    ai->keyBuildings[11] = kSlot11Record;
    soldier = Object(own, kClassHuman, -1, 25, 25);
    squad = Unit(own, -1, 25, 25);
    squad->classId = kClassHumanSquad;
    squad->members = {soldier};
    soldier->container = squad;
    ai->loneSoldier = CObjectRef<>(soldier);
  }
  FieldObject* Shelter(i32 x, i32 y, u16 hitPoints) {
    FieldObject* building = Object(own, kClassBuilding, kShelterRecord, x, y);
    building->maxHitPoints = 256;
    building->hitPoints = hitPoints;
    building->crewCapacity = 4;
    return building;
  }
  FieldObject* soldier = nullptr;
  FieldObject* squad = nullptr;
};

TEST_F(LoneSoldierTest, AShelterMustBeAboveFortyButHeStaysUntilThirtyNineOrSixtyOneChecks) {
  FieldObject* worn = Shelter(30, 30, 40);
  ai->ManageLoneSoldier();
  EXPECT_TRUE(squad->orders.empty()) << "a building at 40 is no shelter";

  soldier->container = worn;
  for (i32 check = 1; check <= 60; ++check) ai->ManageLoneSoldier();
  EXPECT_TRUE(worn->orders.empty()) << "40 keeps him for 60 checks";
  EXPECT_EQ(ai->loneSoldierTimer, 60);
  ai->ManageLoneSoldier();
  EXPECT_EQ(worn->Commands(), std::vector<u16>{26});
  EXPECT_EQ(ai->loneSoldierTimer, 0);

  worn->ClearOrders();
  // The timer has just gone back to 0, so an order on this first check can only come from the hit
  // points.
  worn->hitPoints = 39;
  ai->ManageLoneSoldier();
  EXPECT_EQ(worn->Commands(), std::vector<u16>{26}) << "39 lets him out at once";

  // Out again in his squad, he re-enters a sound building; a full one is emptied first.
  soldier->container = squad;
  FieldObject* sound = Shelter(40, 40, 200);
  // Four of four places are taken, so one call gives two orders: 41 to the squad, aimed at this
  // building, and 26 to the building itself.
  sound->crewCount = 4;
  ai->ManageLoneSoldier();
  ASSERT_EQ(squad->orders.size(), 1u);
  EXPECT_EQ(squad->orders[0], (GivenOrder{41, 0, 0, sound, 0}));
  EXPECT_EQ(sound->Commands(), std::vector<u16>{26});
  // A squad that already has an order is left to it.
  ai->ManageLoneSoldier();
  EXPECT_EQ(squad->orders.size(), 1u);
}

TEST_F(LoneSoldierTest, InALargerSquadHeIsSplitOffWithHisIndexOrTheMovingSquadStops) {
  FieldObject* other = Object(own, kClassHuman, -1, 25, 25);
  // He stands at index 1, the last value of order 48 below.
  squad->members = {other, soldier, other};
  ai->ManageLoneSoldier();
  ASSERT_EQ(squad->orders.size(), 1u);
  EXPECT_EQ(squad->orders[0], (GivenOrder{48, 0, 0, nullptr, 1}));

  squad->ClearOrders();
  squad->flags |= kAIFlagMoving;
  ai->ManageLoneSoldier();
  EXPECT_EQ(squad->Commands(), std::vector<u16>{5});
}

TEST_F(LoneSoldierTest, AStrikeAtHisBuildingTakesHimOutUnlessAShelterStandsWithinNine) {
  FieldObject* building = Shelter(30, 30, 200);
  soldier->container = building;
  // A strike one cell off his building's cell gives no order.
  EXPECT_EQ(ai->EvacuateLoneSoldier(31, 30), 0);
  EXPECT_EQ(ai->EvacuateLoneSoldier(30, 30), 1);
  EXPECT_EQ(building->Commands(), std::vector<u16>{26});

  building->ClearOrders();
  // (39, 21) is 9 cells off on both axes and still counts, so the two differences are not added
  // up.
  Object(own, kClassBuilding, kSlot11Record, 39, 21);
  EXPECT_EQ(ai->EvacuateLoneSoldier(30, 30), 0);
  EXPECT_TRUE(building->orders.empty());
}

TEST_F(LoneSoldierTest, ADeadSoldierIsForgotten) {
  soldier->flags &= ~kAIFlagLive;
  ai->ManageLoneSoldier();
  EXPECT_EQ(ai->loneSoldier.Get(), nullptr);
  EXPECT_TRUE(squad->orders.empty());
}

}  // namespace
