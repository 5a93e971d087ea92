// Humans: damage through the armour of their posture, seating in a vehicle and their stream form.
#include <gtest/gtest.h>

#include "sub_object_fixture.h"
#include "support/sub_object_form_writer.h"

namespace {

using namespace testing_support;

class HumanTest : public SubObjectTest {
 protected:
  HumanTest() {
    ParRecord soldier = HumanRecord("Soldier", 1, "", 50);
    // These give the armour used below: 50 halves the damage while standing, 100 absorbs all of it
    // while lying.
    soldier.fields[53] = Num(50);
    soldier.fields[54] = Num(100);
    LoadRecords(kClassOwnedObject,
                {soldier, VehicleRecord("Tank", kClassOwnedObject, {Seat(1), Seat(20)},
                                        {"Soldier", "Soldier"})});
  }
};

TEST_F(HumanTest, DamageGoesThroughTheArmourOfThePosture) {
  struct Case {
    u8 state;
    i32 damage;
    bool ignoreArmour;
    bool died;
    i32 left;
    u16 hitPoints;
  };
  // With 50 hit points, 200 standing becomes 100, of which 50 are left over, and undoing the
  // halving reports 100. Ignoring armour, 60 leaves 60 - 50 = 10 over, and 49 leaves one hit
  // point.
  const Case cases[] = {
      {kHumanStanding, 60, false, false, 0, 20},   // halved to 30
      {kHumanStanding, 100, false, true, 0, 0},    // halved to exactly the hit points
      {kHumanStanding, 200, false, true, 100, 0},  // what is left in unabsorbed units
      {kHumanLying, 500, false, false, 0, 50},     // lying armour absorbs everything
      {kHumanLying, 60, true, true, 10, 0},
      {kHumanStanding, 49, true, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.state) << " " << c.damage);
    CRefPtr<CHuman> human;
    human.Attach(new CHuman);
    ASSERT_TRUE(human->InitFromRecord(GetRecordIdByName("Soldier")));
    human->SetState(c.state);
    // TakeHumanDamage overwrites its argument with the damage left over, so it works on a copy of
    // the case's value.
    i32 damage = c.damage;
    EXPECT_EQ(human->TakeHumanDamage(damage, c.ignoreArmour), c.died);
    EXPECT_EQ(damage, c.left);
    EXPECT_EQ(human->hitPoints, c.hitPoints);
    EXPECT_EQ(human->IsAlive(), !c.died);
  }
}

// The seat numbers 1 and 20 from the tank's record come back as the action states of the two
// soldiers, in seat order.
TEST_F(HumanTest, CrewTakesTheKindOfItsSeat) {
  COwnedObject* tank = Create("Tank", &red);
  ASSERT_EQ(tank->GetCrewCount(), 2);
  EXPECT_EQ(RealHuman(tank, 0)->actionState, 1);
  EXPECT_EQ(RealHuman(tank, 1)->actionState, 20);
  EXPECT_EQ(RealHuman(tank, 1)->container, tank);
  EXPECT_EQ(RealHuman(tank, 1)->hitPoints, 50);
}

// Builds the expected bytes with the separate form writer, then loads them and saves again. The
// second save must match byte for byte, which catches a field that is written but not read back.
TEST_F(HumanTest, StreamFormLaysOutTheFieldTable) {
  CRefPtr<CHuman> human;
  human.Attach(new CHuman);
  ASSERT_TRUE(human->InitFromRecord(GetRecordIdByName("Soldier")));
  human->hitPoints = 31;
  human->experience = 700;
  human->experienceLevel = 3;
  human->markerByte = 2;
  human->SetState(kHumanLying);
  HumanForm form;
  // Taken from the live object, so this test does not pin the flag values themselves.
  form.weapon.generic.base.flags = human->flags;
  form.weapon.generic.record = "Soldier";
  form.weapon.holdFire = 1;  // a human's weapon type never searches on its own
  form.weapon.weaponFlags = kWeaponHumanAiming;
  form.hitPoints = 31;
  form.lifeState = 9;
  form.actionState = kHumanLying;
  // Follows from SetState(kHumanLying) above and has to agree with actionState.
  form.lying = 1;
  form.animStep = 1;
  form.animPeriod = 0xFFFF;
  form.markerByte = 2;
  form.experience = 700;
  form.experienceLevel = 3;
  const std::vector<u8> bytes = SaveObject(human.Get());
  EXPECT_EQ(bytes, FirstReference(1, kClassHuman, BuildHumanData(form)));

  CRefPtr<CHuman> loaded;
  loaded.Attach(LoadObject<CHuman>(bytes, kClassHuman));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->experience, 700);
  EXPECT_EQ(SaveObject(loaded.Get()), bytes);

  // Only a hand-built form can carry such a level. The load must still succeed and lower 200 to
  // kMaxExperienceLevel instead of refusing the object.
  form.experienceLevel = 200;
  loaded.Attach(LoadObject<CHuman>(FirstReference(1, kClassHuman, BuildHumanData(form)), kClassHuman));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->experienceLevel, kMaxExperienceLevel) << "a level beyond the table is clamped";
}

}  // namespace
