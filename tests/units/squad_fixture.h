// A stand-in squad for the unit movement: a ground unit of the squad class whose members are
// sub-object humans at offsets of their own, and the record it is made from.
#pragma once

#include "subobjects/sub_object.h"
#include "unit_fixture.h"

namespace testing_support {

class TUnitSquad : public CUnit {
 public:
  u32 GetClassId() const override { return kClassHumanSquad; }
  i32 IsSquad() override { return 1; }
  void ReactToPush() override { ++pushes; }
  i32 pushes = 0;
};

// A member of a stand-in squad: a human with a place in the squad.
class TMember : public CSubObjectOf<CObjectHuman> {
 public:
  u32 GetClassId() const override { return kClassHuman; }
};

inline ParRecord SquadRecord() {
  ParRecord squad = UnitRecordOf("Squad", kGroundMovement);
  squad.fields = VehicleRecord("Squad", kClassHumanSquad).fields;
  for (i32 groundClass : {0, 1, 2, 3}) squad.fields[kValueTerrainAccess + groundClass] = Num(1);
  squad.fields[kValueMovementWord] = Num(kGroundMovement);
  squad.fields[kValueMineDetectionRadius] = Num(u32(-1));
  squad.fields[kValueGroundFit] = Num(0);
  return squad;
}

// Seats a living member at the offset (fine units) from the squad's position.
inline TMember* AddMember(CUnit* squad, i32 seat, i16 dx, i16 dy) {
  TMember* member = new TMember;
  member->mountOffset.x = u16(dx);
  member->mountOffset.y = u16(dy);
  squad->crew[seat].Reset(member);
  member->Release();
  squad->flags |= kFlagActive;
  return member;
}

}  // namespace testing_support
