// Crews leaving vehicles into a new squad on a free cell.
#include <gtest/gtest.h>

#include "gamedata/record_values.h"
#include "sub_object_fixture.h"

namespace {

using namespace testing_support;

class CrewExitTest : public SubObjectTest {
 protected:
  CrewExitTest() {
    // A squad is a unit: it needs ground it may stand on.
    ParRecord squad = VehicleRecord("Squad", kClassHumanSquad, {Seat(2), Seat(2), Seat(2)});
    // Sets the four neighbouring terrain fields, so the squad can stand on any of these grounds
    // and the exit does not depend on the map's.
    for (i32 ground = 0; ground < 4; ++ground) squad.fields[kValueTerrainAccess + ground] = Num(1);
    LoadRecords(kClassOwnedObject,
                {VehicleRecord("Tank", kClassOwnedObject, {Seat(1), Seat(4), Seat(20)},
                               {"Soldier", "Soldier", "Medic"}),
                 squad, HumanRecord("Soldier", 1, "Squad"), HumanRecord("Medic", 1, "Squad")});
  }
};

// Two soldiers outnumber one medic, so the first exit takes both soldiers, the second the medic,
// and the third finds nobody and gives -1.
TEST_F(CrewExitTest, MostCommonCrewLeavesAsANewSquad) {
  COwnedObject* tank = Create("Tank", &red);
  ASSERT_EQ(tank->GetCrewCount(), 3);
  // Held by reference, so that both can still be examined after they have left their seats.
  CRefPtr<CGeneric> driver(tank->GetCrewMember(0));
  CRefPtr<CGeneric> medic(tank->GetCrewMember(2));
  EXPECT_EQ(tank->ExitCrew(0), 0);
  EXPECT_EQ(tank->GetCrewCount(), 1) << "the medic stays";
  EXPECT_EQ(medic->container, tank);
  // The new squad is reached through the driver's container, since ExitCrew returns only a status.
  COwnedObject* squad = AsOwnedObject(driver->container);
  ASSERT_NE(squad, nullptr);
  EXPECT_TRUE(IsOfClass(squad->GetClassId(), kClassHumanSquad));
  EXPECT_EQ(squad->GetCrewCount(), 2);
  EXPECT_EQ(squad->GetPlayer(), &red);
  EXPECT_EQ(static_cast<CHuman*>(driver.Get())->actionState, kHumanStanding);
  EXPECT_FALSE(squad->GetCellX() == 20 && squad->GetCellY() == 20) << "beside the tank";
  EXPECT_TRUE(squad->IsInBlockGrid());

  EXPECT_EQ(tank->ExitCrew(0), 0);
  EXPECT_EQ(tank->GetCrewCount(), 0);
  EXPECT_EQ(tank->ExitCrew(0), -1) << "nobody left";
}

}  // namespace
