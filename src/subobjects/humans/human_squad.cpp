// Squads taking the crew that leaves a vehicle.
#include "subobjects/humans/human_squad.h"

#include "core/base_objects.h"
#include "subobjects/humans/human.h"

namespace {
// Moves living humans one by one from a vehicle's seats into the squad's free ones, then sets the
// squad down on the map if it got at least one.
constexpr u8 kPassengerState = 21;
}

i32 CHumanSquad::FindFreeMemberSeat() const {
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (!crew[s]) return s;
  return -1;
}

i32 CHumanSquad::TakeCrewFromVehicle(COwnedObject* vehicle, const CMapPos&, const CMapPos& to,
                                     i32 recordId, i32 seat, i32 onlyPassengers) {
  if (!vehicle || vehicle == this) return 0;
  i32 taken = 0;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    CObjectHuman* human = vehicle->GetCrewHuman(s);
    if (!human || !human->IsAlive() || (seat >= 0 && s != seat)) continue;
    if (recordId >= 0 && human->recordId != recordId) continue;
    if (onlyPassengers && human->actionState != kPassengerState) continue;
    // Checked before unseating, so that a full squad leaves the remaining humans in their vehicle.
    if (FindFreeMemberSeat() < 0) break;
    // Keeps the human alive between leaving one seat and entering the other.
    CRefPtr<CGeneric> held(human);
    vehicle->UnseatCrewMember(human, s);
    SetCrewMember(human, FindFreeMemberSeat());
    human->SetPlacement(0, 0, 0, 0);
    human->SetState(kHumanStanding);
    ++taken;
  }
  if (!taken) return 0;
  UpdateCrewFlags();
  PlaceAtCell(to.x >> 8, to.y >> 8, to.z >> 13, u8(GetDirection()), 1);
  return taken;
}
