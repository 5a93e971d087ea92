// Carrying a unit from one mission to the next: its record, hit points, experience,
// ammunition and crew go into a saved unit record and come back out of it.
#include "objects/commandable_object.h"

#include <algorithm>

#include "objects/object_creation.h"

// Copies a unit's state into a saved record and later rebuilds it in two separate steps.
// FillSavedUnit gathers hit points, experience, ammunition and crew; ApplySavedUnit restores the
// hit points and creates the crew afresh; ApplySavedAmmo hands out mines and rounds. The
// ammunition step has to follow the crew step, because it looks for the crew members sitting in
// the seats.
CServiceSlot<ISavedUnitParts> savedUnitParts("saved unit parts");

namespace {

constexpr u32 kMaxLevel = 8;

// An empty slot and a part that is no weapon both count as 0 rounds.
u32 AmmoOf(CGeneric* part) {
  return part && IsOfClass(part->GetClassId(), kClassWeapon) ? part->GetAmmo() : 0;
}

u16 Clamp16(u32 value) { return u16(std::min<u32>(value, 0xFFFF)); }

}  // namespace

void CCommandableObject::FillSavedUnit(SavedUnitRecord& record) {
  record.recordId = recordId;
  record.hitPoints = GetHitPoints();
  // A maximum of 0 is stored as 1, so the record never holds a zero maximum.
  record.maxHitPoints = GetMaxHitPoints() ? GetMaxHitPoints() : 1;
  record.experienceLevel = GetExperienceLevel();
  record.mineCount = IsOfClass(GetClassId(), kClassMiner) ? savedUnitParts->MineCount(*this) : 0;
  for (i32 slot = 0; slot < kSavedWeaponSlots; ++slot) record.ammo[slot] = AmmoOf(GetWeapon(slot));
  for (i32 seat = 0; seat < kSavedCrewSeats; ++seat) {
    CGeneric* human = GetCrewMember(seat);
    SavedCrewEntry& entry = record.crew[seat];
    // Reset before the null check, so an empty seat keeps nothing from an earlier fill.
    entry = {};
    if (!human) continue;
    entry.recordId = human->recordId;
    entry.experience = human->GetExperience();
    entry.hitPoints = human->GetHitPoints();
    entry.experienceLevel = human->GetExperienceLevel();
    entry.ammo = human->GetAmmo();
  }
}

void CCommandableObject::ApplySavedUnit(const SavedUnitRecord& record) {
  // Clamping comes before narrowing: a plain cast to u16 would turn 65537 into 1.
  SetHitPoints(std::min<u16>(Clamp16(record.hitPoints), GetMaxHitPoints()));
  // Seats are emptied first because seating refuses a taken seat.
  for (i32 seat = 0; seat < kSavedCrewSeats; ++seat) ClearCrewSeat(seat);
  for (i32 seat = 0; seat < kSavedCrewSeats; ++seat) {
    const SavedCrewEntry& entry = record.crew[seat];
    if (entry.recordId == -1) continue;
    CGeneric* human = CreateObjectFromRecord(entry.recordId, nullptr, 1);
    if (!human) continue;
    if (SeatCrewMember(human, seat)) {
      savedUnitParts->SetHumanValues(*human, entry.experience, entry.hitPoints,
                                     std::min(entry.experienceLevel, kMaxLevel));
    }
    // Gives up the reference from creation whether or not seating worked; a seated human stays
    // held by its seat.
    human->Release();
  }
  if (crewFlags & kCrewSeatsDefined) UpdateCrewFlags();
}

void CCommandableObject::ApplySavedAmmo(const SavedUnitRecord& record) {
  if (IsOfClass(GetClassId(), kClassMiner)) savedUnitParts->SetMineCount(*this, record.mineCount);
  for (i32 slot = 0; slot < kSavedWeaponSlots; ++slot) {
    CGeneric* weapon = GetWeapon(slot);
    if (weapon && IsOfClass(weapon->GetClassId(), kClassWeapon)) {
      savedUnitParts->SetAmmo(*weapon, record.ammo[slot]);
    }
  }
  for (i32 seat = 0; seat < kSavedCrewSeats; ++seat) {
    CGeneric* human = GetCrewMember(seat);
    // A crew member whose seat has no record id keeps its ammunition.
    if (human && record.crew[seat].recordId != -1) {
      savedUnitParts->SetAmmo(*human, record.crew[seat].ammo);
    }
  }
  if ((crewFlags & kCrewSeatsDefined) && !(crewFlags & kCrewPresent)) UpdateCrewFlags();
}
