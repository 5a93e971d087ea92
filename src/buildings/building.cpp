// The building's data model: its kinds, creation from a record, the stream form, registration
// with its player, removal, destruction, capture and visibility.
#include "buildings/building.h"

#include "buildings/effects/attached_effect.h"

CBuilding::CBuilding() = default;

CBuilding::~CBuilding() = default;

CBuilding::KindStep KindStepOf(u32 kind) {
  switch (kind) {
    case kBuildingSupplyDepot:
      return &CBuilding::WorkSupplyDepot;
    case kBuildingMoneySource:
      return &CBuilding::WorkMoneySource;
    case kBuildingStrike:
      return &CBuilding::WorkStrikeBuilding;
    case kBuildingGate:
      return &CBuilding::WorkGate;
    case kBuildingFrame:
      return &CBuilding::WorkFrame;
    case kBuildingSpyCentre:
    case kBuildingMoneyStore:
    case kBuildingInFrame:
      return &CBuilding::WorkIdle;
    default:
      return &CBuilding::WorkNone;
  }
}

void CBuilding::SetKind(u32 newKind) {
  kind = newKind;
  kindStep = KindStepOf(kind);
}

void CBuilding::ResetKindState() {
  switch (kind) {
    case kBuildingSupplyDepot:
      timer = 40;
      break;
    case kBuildingMoneySource:
      storedMoney = moneyProduced = timer = 0;
      break;
    case kBuildingMoneyStore:
      storedMoney = 0;
      break;
    case kBuildingStrike:
      state = 14;
      timer = 0;
      break;
    case kBuildingGate:
      state = 17;
      gateMode = 0;
      timer = 0;
      break;
    default:
      break;
  }
}
bool CBuilding::Load(CStream& stream) { return COwnedObject::Load(stream); }
bool CBuilding::Save(CStream& stream) { return COwnedObject::Save(stream); }
bool CBuilding::InitFromRecord(i32 id) {
  if (!COwnedObject::InitFromRecord(id)) return false;
  crewFlags |= kCrewFreeFire;
  state = 0;
  SetKind(GetRecordKind());
  ResetKindState();
  return true;
}
void CBuilding::CreateParts(i32 flag) { COwnedObject::CreateParts(flag); }
void CBuilding::ReleaseLinks(i32 reason) { COwnedObject::ReleaseLinks(reason); }
void CBuilding::ReleaseLinksToWorld(CLevel* world) { COwnedObject::ReleaseLinksToWorld(world); }
void CBuilding::Remove(i32 reason, CObjectOwner* killer) { COwnedObject::Remove(reason, killer); }
void CBuilding::NotifyDestroyed(i32 report, CObjectOwner* killer) {
  COwnedObject::NotifyDestroyed(report, killer);
}
void CBuilding::Destroy(i32 reason, CObjectOwner* killer) { COwnedObject::Destroy(reason, killer); }
void CBuilding::RegisterSlot() { COwnedObject::RegisterSlot(); }
void CBuilding::UpdateVisibility(i32 force) { COwnedObject::UpdateVisibility(force); }
void CBuilding::MarkSeenBy(u16 mask) { COwnedObject::MarkSeenBy(mask); }
void CBuilding::AddVisibleTo(u16 mask) { COwnedObject::AddVisibleTo(mask); }
void CBuilding::ChangePlayer(CObjectOwner* newPlayer, i32 mode) {
  COwnedObject::ChangePlayer(newPlayer, mode);
}
void CBuilding::RequestSupplyIfNeeded() {}
void CBuilding::RefreshLinks() {}
i32 CBuilding::GetStandingHeight() { return 0; }
void CBuilding::ShowAttachedEffects(u16 mask) { (void)mask; }
void CBuilding::RegisterWithPlayer(i32 reason) { (void)reason; }
void CBuilding::UnregisterFromPlayer(i32 reason, CObjectOwner* argument) {
  (void)reason, (void)argument;
}
void CBuilding::HandRequestsToPlayer() {}

CBuilding* AsBuilding(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassBuilding) ? dynamic_cast<CBuilding*>(object)
                                                                    : nullptr;
}
