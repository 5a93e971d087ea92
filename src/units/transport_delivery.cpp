// A carrier's held commands, aborting and removal with the outcome told once, and the refunds
// of a carrier recycled on request.
#include <algorithm>
#include <limits>

#include "buildings/building.h"
#include "gamedata/record_values.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"
#include "objects/object_parts.h"
#include "objects/player_record.h"
#include "units/transport.h"

namespace {

// Turns a held command into a carrier state, and ends that work early when another command, a lost
// driver or removal cuts in. ContinueCommand decides between starting, discarding and aborting;
// StartHeldCommand checks the command and sets the first state, and BehaveCarrier or UnloadStep
// carries on tick by tick. siteReserved says whether the drop site's cells are marked, and
// MarkDropSite reads their shape from the building on the hook, so the site must be released while
// that still hangs there. Refunds likewise read the hook and the cargo, so they run before Remove.
bool IsHeldCommand(u16 command) {
  return command == kCommandUnloadPassengers || command == kCommandDropBuilding ||
         command == kCommandPickUpBuilding;
}

// A plain range test: it holds only while the carrier states are numbered in one run from
// Unloading to Abandoned.
bool IsCarrierState(i32 state) {
  return state >= kTransportStateUnloading && state <= kTransportStateAbandoned;
}

// Caps instead of wrapping: 3000000000 becomes 2147483647, where a bare cast would turn negative.
i32 ClampedMoney(u64 amount) {
  return i32(std::min<u64>(amount, u64(std::numeric_limits<i32>::max())));
}

}  // namespace

void CTransport::MarkDropSite(i32 set) {
  CBuilding* building = GetReportedBuilding();
  if (!building) return;
  ForEachFootprintCell(building->GetFootprintCode(dropDirection), dropSite.x, dropSite.y, [&](i32 x, i32 y) {
    if (IsCellOnMap(x, y)) SetOccupancyKind(x, y, dropSite.z, set ? kOccupancyTrain : kOccupancyFree);
  });
}

// The box test is a quick way out before the footprint is consulted: offsets of 5 pass on to it, 6
// do not. A null building means the carrier's own.
bool CTransport::IsDropSiteCell(i32 x, i32 y, i32 level, CMapObject* building) {
  if (!siteReserved || level != dropSite.z || std::abs(x - dropSite.x) >= 6 || std::abs(y - dropSite.y) >= 6)
    return false;
  if (!building) building = GetReportedBuilding();
  return building && building->OccupiesCellAt(dropSite.x, dropSite.y, dropDirection, x, y);
}

void CTransport::RegisterSlot() {
  CUnit::RegisterSlot();
  if (siteReserved) MarkDropSite(1);
  // A loaded passenger has no voice yet: it speaks for its group's player, which need not be
  // the transport's.
  for (CCargoGroup* group : cargo) {
    CObjectOwner* owner = group ? SlotPlayer(group->ownerSlot) : nullptr;
    if (!owner) continue;
    for (CObjectRef<>& entry : group->humans)
      if (CObjectHuman* human = AsHuman(AsGenericOrNull(entry.Get()))) human->ReloadSoundPack(owner);
  }
}

// A second call does nothing, so cells that something else has taken in the meantime are not
// marked free again.
void CTransport::ReleaseDropSite() {
  if (!siteReserved) return;
  MarkDropSite(0);
  siteReserved = 0;
}

void CTransport::Finish() {
  SettleIdle();
}

void CTransport::StartHeldCommand() {
  CCommandBlock taken;
  CRefPtr<CGeneric> target;
  TakeCommand(&taken, &target);
  // The command is already taken at this point, so each early return below discards it instead of
  // trying again.
  if (taken.command == kCommandUnloadPassengers) {
    if (passengerCount <= 0) return;
    SetIdle(0);
    unloadSingle = taken.argument;
    SetState(kTransportStateUnloading);
    return;
  }
  const u8 approach = u8(RecordValue(*this, kTransportValueApproachAngle));
  if (taken.command == kCommandDropBuilding) {
    const u8 direction = u8(taken.argument);
    auto* building = dynamic_cast<CMapObject*>(GetCarriedBuilding());
    if (!building || !CanDropBuildingFrom(GetCellX(), GetCellY(), GetLevel(), taken.targetX, taken.targetY,
                                          taken.targetLevel, direction))
      return;
    dropSite = CMapPos{taken.targetX, taken.targetY, taken.targetLevel};
    dropDirection = direction;
    const u8 toUs = GetDirectionFromFootprint(*building, dropSite.x, dropSite.y, dropSite.z, direction,
                                              GetCellX(), GetCellY());
    // Directions run 256 to a turn, and the mask keeps the top three bits, so the carrier faces
    // one of eight headings. With toUs 100 and approach 10 the difference 90 becomes 64.
    TurnTo(u8((toUs - approach) & 0xE0));
    SetStateAndSettle(kStateDropTurning);
    return;
  }
  auto* building = target && IsOfClass(target->GetClassId(), kClassBuilding) ? dynamic_cast<CMapObject*>(target.Get())
                                                                               : nullptr;
  if (!building || !building->IsActive() || !(building->flags & kUnitOnMap) ||
      !IsCellNextToObject(*building, GetCellX(), GetCellY(), GetLevel()))
    return;
  deliveredObject.Reset(building);
  TurnTo(u8((building->GetDirectionToCell(GetCellX(), GetCellY()) - approach) & 0xE0));
  SetStateAndSettle(kStatePickUpTurning);
}

void CTransport::ContinueCommand() {
  const i32 state = GetState();
  const u16 command = GetCommandId();
  if (IsHeldCommand(command) && (state == kStateIdle || IsCarrierState(state))) {
    // Without a crew that can drive, a drop or pick-up is taken off and thrown away; unloading
    // needs no driver and goes on.
    if (state == kStateIdle && command != kCommandUnloadPassengers && !(crewFlags & kCrewCanDrive)) {
      CCommandBlock dropped;
      CRefPtr<CGeneric> target;
      TakeCommand(&dropped, &target);
      return;
    }
    StartHeldCommand();
    return;
  }
  if (IsCarrierState(state) && command != kCommandNone) {
    Abort();
    return;
  }
  CUnit::ContinueCommand();
}

void CTransport::Abort() {
  const i32 state = GetState();
  if (state == kTransportStateUnloading || IsDropState(state)) {
    ReportBuildingDelivery(0);
    if (state >= kStateSiteCheck) ReleaseDropSite();
    SetIdle(1);
    // The way out depends on how far the drop got: a turn is finished first, unloading and the
    // site check have no hook to bring up, and later steps play the animation to its end through
    // Raising.
    SetState(state == kStateDropTurning                                   ? kStateDropTurnEnding
             : state == kTransportStateUnloading || state == kStateSiteCheck ? kTransportStateAbandoned
                                                                           : kStateRaising);
  } else if (IsPickUpState(state)) {
    ReportObjectDelivery(1);
    SetIdle(1);
    SetState(state == kStatePickUpTurning ? kStatePickUpTurnEnding : kStateLiftRaising);
  }
}

void CTransport::StopCommand() {
  CUnit::StopCommand();
  Abort();
}

void CTransport::OnDriverLost() { Abort(); }

void CTransport::Remove(i32 reason, CObjectOwner* killer) {
  ReportBuildingDelivery(0);
  ReportObjectDelivery(1);
  ReleaseDropSite();
  ClearCarrierLinks();
  CUnit::Remove(reason, killer);
}

u64 CTransport::RefundCarriedObject() {
  // Once lifted, the fetched building hangs on the hook.
  CGeneric* object = GetCarriedBuilding() ? GetCarriedBuilding() : deliveredObject.Get();
  COwnedObject* owned = object ? AsOwnedObject(object) : nullptr;
  CObjectOwner* owner = owned ? owned->GetPlayer() : nullptr;
  if (!owner) return 0;
  CBuilding* packed = AsBuilding(object);
  // A packed building is worth what totalCost holds, not the frame's own record price.
  const u64 base = packed && packed->GetRecordKind() == kBuildingFrame ? u64(u32(packed->totalCost))
                                                                      : u64(RecordValue(*object, kValuePrice));
  u64 value = u64(u32(owner->GetRecyclePercent(object))) * base;
  const u64 maximum = object->GetMaxHitPoints();
  // Dividing by 100 comes last to keep precision: price 1000 at 50 percent with 60 of 120 hit
  // points gives 50000, then 25000, then 250.
  if (maximum != 0) value = value * object->GetHitPoints() / maximum;
  value /= 100;
  const u32 stored = u32(owner->AddMoney(ClampedMoney(value), 1));
  owner->statistics.counters[kStatisticMoneyRecycled] += stored;
  owner->statistics.counters[kStatisticMoneyEarned] += stored;
  return value;
}

// The purchase is undone at full price, whatever the hit points, so the spending counters go down
// instead of the recycling ones going up.
void CTransport::RefundCarriedBuilding() {
  CGeneric* building = GetReportedBuilding();
  if (!building || !player) return;
  const u32 stored = u32(player->AddMoney(ClampedMoney(RecordValue(*building, kValuePrice)), 0));
  player->statistics.counters[kStatisticBuildingsCost] -= stored;
  player->statistics.counters[kStatisticMoneySpent] -= stored;
}

void CTransport::RefundPassengers() {
  if (!player) return;
  ForEachPassenger([this](CGeneric& passenger) {
    const u32 stored = u32(player->AddMoney(ClampedMoney(RecordValue(passenger, kValuePrice)), 0));
    player->statistics.counters[kStatisticUnitsCost] -= stored;
    player->statistics.counters[kStatisticMoneySpent] -= stored;
  });
}

i32 CTransport::RemoveOnRequest() {
  if (!IsDeliveryCarrier()) return CUnit::RemoveOnRequest();
  // Remove may drop the last other reference, and the hold keeps this object alive until the
  // return.
  CObjectRef<CUnit> hold(this);
  if (isPurchaseCarrier) RefundPassengers();
  if (isBuildingCarrier) RefundCarriedBuilding();
  if (isObjectCarrier) RefundCarriedObject();
  Remove(0, nullptr);
  return 0;
}
