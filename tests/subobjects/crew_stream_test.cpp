// An owned object's weapons and crew travel with it through a save and a load.
#include <gtest/gtest.h>

#include "sub_object_fixture.h"

namespace {

using namespace testing_support;

class CrewStreamTest : public SubObjectTest {
 protected:
  CrewStreamTest() {
    ParRecord tank = VehicleRecord("Tank", kClassOwnedObject, {Seat(1), Seat(4), Seat(20)},
                                   {"Soldier", "Soldier", "Medic"});
    Link(tank, 45, "Gun");
    LoadRecords(kClassOwnedObject, {tank, HumanRecord("Soldier", 1), HumanRecord("Medic", 1),
                                    WeaponRecord("Gun", 2, 5, "Shell"),
                                    ProjectileRecord("Shell", 30, 10)});
  }
};

TEST_F(CrewStreamTest, SeatsAndSlotsRoundTrip) {
  // Players travel in their own part of a save.
  COwnedObject* tank = Create("Tank", nullptr);
  RealWeapon(tank, 0)->ammo = 2;
  RealHuman(tank, 2)->experience = 77;
  tank->ClearCrewSeat(1);
  tank->UpdateCrewFlags();
  const std::vector<u8> bytes = SaveObject(tank);

  CRefPtr<COwnedObject> loaded;
  loaded.Attach(LoadObject<COwnedObject>(bytes, kClassOwnedObject));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->crewFlags, tank->crewFlags);
  EXPECT_EQ(loaded->GetCrewCount(), 2);
  EXPECT_EQ(loaded->GetCrewCapacity(), 3);
  EXPECT_EQ(loaded->crewExperience, 77);
  EXPECT_EQ(loaded->GetCrewMember(1), nullptr);
  ASSERT_NE(loaded->GetCrewHuman(2), nullptr);
  EXPECT_EQ(loaded->GetCrewHuman(2)->recordId, GetRecordIdByName("Medic"));
  EXPECT_EQ(loaded->GetCrewHuman(2)->container, loaded.Get());
  EXPECT_EQ(loaded->GetCrewHuman(0)->actionState, 1);
  ASSERT_NE(RealWeapon(loaded.Get(), 0), nullptr);
  EXPECT_EQ(RealWeapon(loaded.Get(), 0)->ammo, 2);
  EXPECT_EQ(RealWeapon(loaded.Get(), 0)->container, loaded.Get());
  EXPECT_EQ(loaded->mainFiringPoint, tank->mainFiringPoint);
  EXPECT_EQ(SaveObject(loaded.Get()), bytes);
  loaded->Uninitialize();
  // The saved count holds the block grid's reference, which a lone object's load does not
  // bring back with it.
  loaded->Release();
}

}  // namespace
