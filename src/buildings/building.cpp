// The building's data model: its kinds, creation from a record, the stream form, registration
// with its player, removal, destruction, capture and visibility.
#include "buildings/building.h"

#include "buildings/building_player_links.h"
#include "effects/attached_effect.h"
#include "effects/sinking_timing.h"
#include "core/archive_stream.h"
#include "core/trace_log.h"
#include "core/transfer.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/worlds.h"
#include "objects/object_creation.h"
#include "objects/object_services.h"
#include "players/player.h"

namespace {

// The reason codes ChangePlayer passes on: leave to UnregisterFromPlayer for the old player, join
// to RegisterWithPlayer for the new one.
struct CChangeReasons {
  i32 leave = 0;
  i32 join = 0;
};

CChangeReasons ReasonsOfMode(i32 mode) {
  if (mode == 0) return {2, 3};
  if (mode == 1) return {3, 4};
  return {5, 6};
}

// Buildings of the two frame kinds are kept out of the player's building list, so
// RegisterWithPlayer gives them no building number.
bool IsListedKind(u32 kind) { return kind != kBuildingFrame && kind != kBuildingInFrame; }

// The building's part of its stream form, after the owned object's; a loaded kind goes
// through its setter.
void TransferBuilding(CTransfer& t, CBuilding& b) {
  // One function serves both directions, so the order and width of the calls below are the saved
  // format; moving one breaks existing saves. The kind passes through a local because kindStep is
  // not stored and has to be derived again by SetKind after reading.
  u32 kind = b.kind;
  t.U32(b.typeNumber).U32(kind);
  if (t.IsReading()) b.SetKind(kind);
  t.Nested(b.topPoint).U32(b.enabled).U32(b.active).U8(b.removalMode).U16(b.countdown);
  for (CRefPtr<CAttachedEffect>& effect : b.attachedEffects) t.Ref(effect, kClassAttachedEffect);
  t.U32(b.hasAttachedEffects).U16(b.effectsVisibleMask).U8(b.visibilityTimer);
  t.U32(b.state).U32(b.terrainChanged).U32(b.clearExit[0]).U32(b.clearExit[1]);
  t.U32(b.timer).U8(b.playerLinks).Ref(b.outgoingUnit, kClassGeneric).Nested(b.orderPoint);
  t.U32(b.paymentTimer).U32(b.waitingForMoney).U32(b.instalment).U32(b.paid).U32(b.totalCost);
  t.Ref(b.contained, kClassGeneric).Nested(b.targetCell);
  t.U32(b.targetDirection).U32(b.levellingPending).Nested(b.levelRect);
  t.U32(b.buildTicks).U32(b.groundLevel).U32(b.levelStep).U32(b.depotValue);
  t.Nested(b.primaryRequests).Nested(b.secondaryRequests);
  t.U8(b.gateMode).U32(b.limitCharge).U8(b.animationFlags);
  t.U32(b.storedMoney).U32(b.moneyProduced).Nested(b.strikeTarget).U32(b.ownerChangeMark);
}

}  // namespace

CBuilding::CBuilding() {
  primaryRequests.SetGrowBy(0);
  secondaryRequests.SetGrowBy(0);
}

CBuilding::~CBuilding() {
  primaryRequests.RemoveAll();
  secondaryRequests.RemoveAll();
  outgoingUnit.Reset(nullptr);
  contained.Reset(nullptr);
  for (CRefPtr<CAttachedEffect>& effect : attachedEffects) effect.Reset(nullptr);
}

// A kind without a case gets WorkNone, so the result is a member function for every value,
// including one read from a stream.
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

// kind and kindStep must change together; assigning kind alone would leave the building running
// the step of its former kind.
void CBuilding::SetKind(u32 newKind) {
  kind = newKind;
  kindStep = KindStepOf(kind);
}

// Relies on kind being set already. A gate starts in state 17, the one state in which RegisterSlot
// and Remove do not touch its cells through SetGateCellsClosed.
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

bool CBuilding::InitFromRecord(i32 id) {
  if (!COwnedObject::InitFromRecord(id)) return false;
  // The order matters: the general state is cleared first, then the kind is set, and
  // ResetKindState, which switches on that kind, may replace the 0 with a strike building's or a
  // gate's own starting state.
  state = 0;
  SetKind(GetRecordKind());
  ResetKindState();
  return true;
}

void CBuilding::CreateParts(i32 flag) {
  COwnedObject::CreateParts(flag);
  if (HasWeaponKind9()) SetAttackMode(1);
}

// The stream form.

bool CBuilding::Save(CStream& stream) {
  if (!COwnedObject::Save(stream)) return false;
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return true;
  }
  WriteForm(stream, *this, TransferBuilding);
  return true;
}

bool CBuilding::Load(CStream& stream) {
  if (!COwnedObject::Load(stream)) return false;
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return true;
  }
  ReadForm(stream, *this, TransferBuilding);
  // A frame building over buildTicks shows its growth from the ticks gone by: more left than
  // the whole build would draw a frame below the first.
  if (stream.IsGood() && buildTicks > 0 && timer > buildTicks) {
    WriteTraceLog("A building frame's remaining build time %d exceeds its build time %d\n", timer,
                  buildTicks);
    stream.SetState(kStreamFailed);
  }
  // A working building holds its control flag, which is no part of the stream form.
  controlFlag = active ? 1 : 0;
  return true;
}

// Registration with the player.

void CBuilding::RegisterWithPlayer(i32 reason) {
  // kLinkListed makes a repeated call harmless: a building already listed is not added twice. A
  // typeNumber of -1 means that no number is held; one that is already set is kept.
  if (!IsListedKind(kind) || (playerLinks & kLinkListed) || !player) return;
  if (typeNumber == -1)
    if (CPlayer* owner = AsPlayer(player)) typeNumber = owner->AllocateBuildingNumber(this);
  player->AddBuilding(this, reason);
  playerLinks |= kLinkListed;
}

// Both lists are emptied after the hand-over, so a second call, as Remove makes for a supply
// depot, does not pass the same requests on again.
void CBuilding::HandRequestsToPlayer() {
  RequestSupplyForBuilding(player, *this, primaryRequests);
  RequestSupplyForBuilding(player, *this, secondaryRequests);
  primaryRequests.RemoveAll();
  secondaryRequests.RemoveAll();
}

// Undoes two separate links, the listing and the working count, each guarded by its own bit of
// playerLinks. When NotifyDestroyed has unregistered the building, the call from Remove therefore
// finds the bits cleared and does not report the loss again. It must run while player is still the
// old one.
void CBuilding::UnregisterFromPlayer(i32 reason, CObjectOwner* argument) {
  if ((playerLinks & kLinkListed) && IsListedKind(kind)) {
    if (typeNumber != -1)
      if (CPlayer* owner = AsPlayer(player)) owner->ReleaseBuildingNumber(this, typeNumber);
    // Reset only after the number has been given back, so that the next RegisterWithPlayer asks
    // the new player for one of its own.
    typeNumber = -1;
    if (player) player->RemoveBuilding(this, reason, argument ? argument->GetIffNumber() : 0);
    playerLinks &= u8(~kLinkListed);
  }
  if ((playerLinks & kLinkWorking) && active && GetRecordKind() != kBuildingFrame) {
    LowerWorkingBuilding(player, *this);
    playerLinks &= u8(~kLinkWorking);
    HandRequestsToPlayer();
  }
}

void CBuilding::RegisterSlot() {
  COwnedObject::RegisterSlot();
  if ((flags & kFlagInBlockGrid) && kind != kBuildingInFrame)
    MarkCells(kMarkBuilding, -1, -1, -1, -1);
  if (kind == kBuildingGate && state != 17) SetGateCellsClosed(1, 0);
}

void CBuilding::RefreshLinks() {
  UpdateConnections(1);
  if (kind == kBuildingGate) UpdateGateNow();
}

// Removal, destruction and capture.

void CBuilding::Remove(i32 reason, CObjectOwner* killer) {
  for (CRefPtr<CAttachedEffect>& effect : attachedEffects) {
    if (effect) effect->Finish();
    effect.Reset(nullptr);
  }
  UnregisterFromPlayer(1, nullptr);
  if (kind == kBuildingSupplyDepot) HandRequestsToPlayer();
  if (kind == kBuildingFrame) {
    if (CPlayer* owner = AsPlayer(player)) owner->RemoveKindSevenBuilding(this);
    // An unfinished frame with a building inside refreshes the cell maps around it: a footprint
    // rectangle from (10, 10) to (12, 12) is widened to (8, 8) and (15, 15).
    if (timer > 0 && contained && currentWorld) {
      const CCellRect rect = GetFootprintRect();
      currentWorld->UpdateCellMapsInRect({rect.x0 - 2, rect.y0 - 2, rect.x1 + 3, rect.y1 + 3},
                                         GetLevel(), 0);
    }
  }
  // A building being packed keeps its limit charge.
  if (!(removalMode & kRemovalPacking)) ReleaseLimitCharge();
  if (kind == kBuildingGate && state != 17) SetGateCellsClosed(0, 0);
  // The base removal may drop the last other reference, and the steps after it still use this
  // object.
  CRefPtr<CBuilding> hold(this);
  // Read before the base removal so that it tells whether the building stood on the map until now.
  const bool wasPlaced = IsInBlockGrid();
  COwnedObject::Remove(reason, killer);
  if (wasPlaced) MarkCells(0, -1, -1, -1, -1);
  UpdateConnections(0);
}

void CBuilding::ReleaseLinks(i32 reason) {
  COwnedObject::ReleaseLinks(reason);
  outgoingUnit.Reset(nullptr);
  contained.Reset(nullptr);
  for (CRefPtr<CAttachedEffect>& effect : attachedEffects) effect.Reset(nullptr);
  secondaryRequests.RemoveAll();
}

namespace {

// An object whose owner is not a CPlayer counts as living in no world, so its links are kept.
bool LivesInWorld(CGeneric* object, CLevel* world) {
  if (!object) return false;
  CObjectOwner* owner = object->GetPlayer();
  CPlayer* player = AsPlayer(owner);
  return player && player->world == world;
}

void DropRequestsOfWorld(CSupplyRequestList& list, CLevel* world) {
  // Walks from the end because RemoveAt moves the later entries down: after removing entry 1 of 3,
  // the former entry 2 takes its place and has already been checked.
  for (i32 i = list.GetSize() - 1; i >= 0; --i)
    if (LivesInWorld(list[i].GetRequester(), world)) list.RemoveAt(i);
}

}  // namespace

void CBuilding::ReleaseLinksToWorld(CLevel* world) {
  COwnedObject::ReleaseLinksToWorld(world);
  // The state goes back to 0 only together with the outgoing unit; the request lists are filtered
  // in either case.
  if (LivesInWorld(outgoingUnit.Get(), world)) {
    state = 0;
    outgoingUnit.Reset(nullptr);
  }
  DropRequestsOfWorld(primaryRequests, world);
  DropRequestsOfWorld(secondaryRequests, world);
}

// Takes an outgoing unit that stands on the map, and for a frame the contained object on the map,
// down with the building. Unregistering comes before the base call and passes the killer, whose
// number goes into the player's building removal.
void CBuilding::NotifyDestroyed(i32 report, CObjectOwner* killer) {
  if (outgoingUnit && IsOfClass(outgoingUnit->GetClassId(), kClassMapObject) &&
      (outgoingUnit->flags & kFlagInBlockGrid)) {
    // The local reference keeps the unit alive through both calls, even if its removal clears
    // outgoingUnit.
    CRefPtr<CGeneric> unit(outgoingUnit.Get());
    unit->NotifyDestroyed(report, nullptr);
    unit->Remove(0, killer);
  }
  UnregisterFromPlayer(1, killer);
  if (kind == kBuildingSupplyDepot) HandRequestsToPlayer();
  if (kind == kBuildingFrame && contained && (contained->flags & kFlagInBlockGrid)) {
    CRefPtr<CGeneric> held(contained.Get());
    held->NotifyDestroyed(report, nullptr);
    held->Remove(0, killer);
  }
  // The loss is counted for the player numbered originPlayer, which need not be the current owner,
  // looked up in the current owner's world; a negative number counts nothing.
  if (originPlayer >= 0)
    if (CObjectOwner* placer = objectOwners->WorldPlayer(originPlayer, player ? player->GetWorldIndex() : -1))
      AddStatistic(placer, kStatisticBuildingsLost, 0, 1);
  COwnedObject::NotifyDestroyed(report, killer);
}

// With a sinking time for its destruction effect the building is not destroyed at once but marked
// as collapsing, and the base Destroy is not called here. Further calls during the collapse return
// without restarting it. Without such a time the base class destroys it directly.
void CBuilding::Destroy(i32 reason, CObjectOwner* killer) {
  i32 delay = 0;
  i32 sinkTicks = 0;
  if (SinkingTiming(i32(RecordValue(*this, kValueDestructionEffect)), delay, sinkTicks)) {
    if (IsCollapsing()) return;
    flags &= ~kFlagActive;
    RemoveWeaponEffects();
    SpawnDestructionEffects();
    removalMode |= kRemovalCollapsing;
    removalMode &= u8(~kRemovalSelling);
    flags |= kFlagCommandsChanged;
    // The countdown covers the delay and the sinking together, the timer only the sinking: a delay
    // of 10 and 50 sinking ticks give 60 and 50.
    countdown = u16(delay + (sinkTicks & 0xFFFF));
    timer = sinkTicks;
    // levelStep is reused to hold the low 16 bits of the reason during the collapse; the killer is
    // not kept.
    levelStep = reason & 0xFFFF;
    return;
  }
  COwnedObject::Destroy(reason, killer);
}

// Everything tied to the old owner, namely listing, working count, requests and limit charge, is
// given up before the base class changes player, and then taken up again with the new one.
// Swapping these steps would charge or credit the wrong player.
void CBuilding::ChangePlayer(CObjectOwner* newPlayer, i32 mode) {
  if (!newPlayer) return;
  const CChangeReasons reasons = ReasonsOfMode(mode);
  UnregisterFromPlayer(reasons.leave, nullptr);
  if (kind == kBuildingSupplyDepot) HandRequestsToPlayer();
  if (kind == kBuildingFrame)
    if (CPlayer* owner = AsPlayer(player)) owner->RemoveKindSevenBuilding(this);
  ReleaseLimitCharge();
  COwnedObject::ChangePlayer(newPlayer, mode);
  ownerChangeMark = 0;
  if (GetRecordKind() == kBuildingFrame && contained) {
    // A contained object on the map goes through its own full change of player; one that is not
    // there only has its owner replaced.
    if (contained->flags & kFlagInBlockGrid) {
      if (COwnedObject* held = AsOwnedObject(contained.Get())) held->ChangePlayer(newPlayer, mode);
    } else {
      contained->SetPlayer(newPlayer);
    }
  }
  TakeLimitCharge();
  RegisterWithPlayer(reasons.join);
  // UnregisterFromPlayer cleared kLinkWorking for a working building, so it is counted here for
  // the new owner; the bit prevents counting it twice.
  if (active && GetRecordKind() != kBuildingFrame && !(playerLinks & kLinkWorking)) {
    AddWorkingBuilding(player, *this);
    playerLinks |= kLinkWorking;
  }
  clearExit[0] = clearExit[1] = 0;
}

// Visibility.

void CBuilding::ShowAttachedEffects(u16 mask) {
  // The last mask passed on is remembered, so the effects are visited only when it changes.
  if (!hasAttachedEffects || mask == effectsVisibleMask) return;
  effectsVisibleMask = mask;
  for (CRefPtr<CAttachedEffect>& effect : attachedEffects)
    if (effect) effect->SetVisibleMask(mask);
}

void CBuilding::UpdateVisibility(i32 force) {
  // Status effects last a period whether or not the masks are rebuilt in it.
  ShiftStatusFlags();
  if (visibilityTimer != 0 && force == 0) {
    --visibilityTimer;
    return;
  }
  // After a rebuild the timer starts at kVisibilityInterval; that many calls only count down and
  // the next one rebuilds again, unless force asks for it sooner. The effects get the union of
  // both masks: 0b01 before and 0b10 now give 0b11.
  StartVisibilityPeriod();
  visibilityTimer = kVisibilityInterval;
  ShowAttachedEffects(u16(previousVisibleMask | visibleMask));
}

// The base call comes first so that the masks read below include what it has marked, and the
// effects need not wait for the next period.
void CBuilding::MarkSeenBy(u16 mask) {
  COwnedObject::MarkSeenBy(mask);
  ShowAttachedEffects(u16(previousVisibleMask | visibleMask));
}

void CBuilding::AddVisibleTo(u16 mask) {
  COwnedObject::AddVisibleTo(mask);
  ShowAttachedEffects(u16(previousVisibleMask | visibleMask));
}

// Without a mesh the ground part counts as 0 and only the height of topPoint remains.
i32 CBuilding::GetStandingHeight() {
  CObjectMesh* mesh = GetMesh(0);
  return (mesh ? mesh->GetCellHeight(0) : 0) + topPoint.Height();
}

void CBuilding::RequestSupplyIfNeeded() {
  if (UsesSupply() && player) player->RequestSupply(this, 1);
}

CBuilding* AsBuilding(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassBuilding) ? dynamic_cast<CBuilding*>(object)
                                                                    : nullptr;
}

// A record that makes something other than a building yields null, and the object made is released
// here because the caller never sees it.
CBuilding* CreateBuildingFromRecord(i32 recordId, CObjectOwner* player) {
  CGeneric* made = CreateObjectFromRecord(recordId, player, 1);
  CBuilding* building = AsBuilding(made);
  if (!building && made) made->Release();
  return building;
}

// Both the id -1 and an id without a record give 0, so a RecordPrice of 0 can mean a free object
// or no record at all.
u32 RecordWord(i32 recordId, i32 word) {
  const CRecordEntry* entry = recordId == -1 ? nullptr : GetRecordEntry(recordId);
  return entry ? entry->GetValue(word) : 0;
}

i32 RecordPrice(i32 recordId) { return i32(RecordWord(recordId, kValuePrice)); }
