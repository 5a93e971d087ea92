// CPlayer: construction, binding to its slot and world, the slot's masks for the object
// model, and letting go of objects and worlds.
#include "players/player.h"

#include "gamedata/race_table.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "gamedata/worlds.h"
#include "objects/object_services.h"
#include "objects/generic.h"
#include "objects/map_object.h"
#include "players/global_player.h"
#include "players/player_slots.h"
#include "script/script_code.h"

namespace {

// Drops the entries of objects no longer initialised and hands every other one to visit.
template <class Visit>
void ForEachLiveObject(CObjectList list, Visit&& visit) {
  // The list is passed as a pointer, so removals here change the player's own list.
  if (!list) return;
  for (i32 i = 0; i < list->GetSize();) {
    CObjectBase* object = (*list)[i].Get();
    if (!object || !object->IsInitialized()) {
      // The index stays put, because the next entry has moved into this position.
      list->RemoveAt(i);
      continue;
    }
    // The visitor must not remove the current entry, or the increment steps over the one that
    // takes its place.
    visit(object);
    ++i;
  }
}

}  // namespace

i32 PlayerNumberFromBit(u16 mask) {
  // The lowest bit wins: 0x000C gives 2. Masks 0 and 1 both give 0, so a caller cannot tell an
  // empty mask from slot 0.
  for (i32 n = 0; n < 16; ++n)
    if (mask & (1u << n)) return n;
  return 0;
}

CPlayer::CPlayer() = default;

CPlayer::~CPlayer() {
  playerInterfaces->OnPlayerDestroyed(this);
  ForgetScriptHandle(this);
  // Has to run before the lists are deleted: it walks tickList to clear the player pointer of
  // objects that may outlive this player.
  DetachTickListObjects();
  aiPlayer.Release();
  for (CObjectList* list : {&trains, &buildRobots, &supplyUnits, &units, &tickList,
                            &kindSevenBuildings, &buildings})
    DeleteObjectList(*list);
}

void CPlayer::Init(CGlobalPlayer* owner) {
  globalPlayer = owner;
  if (owner) {
    playerBit = owner->playerBit;
    playerNumber = PlayerNumberFromBit(playerBit);
    iffNumber = u32(playerNumber);
    friendMask = owner->friendMask;
    spiedByMask = owner->spiedByMask;
    talkEvents.SetRace(owner->race);
    TakeTalkSoundPack();
    // Created only after the bit, number and masks are copied, since it is handed this player.
    aiPlayer.Attach(computerPlayers->Create(this));
    if (playerNumber == kNeutralPlayer) {
      statisticsEnabled = 0;
      if (aiPlayer) aiPlayer->SetEnabled(false);
    }
  }
  // Outside the owner check, so it also runs for a null owner; InsertUnique keeps a second Init
  // from adding duplicates.
  for (u32 command = kFirstSpyCommand; command <= kLastSpyCommand; ++command)
    disabledCommands.InsertUnique(command);
}

void CPlayer::SetWorld(CLevel* newWorld, u8 flag) {
  world = newWorld;
  worldIndex = FindWorldIndex(newWorld);
  worldFlag = flag;
}

void CPlayer::TakeTalkSoundPack() {
  // Released first, so each early return below leaves the player without a pack rather than with
  // an outdated one.
  talkSoundPack.Release();
  if (!globalPlayer || !globalPlayer->localFlag) return;
  const CRecordEntry* race = GetRaceRecord(globalPlayer->race);
  // A record too short to hold the field is treated like the value -1: no pack.
  if (!race || kValueRaceTalkSoundPack >= race->GetFieldCount()) return;
  const i32 pack = i32(race->GetValue(kValueRaceTalkSoundPack));
  if (pack != -1) talkSoundPack.Attach(soundPackSource->GetSoundPack(pack));
}

void CPlayer::RestoreAfterLoad() {
  if (globalPlayer) {
    talkEvents.SetRace(globalPlayer->race);
    TakeTalkSoundPack();
  }
  ClampStoreRotation();
  ForEachLiveObject(tickList, [](CObjectBase* object) {
    if (auto* mapObject = dynamic_cast<CMapObject*>(object)) mapObject->Register();
  });
}

bool CPlayer::HasAllyInWorld() const {
  if (!globalPlayer || globalPlayer->allyMask == 0) return false;
  for (i32 n = 0; n < kPlayerSlotCount; ++n) {
    if (!(globalPlayer->allyMask & (1u << n)) || !globalPlayers[n]) continue;
    // A worldIndex of -1 is passed on as kWorldCount, so the slot is never asked for a negative
    // index.
    const CPlayer* ally = globalPlayers[n]->GetWorldPlayer(worldIndex < 0 ? kWorldCount : worldIndex);
    // Only bit 0 of featureWord counts; an ally without a computer player does not qualify.
    if (ally && ally->aiPlayer && (ally->aiPlayer->featureWord & 1)) return true;
  }
  return false;
}

void CPlayer::DetachTickListObjects() {
  ForEachLiveObject(tickList, [](CObjectBase* object) {
    if (auto* generic = dynamic_cast<CGeneric*>(object)) generic->SetPlayer(nullptr);
  });
}

void CPlayer::ReleaseLinks() {
  DetachTickListObjects();
  for (CObjectList* list : {&buildings, &kindSevenBuildings, &tickList, &units, &supplyUnits,
                            &buildRobots, &trains})
    DeleteObjectList(*list);
  waitingSupplyRequests.RemoveAll();
  orderQueue.RemoveAll();
  storageBuildings.RemoveAll();
  prototypes.RemoveAll();
  objectJobs.RemoveAll();
  objectsAwaitingDelivery.RemoveAll();
  buildingTypeCounts.RemoveAll();
}

namespace {

// Follows object to owner to player to world. Null entries, objects without an owner and owners
// that are not a CPlayer answer false, so they stay in the lists filtered with this.
bool LivesIn(CObjectBase* object, const CLevel* removed) {
  auto* generic = dynamic_cast<CGeneric*>(object);
  CObjectOwner* owner = generic ? generic->GetPlayer() : nullptr;
  auto* player = dynamic_cast<CPlayer*>(owner);
  return player && player->world == removed;
}

void DropObjectsOfWorld(CObjectRefArray& objects, const CLevel* removed) {
  for (i32 i = 0; i < objects.GetSize();) {
    if (LivesIn(objects[i].Get(), removed))
      objects.RemoveAt(i);
    else
      ++i;
  }
}

}  // namespace

void CPlayer::ReleaseLinksToWorld(CLevel* removed) {
  // The array copies the list pointers, not the lists. An object held in several of them gets the
  // call once per list.
  for (CObjectList list : {buildings, kindSevenBuildings, tickList, units, supplyUnits,
                           buildRobots, trains})
    ForEachLiveObject(list, [removed](CObjectBase* object) {
      if (auto* generic = dynamic_cast<CGeneric*>(object)) generic->ReleaseLinksToWorld(removed);
    });
  DropObjectsOfWorld(waitingSupplyRequests, removed);
  DropObjectsOfWorld(objectsAwaitingDelivery, removed);
  for (i32 i = 0; i < storageBuildings.GetSize();) {
    if (!LivesIn(storageBuildings[i].Get(), removed)) {
      ++i;
      continue;
    }
    // The index is not advanced: the loop relies on LeaveStorage taking entry i out, and would
    // never end if it stayed. Going through LeaveStorage instead of RemoveAt also lets the
    // building's money and capacity leave the totals.
    LeaveStorage(i);
  }
  if (aiPlayer) aiPlayer->ReleaseLinksToWorld(removed);
}

u16 CPlayer::GetAllyMask() const { return globalPlayer ? globalPlayer->allyMask : 0; }
u16 CPlayer::GetNeutralMask() const { return globalPlayer ? globalPlayer->neutralMask : 0; }
u16 CPlayer::GetEnemyMask() const {
  // Unlike the ally and neutral masks, which become 0 without a slot, this one falls back to the
  // base class.
  return globalPlayer ? globalPlayer->enemyMask : CObjectOwner::GetEnemyMask();
}
u32 CPlayer::GetPlayerKind() const { return globalPlayer ? globalPlayer->kind : kOwnerComputer; }
bool CPlayer::IsLocal() const {
  return globalPlayer && (globalPlayer->localFlag & kPlayerLocal) != 0;
}
// Any bit of localFlag is enough here, while IsLocal needs the kPlayerLocal bit; a local player
// therefore has voices, but one with voices need not be local.
bool CPlayer::VoicesEnabled() const { return globalPlayer && globalPlayer->localFlag != 0; }
i32 CPlayer::GetColourIndex() const {
  return globalPlayer ? globalPlayer->position : CObjectOwner::GetColourIndex();
}
i32 CPlayer::GetRace() const { return globalPlayer ? globalPlayer->race : 0; }

i32 CPlayer::GetUpdatedRecord(i32 recordId) const {
  return globalPlayer && globalPlayer->technology ? globalPlayer->technology->GetUpdatedRecord(recordId)
                                                  : -1;
}

i32 CPlayer::GetUpdatedObjectRecord(i32 recordId) const {
  return globalPlayer && globalPlayer->technology
             ? globalPlayer->technology->GetUpdatedObjectRecord(recordId)
             : -1;
}

bool CPlayer::HasBuildingOfType(i32 recordId) const {
  CBuildingTypeCount count{};
  // The key comes from TypeKeyOf, so records sharing a key share one count. An entry whose count
  // is 0 answers false, just like a missing one.
  return buildingTypeCounts.Lookup(TypeKeyOf(recordId), count) && count.count >= 1;
}
