// The owned object's nine crew seats and the crew bits derived from them.
#include "objects/owned_object.h"

namespace {
// Rejects -1 too, so methods that accept it as "any seat" must resolve it before this test.
bool IsSeatIndex(i32 seat) { return seat >= 0 && seat < kCrewSeats; }
}  // namespace

CGeneric* COwnedObject::GetCrewMember(i32 seat) { return IsSeatIndex(seat) ? crew[seat].Get() : nullptr; }

CObjectHuman* COwnedObject::GetCrewHuman(i32 seat) { return AsHuman(GetCrewMember(seat)); }

// With seat -1 the lowest free seat is taken. The seat's reference and the object's container are
// set together, so that each side knows the other.
i32 COwnedObject::SetCrewMember(CGeneric* object, i32 seat) {
  if (!object) return 0;
  if (seat == -1)
    for (i32 i = 0; i < kCrewSeats && seat == -1; ++i)
      if (!crew[i]) seat = i;
  // A full crew leaves seat at -1, which is refused here along with bad indices and taken seats.
  if (!IsSeatIndex(seat) || crew[seat]) return 0;
  crew[seat].Reset(object);
  object->SetContainer(this);
  return 1;
}

// Seat -1 empties the whole crew and answers 1 even if nobody was aboard; a single seat answers 1
// only if it was taken.
i32 COwnedObject::ClearCrewMember(i32 seat) {
  if (seat == -1) {
    for (CRefPtr<CGeneric>& member : crew)
      if (member) {
        member->SetContainer(nullptr);
        member.Reset(nullptr);
      }
    return 1;
  }
  if (!IsSeatIndex(seat) || !crew[seat]) return 0;
  // The container is cleared while the seat's reference still holds the member.
  crew[seat]->SetContainer(nullptr);
  crew[seat].Reset(nullptr);
  return 1;
}

i32 COwnedObject::RemoveCrewMember(CGeneric* object, i32 seat) {
  if (seat == -1)
    for (i32 i = 0; i < kCrewSeats && seat == -1; ++i)
      if (object && crew[i].Get() == object) seat = i;
  // A named seat must hold exactly this object, so a wrong pairing changes nothing.
  if (!IsSeatIndex(seat) || !object || crew[seat].Get() != object) return 0;
  return ClearCrewMember(seat);
}

i32 COwnedObject::SeatCrewMember(CGeneric* object, i32 seat) { return SetCrewMember(object, seat); }

i32 COwnedObject::UnseatCrewMember(CGeneric* object, i32 seat) { return RemoveCrewMember(object, seat); }

void COwnedObject::ClearCrewSeat(i32 seat) { ClearCrewMember(seat); }

// Counts humans only, and touches no crew bit but kCrewPresent. The seat methods above do not call
// it, so the count is stale until it runs.
i32 COwnedObject::UpdateCrewFlags() {
  crewCount = 0;
  for (CRefPtr<CGeneric>& member : crew)
    if (AsHuman(member.Get())) ++crewCount;
  if (crewCount)
    crewFlags |= kCrewPresent;
  else
    crewFlags &= ~kCrewPresent;
  return 1;
}

void COwnedObject::InitCrewFlags() {}

void COwnedObject::CreateCrew() {}

void COwnedObject::ChooseMainFiringPoint() {}

i32 COwnedObject::GetCrewRecordId(i32 seat) const { return GetRecordCrewId(record, seat); }

CObjectHuman* COwnedObject::GetWeaponGunner(i32 mountIndex) {
  const i32 slot = mountIndex / 2;
  // The sign test is needed because -1 / 2 is 0, a valid slot. Mounts 2 and 3 share slot 1.
  if (!(crewFlags & kCrewWeaponSeat) || !IsWeaponIndex(slot) || mountIndex < 0) return nullptr;
  if (!(crewFlags & (kCrewFirstWeaponManned << slot))) return nullptr;
  for (i32 seat = 0; seat < kCrewSeats; ++seat) {
    const u32 kind = RecordValue(*this, kValueFirstSeat + seat) >> 16;
    // Each weapon slot owns four seat kinds: slot 1 matches 8 to 11.
    if (kind >= u32(4 * slot + 4) && kind <= u32(4 * slot + 7)) return GetCrewHuman(seat);
  }
  return nullptr;
}
