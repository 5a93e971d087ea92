// Artefacts: creation, the owner slot's sight, revealing and what taking one does.
#include "buildings/passives/artefact.h"

#include "buildings/building_player_links.h"
#include "core/transfer.h"
#include "gamedata/artefact_respawn.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "gamedata/worlds.h"
#include "objects/mini_map_marks.h"
#include "objects/object_creation.h"
#include "objects/object_owner.h"
#include "objects/object_services.h"
#include "objects/owned_object.h"
#include "objects/top_objects.h"

namespace {

constexpr i32 kTalkArtefactLocated = 7;
constexpr i32 kTalkArtefactRecovered = 8;
constexpr i32 kIncomeStatistics[] = {0, 1};

// Slots outside the mission's players, -1 included, give null before the owner table is asked.
CObjectOwner* SlotPlayer(i32 slot) {
  if (slot < 0 || slot >= kMissionPlayerCount) return nullptr;
  return objectOwners->WorldPlayer(slot, -1);
}

// What another artefact exactly on the cell already shows, so a new one hides nothing.
u16 VisibleMaskOfArtefactAt(i32 x, i32 y, i32 level) {
  // Stays 0 when no other artefact lies there. The first one found on the same cell and level ends
  // the walk.
  u16 mask = 0;
  WalkTopObjects(BlockIndex(x >> 2, y >> 2), [&](CMapObject& object) {
    if (!IsOfClass(object.GetClassId(), kClassArtefact) || object.GetCellX() != x ||
        object.GetCellY() != y || object.GetLevel() != level)
      return false;
    mask = object.GetVisibleMask();
    return true;
  });
  return mask;
}

// A respawned artefact keeps its value and owner slot.
class CArtefactRespawns final : public IDeferredObjects {
 public:
  // False means that the record is not an artefact's. True means that it was handled here, whether
  // or not the map took the artefact.
  bool Create(i32 recordId, i32 x, i32 y, i32 layer, u32 value, i32 player) override {
    const CRecordEntry* entry = GetRecordEntry(recordId);
    if (!entry || entry->GetValue(kValueClassId) != kClassArtefact) return false;
    CreateArtefact(recordId, x, y, layer, value, player);
    return true;
  }
};

CArtefactRespawns artefactRespawns;

void TransferArtefact(CTransfer& t, CArtefact& artefact) {
  t.U32(artefact.value).U32(artefact.ownerSlot).U16(artefact.previousVisibleMask);
  t.U8(artefact.refreshCountdown);
}

}  // namespace

// The installed object is static, so its address stays valid for as long as the service can be
// called.
void RegisterArtefactServices() { deferredObjects.Install(&artefactRespawns); }

// Creates, sets up and places an artefact in that order, so it already has its owner slot and
// visibility when it enters the map. Null comes back for a cell off the map, a level other than 0
// or 1, a record of another class or a refused placement.
CArtefact* CreateArtefact(i32 recordId, i32 x, i32 y, i32 level, u32 value, i32 ownerSlot) {
  if (!IsCellOnMap(x, y) || level < 0 || level > 1) return nullptr;
  CGeneric* created = CreateObjectFromRecord(recordId, nullptr, 1);
  if (!created) return nullptr;
  if (created->GetClassId() != kClassArtefact) {
    created->Release();
    return nullptr;
  }
  CArtefact* artefact = static_cast<CArtefact*>(created);
  CObjectOwner* owner = SlotPlayer(ownerSlot);
  artefact->value = value;
  // A slot without a player is stored as -1, so later code treats the artefact as unowned.
  artefact->ownerSlot = owner ? ownerSlot : -1;
  // Visible to everyone by default. A hidden artefact, or one created for a slot, starts with what
  // is already shown on the cell plus the owner's vision: 0x0002 and 0x0005 give 0x0007.
  u16 mask = 0xFFFF;
  if ((artefact->GetPassiveFlags() & kPassiveHidden) || ownerSlot != -1) {
    mask = VisibleMaskOfArtefactAt(x, y, level);
    if (owner) mask = u16(mask | owner->GetVisionMask());
  }
  artefact->SetVisibleMask(mask);
  artefact->PlaceAtCell(x, y, level, 0, 1);
  // Only the map may keep it: an artefact it refused goes with the creation reference.
  const bool placed = artefact->IsInBlockGrid();
  artefact->Release();
  return placed ? artefact : nullptr;
}

// An owned artefact also counts the mask from before the last refresh, so a player who drops out
// of the owner's vision keeps seeing it until the next one. Masks 0x4 and 0x2 give 0x6.
u16 CArtefact::GetVisibleMask() {
  return ownerSlot != -1 ? u16(visibleMask | previousVisibleMask) : visibleMask;
}

void CArtefact::RefreshOwnerVisibility(i32 force) {
  if (ownerSlot == -1) return;
  // Each call uses up one count until the next refresh; force skips the wait. If the slot has no
  // player, the countdown is not restarted, so the next call tries again.
  if (refreshCountdown != 0 && force == 0) {
    --refreshCountdown;
    return;
  }
  CObjectOwner* owner = SlotPlayer(ownerSlot);
  if (!owner) return;
  refreshCountdown = kArtefactRefreshUpdates;
  const u16 local = miniMapMarks->LocalViewerBit();
  // This has to run before the masks move on. The local viewer was only in the older mask, which
  // is about to be dropped, so the artefact now leaves his mini-map.
  if ((previousVisibleMask & local) && !(visibleMask & local)) RefreshMiniMapCells(0);
  previousVisibleMask = visibleMask;
  visibleMask = owner->GetVisionMask();
}

void CArtefact::ShowTo(u16 mask) {
  visibleMask = u16(visibleMask | mask);
  const u16 local = miniMapMarks->LocalViewerBit();
  // The mini-map is redrawn only if the local viewer did not already see an owned artefact through
  // the previous mask.
  if ((mask & local) && (ownerSlot == -1 || !(previousVisibleMask & local)))
    RefreshMiniMapCells(1);
  if (RecordValue(*this, kValueArtefactFlags) & kArtefactSilent) return;
  const i32 world = FindWorldIndex(currentWorld);
  for (i32 slot = 0; slot < kMissionPlayerCount; ++slot) {
    if (!(mask & (1u << slot))) continue;
    if (CObjectOwner* player = objectOwners->WorldPlayer(slot, world))
      player->PlayTalkEventAt(kTalkArtefactLocated, position, 0);
  }
}

// Returns whether the artefact was used up. Repairs and refills count only if they changed
// something, while money and uncovering count even for a taker without a player.
bool CArtefact::ApplyTo(COwnedObject& taker, u32 artefactFlags) {
  bool used = false;
  if (artefactFlags & kArtefactRestoresHitPoints) used = taker.RestoreHitPoints() != 0;
  // The |= form always calls the right side, so weapons are refilled even after hit points were
  // restored.
  if (artefactFlags & kArtefactRefillsSupplyWeapons) used |= taker.RefillSupplyWeapons();
  if (artefactFlags & kArtefactRefillsOtherWeapons) used |= taker.RefillOtherWeapons();
  CObjectOwner* player = taker.player;
  const u32 amount = RecordValue(*this, kValueArtefactAmount);
  if (artefactFlags & kArtefactGivesMoney) {
    if (player) {
      const i32 stored = player->AddMoney(i32(amount), 0);
      // Both statistics get the sum AddMoney returned, not the record's amount.
      for (i32 number : kIncomeStatistics) AddStatistic(player, number, 0, stored);
    }
    used = true;
  }
  if (artefactFlags & kArtefactUncovers) {
    if (player) player->RevealLevel(i32(amount));
    used = true;
  }
  return used;
}

bool CArtefact::AskMissionScript(COwnedObject& taker) {
  // The script is asked only when the taker's own cell and level are the artefact's. Otherwise the
  // artefact counts as unused and stays.
  if (taker.GetCellX() != GetCellX() || taker.GetCellY() != GetCellY() ||
      taker.GetLevel() != GetLevel())
    return false;
  CMissionScriptHost* host = currentWorld ? currentWorld->missionHost : nullptr;
  if (!host || !taker.player) return false;
  return host->OnArtefactTaken(this, taker.player->GetIffNumber()) != 0;
}

void CArtefact::ScheduleRespawn() {
  if (!currentWorld) return;
  const u32 ticks = RecordValue(*this, kValueArtefactRespawnTicks);
  // A positive divisor shortens the wait: 3000 ticks with a divisor of 3 become 1000. Zero or less
  // leaves the record's ticks as they are.
  const i32 delay = artefactRespawnDivisor > 0 ? i32(ticks / u32(artefactRespawnDivisor)) : i32(ticks);
  currentWorld->AddDeferredCreation(recordId, GetCellX(), GetCellY(), GetLevel(), value, ownerSlot,
                                    delay);
}

// Returns 0 once the artefact has been removed and 1 while it stays, which covers objects of other
// classes and takers that had no use for it.
i32 CArtefact::OnObjectEntered(CMapObject* object) {
  if (!object || !IsOfClass(object->GetClassId(), kClassOwnedObject)) return 1;
  // Keeps the artefact alive to the end of the call, as the mission script or the removal below
  // may drop the last other reference.
  CObjectRef<CArtefact> self(this);
  COwnedObject& taker = *static_cast<COwnedObject*>(object);
  const u32 artefactFlags = RecordValue(*this, kValueArtefactFlags);
  const bool used = (artefactFlags & kArtefactForMission) ? AskMissionScript(taker)
                                                         : ApplyTo(taker, artefactFlags);
  if (!used) return 1;
  if (!(artefactFlags & kArtefactSilent))
    taker.PlayTalkEventAt(kTalkArtefactRecovered, position, 0);
  const u32 respawnTicks = RecordValue(*this, kValueArtefactRespawnTicks);
  if (respawnTicks != kArtefactNeverBack && artefactRespawnDivisor != kArtefactRespawnOff) {
    // A respawn time of 0 means the artefact is never taken away: it has done its work and stays
    // for the next taker.
    if (respawnTicks == 0) return 1;
    ScheduleRespawn();
  }
  // Comes after the respawn is scheduled, which still reads the cell, level, value and slot from
  // this object.
  Remove(0, nullptr);
  return 0;
}

bool CArtefact::Save(CStream& stream) {
  if (!CTriggerPassive::Save(stream)) return false;
  WriteForm(stream, *this, TransferArtefact);
  return true;
}

// Reads the base part first and then the fields in the order Save wrote them; a failed base part
// leaves the artefact's own fields untouched.
bool CArtefact::Load(CStream& stream) {
  if (!CTriggerPassive::Load(stream)) return false;
  ReadForm(stream, *this, TransferArtefact);
  // A save may name any slot; outside 0..15 there is no owner.
  if (ownerSlot < -1 || ownerSlot >= kMissionPlayerCount) ownerSlot = -1;
  return true;
}
