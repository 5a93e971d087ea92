// A transport's cargo groups in a saved unit, and the humans made anew from them.
#include "objects/object_creation.h"
#include "objects/object_parts.h"
#include "objects/saved_unit_record.h"
#include "units/transport.h"

// Copies a transport's cargo groups into a saved unit record and, on the way back, creates new
// humans from the saved record ids. The unit's own part runs first in both directions. Saving
// skips null groups and entries without an object, yet a group left with no members is still
// written as an empty item.
void CTransport::FillSavedUnit(SavedUnitRecord& record) {
  CUnit::FillSavedUnit(record);
  record.cargo.clear();
  for (CCargoGroup* group : cargo) {
    if (!group) continue;
    SavedCargoItem& item = record.cargo.emplace_back();
    item.recordId = group->squadRecord;
    item.value = group->ownerSlot;
    for (const CObjectRef<>& entry : group->humans) {
      CGeneric* human = AsGenericOrNull(entry.Get());
      if (!human) continue;
      item.members.push_back({human->recordId, human->GetExperience(), human->GetHitPoints(),
                              human->GetExperienceLevel(), human->GetAmmo()});
    }
  }
}

void CTransport::ApplySavedUnit(const SavedUnitRecord& record) {
  CUnit::ApplySavedUnit(record);
  // The saved groups take the place of whatever rode along before.
  ClearCarrierLinks();
  cargo.RemoveAll();
  // Must be zero before the loop: the panel refresh below fires on the step from 0 to 1.
  passengerCount = 0;
  for (const SavedCargoItem& item : record.cargo) {
    auto* group = new CCargoGroup;
    group->squadRecord = item.recordId;
    group->ownerSlot = item.value;
    cargo.Add(group);
    for (const SavedCrewEntry& member : item.members) {
      // Entries past kCargoGroupSize are dropped. A creation that gives no human takes no place,
      // so a later entry can still fill it.
      if (member.recordId == -1 || group->humans.GetSize() >= kCargoGroupSize) continue;
      CRefPtr<CGeneric> made;
      made.Attach(CreateObjectFromRecord(member.recordId, nullptr, 1));
      CObjectHuman* human = AsHuman(made.Get());
      if (!human) continue;
      savedUnitParts->SetHumanValues(*human, member.experience, member.hitPoints,
                                     member.experienceLevel);
      savedUnitParts->SetAmmo(*human, member.ammo);
      human->SetCarrier(this);
      group->humans.Add(CObjectRef<>(human));
      if (++passengerCount == 1) flags |= kUnitRefreshPanel;
    }
  }
}
