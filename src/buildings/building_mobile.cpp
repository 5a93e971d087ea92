// The mobile form of a building: packing into its unit (through a frame or at once),
// unpacking from it, and the end of a sale.
#include <algorithm>

#include "buildings/building.h"
#include "buildings/building_mobile_form.h"
#include "buildings/building_player_links.h"
#include "buildings/building_terrain.h"
#include "objects/object_creation.h"
#include "platform/diagnostics.h"

// Turns a building into its mobile unit and back, and ends a sale. Packing runs through a removal
// frame that holds the building in contained, or goes straight to CreateMobileUnit when the record
// names no frame; mobileForms then hands the building over to the unit. Unpacking stands the
// building or its frame at a cell, moves the crew over and places it. The packing bit in
// removalMode is withdrawn when no frame or unit can be made, so the building carries on as
// before.
CServiceSlot<IMobileForms> mobileForms("mobile forms");

namespace {

constexpr i32 kCrushingDamage = 0x7FFF;

}  // namespace

void MoveCrewBySeat(COwnedObject& from, COwnedObject& to) {
  to.ClearCrewSeat(-1);
  for (i32 seat = 0; seat < kCrewSeats; ++seat) {
    CObjectHuman* human = from.GetCrewHuman(seat);
    if (!human) continue;
    // Holds a reference while the human sits in neither object.
    CRefPtr<CObjectHuman> hold(human);
    from.UnseatCrewMember(hold.Get(), -1);
    to.SeatCrewMember(hold.Get(), seat);
    to.SeatHuman(human, seat, 0);
  }
  from.UpdateCrewFlags();
  to.UpdateCrewFlags();
}

// enabled is cleared only while SetActive runs and then put back, so the on/off choice made by
// order outlives the stop.
void CBuilding::StopWork() {
  if (kind == kBuildingInFrame) return;
  const u32 wasEnabled = enabled;
  enabled = 0;
  SetActive(0);
  enabled = wasEnabled;
}

void CBuilding::PassLooksTo(CMapObject& successor) {
  successor.SetVisibleMask(GetVisibleMask());
  // Hit points pass on in proportion to the two maxima; with a maximum of 0 there is no
  // proportion, and the successor keeps its own.
  if (GetMaxHitPoints() != 0)
    successor.SetHitPoints(ScaleHitPoints(successor.GetMaxHitPoints(), GetHitPoints(), GetMaxHitPoints()));
  successor.lightsLevel = lightsLevel;
}

// Makes the frame before touching the building, so a false answer leaves the building unchanged
// and the caller can go another way.
bool CBuilding::StartRemovalFrame(i32 frameRecord, i32 job, u8 removalBit) {
  CBuilding* frame = CreateBuildingFromRecord(frameRecord, player);
  if (!frame) {
    platform::ReportProblem("frame record %d cannot be made; the building stays", frameRecord);
    return false;
  }
  StopWork();
  PassLooksTo(*frame);
  frame->contained.Reset(this);
  frame->buildTicks = job;
  frame->levellingPending = 0;
  frame->state = kFrameOpening;
  // A removal starts track 2 at its last frame, 9 of a track of 10, where StartUnpackFromUnit
  // starts it at 0.
  frame->TrackFrame(2) = u16(frame->TrackFrameCount(2) - 1);
  frame->TrackFrame(1) = 0;
  frame->SetFlagByteStamped(kFrameRootOpening);
  frame->removalMode |= removalBit;
  // Contents, job and levellingPending must be set by now, because PlaceFrame reads them. The
  // building's exact height is written afterwards, as PlaceFrame may choose another groundLevel.
  frame->PlaceAtCell(position.CellX(), position.CellY(), GetLevel(), angles.values[0], 1);
  frame->groundLevel = position.z;
  flags |= kFlagCommandsChanged;
  frame->Release();
  return true;
}

i32 CBuilding::GetMobileFormRecord() {
  const CGeneric* proper = IsDeployedForm() && contained ? contained.Get() : this;
  return i32(RecordValue(*proper, kValueMobileForm));
}

void CBuilding::PackToMobile() {
  if (i32(RecordValue(*this, kValueMobileForm)) == -1) {
    NotifyDestroyed(0, nullptr);
    Remove(0, nullptr);
    return;
  }
  StopWeapons();
  RemoveWeaponEffects();
  removalMode |= kRemovalPacking;
  RemoveWeaponEffects();
  const i32 frameRecord = i32(RecordValue(*this, kValuePackFrame));
  if (frameRecord == -1) {
    CreateMobileUnit();
  } else if (!StartRemovalFrame(frameRecord, kFrameJobPack, kRemovalPacking)) {
    // If the bit stayed, MarkCells would later refuse to unmark the building's cells, since the
    // record does name a pack frame.
    removalMode &= u8(~kRemovalPacking);
  }
}

void CBuilding::CreateMobileUnit() {
  const bool isFrame = kind == kBuildingFrame;
  CGeneric* proper = isFrame && contained ? contained.Get() : this;
  const i32 record = i32(RecordValue(*proper, kValueMobileForm));
  if (record == -1) return;
  CGeneric* unit = CreateObjectFromRecord(record, player, 1);
  CMapObject* placed = AsOwnedObject(unit);
  if (!placed) {
    if (unit) unit->Release();
    platform::ReportProblem("mobile unit record %d cannot be made; the building stays", record);
    if (isFrame) state = kFrameAwaitingCarrier;
    else removalMode &= u8(~kRemovalPacking);
    return;
  }
  // These references keep the building and its contents alive through Remove; position and
  // selection are likewise read before it.
  CRefPtr<CBuilding> self(this);
  CRefPtr<CGeneric> held(contained.Get());
  const i32 x = position.CellX(), y = position.CellY(), layer = GetLevel();
  const bool selected = IsSelected();
  if (!isFrame) NotifyDestroyed(0, nullptr);
  Remove(0, nullptr);
  // The unit keeps the frame with the building inside, for unpacking later.
  contained.Reset(held.Get());
  PassLooksTo(*placed);
  mobileForms->TakeBuilding(*unit, x, y, layer, angles.values[0], *this);
  if (selected) static_cast<COwnedObject*>(placed)->SetSelected(true, false);
  unit->Release();
}

void CBuilding::StandAtCell(i32 x, i32 y, i32 layer, u8 direction) {
  flags |= kFlagActive;
  angles.values[0] = direction;
  // Puts the building at the cell's centre: cell 5 becomes 5 * 256 + 128 = 1408.
  position = {u16(x << 8 | 128), u16(y << 8 | 128), u16(GroundOf(x, y, layer))};
  removalMode = 0;
  RemoveWeaponEffects();
}

void CBuilding::UnpackFromUnit(i32 x, i32 y, i32 layer, u8 direction, COwnedObject& unit) {
  StandAtCell(x, y, layer, direction);
  // The crew moves in before placement: UpdateCrewFlags switches only a building in the block
  // grid, and Activate does the switching once it is placed.
  MoveCrewBySeat(unit, *this);
  PlaceAtCell(x, y, layer, direction, 1);
  ClearEdgesUnderFootprint(x, y, layer, direction);
}

void CBuilding::StartUnpackFromUnit(i32 x, i32 y, i32 layer, u8 direction, COwnedObject& unit) {
  flags |= kFlagActive;
  CBuilding* held = AsBuilding(contained.Get());
  if (held) held->StandAtCell(x, y, layer, direction);
  removalMode = 0;
  buildTicks = kFrameJobUnpack;
  // PlaceFrame divides the height difference by this timer. A track of 10 frames gives 9, and one
  // of 0 or 1 frames still gives 1.
  timer = std::max(TrackFrameCount(2) - 1, 1);
  targetCell = {u16(x), u16(y), u16(layer)};
  targetDirection = direction;
  levellingPending = 1;
  // A groundLevel of 0 makes PlaceFrame work out a new level for this cell.
  groundLevel = paymentTimer = instalment = paid = totalCost = 0;
  state = kFrameOpening;
  TrackFrame(2) = TrackFrame(1) = 0;
  SetFlagByteStamped(kFrameRootOpening);
  if (held) MoveCrewBySeat(unit, *held);
  PlaceAtCell(x, y, layer, direction, 1);
  ClearEdgesUnderFootprint(x, y, layer, direction);
}

void CBuilding::SetUnpackTarget(CGeneric* building) {
  SetContained(building);
  groundLevel = 0;
}

void CBuilding::RemoveForLoading() {
  CRefPtr<CBuilding> self(this);
  if (GetRecordKind() == kBuildingFrame && contained) totalCost = RecordPrice(contained->recordId);
  // Dust needs the old cell, so it comes before the removal and before position is zeroed.
  SpawnEdgeDust(position.CellX(), position.CellY(), GetLevel(), angles.values[0]);
  NotifyDestroyed(0, nullptr);
  Remove(0, nullptr);
  position = {0, 0, 0};
}

void CBuilding::FinishSale() {
  removalMode = u8((removalMode & ~kRemovalSelling) | kRemovalDismantled);
  RemoveWeaponEffects();
  // A unit still on its way out is hit with 32767 damage.
  if (auto* leaving = AsOwnedObject(outgoingUnit.Get()))
    leaving->TakeDamage(position, angles, -1, kCrushingDamage, 0, 0, 0, 0);
  const bool working = (playerLinks & kLinkWorking) != 0;
  enabled = 0;
  if (kind != kBuildingInFrame) SetActive(0);
  if (working && (kind == kBuildingMoneySource || kind == kBuildingMoneyStore) && storedMoney > 0) {
    StoreMoney(player, storedMoney);
    storedMoney = 0;
  }
  const i32 frameRecord = i32(RecordValue(*this, kValueDismantleFrame));
  // Once a frame has taken over, it carries the dismantling on; without one the building is
  // delivered at once.
  if (frameRecord != -1 && StartRemovalFrame(frameRecord, kFrameJobDismantle, kRemovalDismantled))
    return;
  timer = 0;
  DeliverObject(player, *this);
}
