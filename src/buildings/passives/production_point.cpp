// Production points: capture by reaching them, owner changes and the owner's race's looks.
#include "buildings/passives/production_point.h"

#include "core/transfer.h"
#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "gamedata/worlds.h"
#include "objects/level_objects.h"
#include "objects/mini_map_marks.h"
#include "objects/object_owner.h"
#include "objects/owned_object.h"

namespace {

constexpr i32 kPlayerSlots = 16;
// Used for the mini-map alone; GetColour answers kPointColourWithoutOwner, 14, for the same state.
constexpr i32 kMiniMapColourWithoutOwner = 16;

// Slots outside 0..15 give null, so an ownerSlot of -1 can be passed without a check.
CObjectOwner* SlotPlayer(i32 slot, i32 world) {
  if (slot < 0 || slot >= kPlayerSlots) return nullptr;
  return objectOwners->WorldPlayer(slot, world);
}

// The owner's active point moved to another of its points: that one takes the active look.
void ShowAssemblyLook(CObjectOwner& owner) {
  i32 x = 0, y = 0, layer = 0;
  if (!owner.GetActiveProductionPoint(x, y, layer)) return;
  CObjectRef<> found;
  if (!FindProductionPointObject(x, y, layer, found, 0)) return;
  // UpdateLook compares slots itself, so a point that belongs to someone else keeps its look.
  static_cast<CProductionPoint*>(found.Get())->UpdateLook(&owner, 1);
}

bool IsAssemblyPointOf(const CObjectOwner& owner, i32 x, i32 y, i32 layer) {
  i32 ax = 0, ay = 0, alayer = 0;
  return owner.GetActiveProductionPoint(ax, ay, alayer) && ax == x && ay == y && alayer == layer;
}

// Save and Load share this one form, which keeps the written and the read fields in step.
void TransferPoint(CTransfer& t, CProductionPoint& point) { t.U32(point.ownerSlot); }

}  // namespace

i32 PointLookOfRace(i32 race, bool assembly) {
  const CRecordEntry* entry = GetRaceRecord(race);
  if (!entry) return -1;
  return i32(entry->GetValue(assembly ? kValueRaceAssemblyPoint : kValueRaceProductionPoint));
}

// The point passes to the player of the entering unit, with talk events. Units without a player,
// of the present owner or of kPointIgnoredPlayer change nothing.
i32 CProductionPoint::OnObjectEntered(CMapObject* object) {
  if ((GetPassiveFlags() & kPointNotCapturable) || !object ||
      !IsOfClass(object->GetClassId(), kClassOwnedObject))
    return 0;
  CObjectOwner* player = static_cast<COwnedObject*>(object)->player;
  if (!player) return 0;
  const i32 slot = player->GetIffNumber();
  if (slot == ownerSlot || slot == kPointIgnoredPlayer) return 0;
  ChangeOwner(player, 1);
  return 0;
}

void CProductionPoint::CaptureBy(CObjectOwner* player) {
  if (player && player->GetIffNumber() != ownerSlot) ChangeOwner(player, 0);
}

// The order counts: the old owner gives the point up, the new one receives it, then the slot
// changes and last the look, which is drawn from the new slot. The old owner is looked up in the
// new player's world.
void CProductionPoint::ChangeOwner(CObjectOwner* newPlayer, i32 talk) {
  if (!newPlayer) return;
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  const i32 layer = GetLevel();
  if (CObjectOwner* old = SlotPlayer(ownerSlot, newPlayer->GetWorldIndex())) {
    // Asked before the removal, after which the old owner's active point can no longer be this one
    // to compare with.
    const bool wasAssemblyPoint = IsAssemblyPointOf(*old, x, y, layer);
    old->RemoveProductionPoint(x, y, layer, talk);
    if (wasAssemblyPoint) ShowAssemblyLook(*old);
  }
  newPlayer->AddProductionPoint(x, y, layer, talk);
  ownerSlot = newPlayer->GetIffNumber();
  // The active point is read after the point was added, so a point that becomes the new owner's
  // active one gets the assembly look at once.
  TakeLook(*newPlayer, IsAssemblyPointOf(*newPlayer, x, y, layer));
}

void CProductionPoint::UpdateLook(CObjectOwner* player, i32 assembly) {
  if (player && player->GetIffNumber() == ownerSlot) TakeLook(*player, assembly != 0);
}

// The record changes only if the race has a look and it differs from the present one. The mini-map
// is redrawn either way, since the owner's colour may have changed with the look staying the same.
void CProductionPoint::TakeLook(const CObjectOwner& owner, bool assembly) {
  const i32 look = PointLookOfRace(owner.GetRace(), assembly);
  if (look != -1 && look != recordId) ChangeRecord(look);
  RefreshMiniMapCells(1);
}

// Sets the slot and replaces the visibility mask, without telling any player or changing the look.
// Slot 3 gives mask 8; slot 16 is out of range and gives -1 with mask 0.
void CProductionPoint::SetOwner(i32 slot) {
  ownerSlot = slot >= 0 && slot < kPlayerSlots ? slot : -1;
  visibleMask = ownerSlot == -1 ? 0 : u16(1u << ownerSlot);
}

// The base class marks the cells first, then the owner's colour is drawn over them; clearing needs
// no second pass.
void CProductionPoint::MarkCells(u32 kind, i32 x, i32 y, i32 level, i32 direction) {
  CPassive::MarkCells(kind, x, y, level, direction);
  if (kind != 0 && (GetPassiveFlags() & kPointDrawnAsOwned)) RefreshMiniMapCells(1);
}

// A point drawn as owned is reported as one object at its cell instead of as footprint cells. It
// is left out if the local viewer cannot see it, its block is hidden, its owner is outside the
// viewer's mask or the view does not show the cell.
void CProductionPoint::RefreshMiniMapCells(i32 on) {
  if (!(GetPassiveFlags() & kPointDrawnAsOwned) || GetMiniMapCode() == kMiniMapUndrawn)
    return CPassive::RefreshMiniMapCells(on);
  IMiniMapMarks& view = *miniMapMarks;
  const u16 local = view.LocalViewerBit();
  const u16 playerBit = ownerSlot == -1 ? 0 : u16(1u << ownerSlot);
  const i32 x = GetCellX(), y = GetCellY(), layer = GetLevel();
  if (!IsVisibleTo(local) || (view.BlockVisibility(layer, x >> 2, y >> 2) & local)) return;
  if (playerBit != 0 && !(playerBit & view.LocalViewerMask())) return;
  if (!view.ShowsCell(x, y)) return;
  const i32 colour = ownerSlot == -1 ? kMiniMapColourWithoutOwner : GetColour();
  view.UpdateObject(kMiniMapPointEvent, playerBit, colour, x, y, layer, on);
}

// If the slot has no player in the current world, the slot number itself serves as the colour.
i32 CProductionPoint::GetColour() {
  if (ownerSlot == -1) return kPointColourWithoutOwner;
  CObjectOwner* owner = SlotPlayer(ownerSlot, FindWorldIndex(currentWorld));
  return owner ? owner->GetColourIndex() : ownerSlot;
}

// The base class data comes first in the stream, and Load reads in the same order.
bool CProductionPoint::Save(CStream& stream) {
  if (!CTriggerPassive::Save(stream)) return false;
  WriteForm(stream, *this, TransferPoint);
  return true;
}

bool CProductionPoint::Load(CStream& stream) {
  if (!CTriggerPassive::Load(stream)) return false;
  ReadForm(stream, *this, TransferPoint);
  // A save may name any slot; outside 0..15 there is no owner.
  if (ownerSlot < -1 || ownerSlot >= kPlayerSlots) ownerSlot = -1;
  return true;
}
