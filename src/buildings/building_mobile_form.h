// What a building asks of its mobile unit, which the units serve: the unit takes the
// building's place with its crew. Without the units nothing takes it.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class CBuilding;
class CGeneric;
class COwnedObject;

class IMobileForms {
 public:
  virtual ~IMobileForms() = default;
  // The unit keeps the building, takes its crew (or its contained building's, for a frame)
  // and stands at the cell; 0 when the unit is no mobile unit.
  virtual i32 TakeBuilding(CGeneric& unit, i32 x, i32 y, i32 layer, u8 direction,
                           CBuilding& building) {
    (void)unit, (void)x, (void)y, (void)layer, (void)direction, (void)building;
    return 0;
  }
};
extern CServiceSlot<IMobileForms> mobileForms;

// Every crew human of from moves into the same seat number of to, whose seats are emptied
// first; both then recount their crew.
void MoveCrewBySeat(COwnedObject& from, COwnedObject& to);
