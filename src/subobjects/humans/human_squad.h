// CHumanSquad: up to nine humans walking together; an owned object whose crew seats hold its
// members; a unit, so it moves through the unit movement. Here: taking crew that leaves a
// vehicle.
#pragma once

#include "units/unit.h"
#include "platform/types.h"

class CHumanSquad : public CUnit {
 public:
  u32 GetClassId() const override { return kClassHumanSquad; }

  // Moves the vehicle's living crew of recordId (-1: any) into free member seats, only the
  // one in seat when it is not -1 and only humans in state 21 with onlyPassengers; the squad
  // then stands on the cell of to. Answers the humans taken.
  i32 TakeCrewFromVehicle(COwnedObject* vehicle, const CMapPos& from, const CMapPos& to,
                          i32 recordId, i32 seat, i32 onlyPassengers) override;

 private:
  // The first empty member seat of the nine, -1 when the squad is full.
  i32 FindFreeMemberSeat() const;
};
