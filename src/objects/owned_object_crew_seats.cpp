// Crew seats: the crew bits derived from the record and the seated humans, seating and
// unseating, the main firing point, the crew queries and thinning the crew by a percentage.
#include "objects/owned_object.h"

#include "core/hash_map.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "gamedata/session_state.h"
#include "objects/object_creation.h"

namespace {

constexpr i32 kHumanValueWeaponType = 29;
constexpr u32 kWeaponTypeNone = 12;
constexpr u8 kMarkerIcon = 1u << 1;

bool IsWeaponCrewKind(u32 kind) { return kind >= 4 && kind <= 19; }
bool IsGunnerKind(u32 kind) { return kind == 2 || kind == 3; }
// Valid only for kinds that pass IsWeaponCrewKind. Each slot owns four kinds in a row: 4 to 7
// serve slot 0, kind 10 gives 6 / 4 = 1, and 19 gives slot 3.
i32 ServedSlot(u32 kind) { return i32(kind - 4) / 4; }
u32 MannedBit(i32 slot) { return kCrewFirstWeaponManned << slot; }
u32 DefinedBit(i32 slot) { return kCrewFirstWeaponDefined << slot; }

// The icon number stored in the top byte of record value 37, or -1.
i32 IconOfRecord(i32 recordId) {
  const u32* values = recordId >= 0 ? GetRecord(recordId) : nullptr;
  return values ? i32(values[kValueRecordFlags] >> 24) - 1 : -1;
}

i32 LinkedRecordOf(i32 humanRecordId) {
  const u32* values = humanRecordId >= 0 ? GetRecord(humanRecordId) : nullptr;
  return values ? i32(values[kHumanValueSquadRecord]) : -1;
}

}  // namespace

// A seat out of range reads as 0, the same as a seat the record does not define, so callers may
// pass -1.
u32 COwnedObject::GetSeatEntry(i32 seat) const {
  return seat >= 0 && seat < kCrewSeats ? RecordValue(*this, kValueFirstSeat + seat) : 0;
}

// Derives the flags from the record alone, as if each seat were empty. UpdateCrewFlags later
// changes the bits that depend on who is seated but keeps the defined ones set here.
void COwnedObject::InitCrewFlags() {
  crewCapacity = 0;
  crewFlags = 0;
  if (RecordValue(*this, kValueRecordFlags) & kRecordDark) crewFlags |= kCrewDark;
  if (i32(RecordValue(*this, kValueSpottedEffect)) != -1) crewFlags |= kCrewSpottedEffect;
  if (RecordValue(*this, kValueOwnedFlags) & kRecordWorksWithoutCrew) crewFlags |= kCrewNotNeeded;
  // Each weapon in the record starts as manned, and a seat that serves it clears the bit below. A
  // weapon with no crew seat therefore stays manned for good.
  for (i32 w = 0; w < kWeaponSlots; ++w)
    if (GetRecordWeaponId(record, w) != -1) crewFlags |= DefinedBit(w) | MannedBit(w);
  crewFlags |= kCrewCanDrive;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    const u32 entry = GetSeatEntry(s);
    if (!entry) continue;
    ++crewCapacity;
    crewFlags |= kCrewSeatsDefined;
    // Where crew is needed, any defined seat takes away the ability to drive until UpdateCrewFlags
    // sees the crew.
    if (!(crewFlags & kCrewNotNeeded)) crewFlags &= ~kCrewCanDrive;
    const u32 kind = entry >> 16;
    if (kind == 1) {
      // A driver seat must be filled even on an object that works without crew.
      crewFlags = (crewFlags | kCrewDriverSeat) & ~kCrewCanDrive;
    } else if (IsGunnerKind(kind)) {
      crewFlags |= kCrewGunnerSeat;
      armedFlags |= kArmedWeapon;
    } else if (IsWeaponCrewKind(kind)) {
      crewFlags = (crewFlags | kCrewWeaponSeat) & ~MannedBit(ServedSlot(kind));
    }
  }
}

// Fills a seat only if the record both names a crew member and defines the seat. The flags are
// updated once, after the last member is in place.
void COwnedObject::CreateCrew() {
  if (!(crewFlags & kCrewSeatsDefined)) return;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    const i32 id = GetRecordCrewId(record, s);
    if (id == -1 || !GetSeatEntry(s)) continue;
    CGeneric* member = CreateObjectFromRecord(id, nullptr, 0);
    if (!member) continue;
    if (SeatCrewMember(member, s)) {
      if (CObjectHuman* human = AsHuman(member))
        SeatHuman(human, s, 1);
      else
        member->CreateParts(1);
    }
    // Drops the reference from creation. A seated member is kept by its seat; one that could not
    // be seated is let go here.
    member->Release();
  }
  UpdateCrewFlags();
}

i32 COwnedObject::SeatCrewMember(CGeneric* object, i32 seat) {
  if (!SetCrewMember(object, seat)) return 0;
  // With -1, SetCrewMember picks the seat, and the mount index tells which. Seat s has mount index
  // -2 - s, so index -5 means seat 3, and the same formula converts both ways.
  if (seat == -1) seat = -2 - FindMountIndex(object);
  const u32 kind = GetSeatKind(seat);
  if (IsWeaponCrewKind(kind))
    if (CObjectWeapon* weapon = AsWeapon(GetWeapon(ServedSlot(kind)))) weapon->CrewAdded(object);
  return 1;
}

// Undoes SeatCrewMember. With seat -1 the object is looked up, and an index above -2 is not a
// seat. The call returns 0 unless the object really sits in the given seat, and the served weapon
// hears of the loss before the seat is cleared.
i32 COwnedObject::UnseatCrewMember(CGeneric* object, i32 seat) {
  if (seat == -1 && object) {
    const i32 mount = FindMountIndex(object);
    seat = mount <= -2 ? -2 - mount : -1;
  }
  if (seat < 0 || seat >= kCrewSeats || !object || crew[seat].Get() != object) return 0;
  const u32 kind = GetSeatKind(seat);
  if (IsWeaponCrewKind(kind))
    if (CObjectWeapon* weapon = AsWeapon(GetWeapon(ServedSlot(kind)))) weapon->CrewRemoved(object);
  return ClearCrewMember(seat);
}

// Seat -1 empties the whole crew. The crew flags are not recomputed here, so a caller must run
// UpdateCrewFlags afterwards.
void COwnedObject::ClearCrewSeat(i32 seat) {
  if (seat != -1) {
    UnseatCrewMember(GetCrewMember(seat), seat);
    return;
  }
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (crew[s]) UnseatCrewMember(crew[s].Get(), s);
}

// The seat's kind becomes the human's state, so the seat must be a resolved number and not -1.
void COwnedObject::SeatHuman(CObjectHuman* human, i32 seat, i32 flag) {
  if (!human) return;
  human->CreateParts(flag);
  human->SetPlacement(0, 0, 0, 0);
  human->SetState(u8(GetSeatKind(seat)));
}

i32 COwnedObject::BoardCrewMember(CObjectHuman* human, i32 seat) {
  if (!human || !human->IsAlive() || !SetCrewMember(human, seat)) return 0;
  if (seat == -1) seat = -2 - FindMountIndex(human);
  SeatHuman(human, seat, 0);
  UpdateCrewFlags();
  return 1;
}

// Recomputes from the seats all that depends on who is aboard: flags, head count, experience, main
// firing point and weapon range. Run it after every change of crew, since the other methods trust
// these values. Returns the number of humans seated.
i32 COwnedObject::UpdateCrewFlags() {
  const u32 old = crewFlags;
  // Complete, drivable and manned are assumed at first, and each empty defined seat then strikes
  // out what it spoils. One empty seat is enough to unman a weapon served by several.
  crewFlags = (crewFlags & ~(kCrewPresent | kCrewGunnerSeated)) | kCrewComplete | kCrewCanDrive;
  for (i32 w = 0; w < kWeaponSlots; ++w)
    if (crewFlags & DefinedBit(w)) crewFlags |= MannedBit(w);
  crewCount = 0;
  crewExperience = 0;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    const u32 kind = GetSeatKind(s);
    if (CObjectHuman* human = GetCrewHuman(s)) {
      ++crewCount;
      crewFlags |= kCrewPresent;
      if (IsGunnerKind(kind)) crewFlags |= kCrewGunnerSeated;
      crewExperience = u16(crewExperience + human->GetExperience());
    } else if (kind != 0) {
      crewFlags &= ~kCrewComplete;
      if (kind == 1) crewFlags &= ~kCrewCanDrive;
      if (IsWeaponCrewKind(kind)) crewFlags &= ~MannedBit(ServedSlot(kind));
    }
  }
  // Catches objects without a driver seat: with nobody aboard they cannot drive either, unless the
  // record says no crew is needed.
  if (!(crewFlags & (kCrewPresent | kCrewNotNeeded))) crewFlags &= ~kCrewCanDrive;
  const u32 mannedBits = MannedBit(0) | MannedBit(1) | MannedBit(2) | MannedBit(3);
  // Weapons are stopped only when some manned bit has changed, but then every unmanned weapon is
  // stopped and loses its effects.
  if ((old ^ crewFlags) & mannedBits) {
    for (i32 w = 0; w < kWeaponSlots; ++w) {
      CObjectWeapon* weapon = AsWeapon(GetWeapon(w));
      if (!weapon || (crewFlags & MannedBit(w))) continue;
      weapon->Stop();
      RemoveEffectsOf(weapon);
    }
  }
  experienceLevel = 0;
  if (crewCount) {
    const u32 average = crewExperience / crewCount;
    // Climbs while the next level's requirement is within the average. If levels 1 and 2 required
    // 10 and 30, three humans with 50 in total would average 16 and reach level 1. The bound keeps
    // the index inside the table.
    while (experienceLevel < kMaxExperienceLevel &&
           experienceTable[experienceLevel + 1].required <= average)
      ++experienceLevel;
  }
  // Must come after the flags are final, since it reads the manned and gunner bits.
  ChooseMainFiringPoint();
  UpdateMannedWeaponRange();
  return crewCount;
}

// Picks the highest firing point among manned weapons and seated gunners. Weapons are tried first
// and a later candidate must be strictly higher, so a weapon wins a tie with a gunner.
void COwnedObject::ChooseMainFiringPoint() {
  i32 bestMount = -1;
  i32 bestHeight = -1;
  for (i32 w = 0; w < kWeaponSlots; ++w) {
    CObjectWeapon* weapon = AsWeapon(GetWeapon(w));
    if (!weapon || !(crewFlags & MannedBit(w))) continue;
    const i32 height = weapon->GetFiringHeight();
    if (height > bestHeight) bestMount = 2 * w, bestHeight = height;
  }
  if (crewFlags & kCrewGunnerSeated) {
    for (i32 s = 0; s < kCrewSeats; ++s) {
      CObjectHuman* human = GetCrewHuman(s);
      if (!human || !human->IsState2Or3() ||
          RecordValue(*human, kHumanValueWeaponType) == kWeaponTypeNone)
        continue;
      const i32 height = human->GetFiringHeight();
      if (height > bestHeight) bestMount = -2 - s, bestHeight = height;
    }
  }
  // Packs the mount index into the upper 16 bits and the height into the lower. Seat 1 at height
  // 40 has index -3 and gives 0xFFFD0028; with no firing point both halves are -1, giving
  // 0xFFFFFFFF.
  mainFiringPoint = (u32(bestMount) << 16) + (u32(bestHeight) & 0xFFFF);
}

// Halving the mount index gives the weapon slot. The manned bit means that every seat serving the
// slot is filled, and the human in the first of them is returned. A weapon without crew seats
// yields null although its bit is set.
CObjectHuman* COwnedObject::GetWeaponGunner(i32 mountIndex) {
  const i32 slot = mountIndex / 2;
  if (mountIndex < 0 || !IsWeaponIndex(slot) || !(crewFlags & kCrewWeaponSeat) ||
      !(crewFlags & MannedBit(slot)))
    return nullptr;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    const u32 kind = GetSeatKind(s);
    if (IsWeaponCrewKind(kind) && ServedSlot(kind) == slot) return GetCrewHuman(s);
  }
  return nullptr;
}

i32 COwnedObject::FindFreeCrewSeat() {
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (GetSeatKind(s) != 0 && !GetCrewHuman(s)) return s;
  return -1;
}

CObjectHuman* COwnedObject::FindMarkedHuman() {
  for (i32 s = 0; s < kCrewSeats; ++s) {
    CObjectHuman* human = GetCrewHuman(s);
    if (human && (human->markerByte & kMarkerIcon)) return human;
  }
  return FindMarkedCargoHuman();
}

// A marked human's icon comes first. Otherwise a building uses its own icon if it has one, a squad
// ignores its own, and both fall back on the squad record linked to their most common crew. Other
// classes return their own icon, even when that is -1.
i32 COwnedObject::GetIconIndex() {
  CObjectHuman* marked = FindMarkedHuman();
  const i32 markedIcon = marked ? IconOfRecord(LinkedRecordOf(marked->recordId)) : -1;
  if (markedIcon != -1) return markedIcon;
  const i32 own = i32(RecordValue(*this, kValueRecordFlags) >> 24) - 1;
  const u32 id = GetClassId();
  const bool building = IsOfClass(id, kClassBuilding);
  if ((!building && !IsOfClass(id, kClassHumanSquad)) || (building && own != -1)) return own;
  CCrewCensus census = GetMostAndLeastCommonCrew(false);
  return IconOfRecord(LinkedRecordOf(census.mostId));
}

// Counts living humans by record id. Three of one record and one of another make the first mostId
// and the second leastId; with a single record both are the same. On a tie the entry met first in
// the hash map stays, so the choice does not follow seat order.
CCrewCensus COwnedObject::GetMostAndLeastCommonCrew(bool onlyPassengers) {
  CHashMap<CU32KeyTraits, u32> counts;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    CObjectHuman* human = GetCrewHuman(s);
    if (!human || !human->IsAlive()) continue;
    if (onlyPassengers && human->actionState != kPassengerState) continue;
    auto* node = counts.Find(u32(human->recordId));
    if (node)
      ++node->value;
    else
      counts.SetAt(u32(human->recordId), 1);
  }
  CCrewCensus census;
  for (auto* node = counts.First(); node; node = counts.Next(node)) {
    const i32 n = i32(node->value);
    if (n > census.mostCount) census.mostId = i32(node->key), census.mostCount = n;
    if (census.leastId == -1 || n < census.leastCount)
      census.leastId = i32(node->key), census.leastCount = n;
  }
  return census;
}

void COwnedObject::RemoveEffectsOf(CGeneric* part) {
  for (i32 seat = 0; seat < kPartEffectSlots; ++seat) {
    CGeneric* held = part->GetCrewMember(seat);
    // Only effects are cleared, because the part's seats may hold other objects that must stay.
    if (held && IsOfClass(held->GetClassId(), kClassEffect)) part->ClearCrewMember(seat);
  }
}

void COwnedObject::RemoveWeaponEffects() {
  for (i32 w = 0; w < kWeaponSlots; ++w) {
    CGeneric* weapon = GetWeapon(w);
    if (!weapon) continue;
    RemoveEffectsOf(weapon);
    if (CGeneric* sub = weapon->GetWeapon(0)) RemoveEffectsOf(sub);
  }
}

// Removes humans from the last seat backwards until the share is left. The kept number is rounded
// down: 5 at 50 percent keeps 2 and removes 3. A squad with members keeps at least one, even at 0
// percent.
void COwnedObject::SetCrewPercent(i32 percent) {
  if (!(crewFlags & kCrewSeatsDefined)) return;
  if (percent < 0) percent = 0;
  i32 remove = 0;
  if (percent < 100) {
    remove = crewCount - crewCount * percent / 100;
    if (remove >= crewCount && IsOfClass(GetClassId(), kClassHumanSquad)) remove = crewCount - 1;
  }
  for (i32 s = kCrewSeats - 1; s >= 0 && remove > 0; --s) {
    if (!GetCrewHuman(s)) continue;
    ClearCrewSeat(s);
    --remove;
    // Keeps the owner's head count in step with the removals, without letting it fall below 0.
    if (player && player->humanCount > 0) --player->humanCount;
  }
  UpdateCrewFlags();
  // In the editor an emptied object stays with its player.
  if (!(crewFlags & kCrewPresent) && sessionState->GameMode() != kGameModeEditor) AbandonToNeutral();
}

// Works from the record's seats without an object, rounding down as SetCrewPercent does: 5 seats
// at 10 percent give 0, or 1 for a squad. An absent record or one without seats gives -1.
i32 CountCrewForPercent(i32 recordId, i32 percent) {
  const u32* values = recordId >= 0 ? GetRecord(recordId) : nullptr;
  const i32 seats = values ? CountRecordCrewSeats(values) : 0;
  if (!seats) return -1;
  percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  const i32 count = seats * percent / 100;
  return count == 0 && IsOfClass(values[0], kClassHumanSquad) ? 1 : count;
}

i32 COwnedObject::GetCrewRecordId(i32 seat) const { return GetRecordCrewId(record, seat); }

// Adds up each occupied seat, whether or not it holds a human, and cuts the 32-bit sum to 16 bits.
u16 COwnedObject::GetCrewHitPoints() {
  if (!HasCrew()) return 0;
  u32 sum = 0;
  for (CRefPtr<CGeneric>& member : crew)
    if (member) sum += member->GetCrewHitPoints();
  return u16(sum);
}
