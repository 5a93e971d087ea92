// Crewed owned objects with the real weapons, humans and squads.
#pragma once

#include "objects/crew_fixture.h"
#include "humans/human.h"
#include "humans/human_squad.h"
#include "subobjects/weapon.h"

namespace testing_support {

class SubObjectTest : public CrewTest {
 protected:
  SubObjectTest() {
    classes.Add<CWeapon>(kClassWeapon).Add<CHuman>(kClassHuman).Add<CHumanSquad>(kClassHumanSquad);
  }
  CHuman* RealHuman(COwnedObject* object, i32 seat) { return static_cast<CHuman*>(object->GetCrewHuman(seat)); }
  CWeapon* RealWeapon(COwnedObject* object, i32 slot) { return static_cast<CWeapon*>(object->GetWeapon(slot)); }
};

}  // namespace testing_support
