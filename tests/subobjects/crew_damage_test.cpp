// Hits on a vehicle crewed by humans: the packed answer of a destruction and a crew wiped out.
#include <gtest/gtest.h>

#include "sub_object_fixture.h"

namespace {

using namespace testing_support;

class CrewDamageTest : public SubObjectTest {
 protected:
  CrewDamageTest() {
    LoadRecords(kClassOwnedObject,
                {VehicleRecord("Tank", kClassOwnedObject, {Seat(1), Seat(4), Seat(20)},
                               {"Soldier", "Soldier", "Soldier"}),
                 HumanRecord("Soldier", 1, "", 50)});
  }
};

TEST_F(CrewDamageTest, DestroyingReportsTheCrewCarriedAndAWipedCrewLeavesTheVehicle) {
  const CMapPos at;
  const CByte3 shot;
  COwnedObject* tank = Create("Tank", &red);
  ASSERT_EQ(tank->GetCrewCount(), 3);
  EXPECT_EQ(tank->TakeDamage(at, shot, 0, 1000, 0, 0, 1, 0), 3 | 3 << 8);

  COwnedObject* other = Create("Tank", &red, 30, 30);
  EXPECT_EQ(other->TakeDamage(at, shot, 0, 0, 150, 0, 1, 0), 3 << 8);
  EXPECT_EQ(other->GetCrewCount(), 0);
  EXPECT_EQ(other->GetPlayer(), &neutral);
  EXPECT_EQ(other->abandonedBy, 0);
}

}  // namespace
