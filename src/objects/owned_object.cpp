// The owned object's life cycle, stream form, tick, lights and status effects.
#include "objects/owned_object.h"

#include "core/archive_stream.h"
#include "core/random.h"
#include "core/stream.h"
#include "gamedata/block_sight_summary.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "gamedata/tick_flags.h"
#include "gamedata/worlds.h"
#include "objects/object_creation.h"
#include "objects/object_services.h"

namespace {

constexpr u32 kRegenerationTickMask = 15;
constexpr u16 kStatusExperienceNowOrBefore = 0x202;
constexpr u16 kStatusRegenerationNowOrBefore = 0x404;
constexpr u16 kStatusBlockedNowOrBefore = 0x101;
constexpr u16 kStatusProtectedNowOrBefore = 0x1010;
constexpr u8 kLightsOn = 255;

void DetachAndRelease(CRefPtr<CGeneric>& slot) {
  if (!slot) return;
  slot->SetContainer(nullptr);
  slot.Reset(nullptr);
}

bool BelongsToWorld(const CGeneric* object, const CLevel* world) {
  if (!object || !world) return false;
  CObjectOwner* owner = const_cast<CGeneric*>(object)->GetPlayer();
  if (!owner) return false;
  i32 index = owner->GetWorldIndex();
  return index >= 0 && index < kWorldCount && worlds[index] == world;
}

CRefCounted* FetchVoicePack(const COwnedObject& object) {
  i32 packId = i32(RecordValue(object, kValueVoicePack));
  if (!object.record || packId < 0 || !object.player || !object.player->VoicesEnabled())
    return nullptr;
  return soundPackSource->GetSoundPack(packId);
}

bool NeedsVoicePack(const COwnedObject& object) {
  return object.record && i32(RecordValue(object, kValueVoicePack)) >= 0 && object.player &&
         object.player->VoicesEnabled();
}

// Lights at dawn and dusk switch by chance, about one tick in ten.
bool LightsChance() {
  u32 r = RandomDraw(kRandomGame);
  return 32767u / ((r + 1) * 10) != 0;
}

}  // namespace

COwnedObject::COwnedObject() {
  visibleMask = 0;
  lightsLevel = 0;
}

COwnedObject::~COwnedObject() {
  orderQueue.RemoveAll();
  pendingOrder.Reset(nullptr);
  lastAttacker.Reset(nullptr);
  talkPack.Reset(nullptr);
  // Detached, so a part that outlives its carrier does not point at it.
  for (i32 seat = kCrewSeats - 1; seat >= 0; --seat) DetachAndRelease(crew[seat]);
  for (i32 slot = kWeaponSlots - 1; slot >= 0; --slot) DetachAndRelease(weapons[slot]);
}

void COwnedObject::Uninitialize() {
  for (CRefPtr<CGeneric>& weapon : weapons) DetachAndRelease(weapon);
  for (CRefPtr<CGeneric>& member : crew) DetachAndRelease(member);
  CMapObject::Uninitialize();
}

bool COwnedObject::InitFromRecord(i32 id) {
  if (!CMapObject::InitFromRecord(id)) return false;
  visibleMask = (RecordValue(*this, kValueRecordFlags) & kRecordVisibleToAll) ? 0xFFFF : 0;
  ForgetBlockSightSummaries();
  u32 code = GetMesh(0) ? GetMesh(0)->GetFootprintCode(0) & 0xFFFF : 0;
  if (code == 0 || (code & (code - 1)) == 0)
    mapFlags |= kMapOneCell;
  else
    mapFlags &= u8(~kMapOneCell);
  crewExperience = 0;
  experienceLevel = 0;
  if (i32(RecordValue(*this, kValueRegeneration)) > 0) {
    flags |= kFlagRegenerates;
    ResumeRegeneration();
  } else {
    flags &= ~kFlagRegenerates;
  }
  InitCrewFlags();
  return true;
}

void COwnedObject::CreateParts(i32) {
  for (i32 slot = 0; slot < kWeaponSlots; ++slot) {
    i32 weaponId = GetRecordWeaponId(record, slot);
    if (weaponId == -1) continue;
    if (player) {
      i32 updated = player->GetUpdatedRecord(weaponId);
      if (updated != -1) weaponId = updated;
    }
    CGeneric* weapon = CreateObjectFromRecord(weaponId, nullptr, 0);
    if (!weapon) continue;
    SetWeapon(weapon, slot, 0);
    weapon->CreateParts(1);
    weapon->Release();
  }
  TakeVoicePack();
  CreateCrew();
}

void COwnedObject::TakeVoicePack() {
  if (CRefCounted* pack = FetchVoicePack(*this)) talkPack.Attach(pack);
}

void COwnedObject::FinishCreation() { ChooseMainFiringPoint(); }

void COwnedObject::ReleaseLinks(i32 reason) {
  ForEachPartOf(*this, [&](CGeneric& part) { part.ReleaseLinks(reason); });
  pendingOrder.Reset(nullptr);
  lastAttacker.Reset(nullptr);
  orderQueue.RemoveAll();
}

void COwnedObject::ReleaseLinksToWorld(CLevel* world) {
  ForEachPartOf(*this, [&](CGeneric& part) { part.ReleaseLinksToWorld(world); });
  if (pendingOrder && BelongsToWorld(pendingOrder->GetTarget(), world)) pendingOrder.Reset(nullptr);
  if (BelongsToWorld(lastAttacker.Get(), world)) lastAttacker.Reset(nullptr);
  for (i32 i = orderQueue.GetSize() - 1; i >= 0; --i) {
    auto* order = static_cast<COrder*>(orderQueue[i].Get());
    if (!order || !BelongsToWorld(order->GetTarget(), world)) continue;
    orderQueue.RemoveAt(i);
    if (i == queueIndex)
      queueIndex = kQueueNone;
    else if (i < queueIndex)
      --queueIndex;
  }
}

void COwnedObject::Remove(i32 reason, CObjectOwner* killer) {
  if (reason == 0 && platoon) platoon->RemoveMember(this);
  if (reason == 2) {
    orderQueue.RemoveAll();
    queueIndex = kQueueNone;
  }
  CMapObject::Remove(reason, killer);
}

bool COwnedObject::QueryPair(i32 a, i32 b) {
  i32 answer = 0;
  for (CRefPtr<CGeneric>& weapon : weapons) {
    if (!weapon) continue;
    answer |= weapon->QueryPair(a, b) ? 1 : 0;
    if (answer & 2) break;
  }
  return answer != 0;
}

void COwnedObject::HookSingle(i32 value) {
  ForEachPartOf(*this, [&](CGeneric& part) { part.HookSingle(value); });
}

void COwnedObject::ChooseVariant() {
  CGeneric::ChooseVariant();
  ForEachPartOf(*this, [](CGeneric& part) { part.ChooseVariant(); });
}

void COwnedObject::SetLights(u8 level) {
  ForEachPartOf(*this, [&](CGeneric& part) { part.SetLights(level); });
  lightsLevel = level;
}

i32 COwnedObject::SetPlayer(CObjectOwner* newPlayer) {
  player = newPlayer;
  if (player) visibleMask = u16(visibleMask | player->friendMask | player->sharedViewMask);
  return 1;
}

i32 COwnedObject::GetRange() {
  i32 range = i32(RecordValue(*this, kValueSightRange));
  for (CRefPtr<CGeneric>& weapon : weapons)
    if (weapon && weapon->GetRange() > range) range = weapon->GetRange();
  return range;
}

void COwnedObject::SpawnDestructionEffects() {
  CGeneric::SpawnDestructionEffects();
  for (CRefPtr<CGeneric>& weapon : weapons)
    if (weapon) weapon->SpawnDestructionEffects();
}

CGeneric* COwnedObject::SpawnRemains(i32 remainsDamage) {
  CGeneric* remains = CGeneric::SpawnRemains(remainsDamage);
  for (CRefPtr<CGeneric>& weapon : weapons)
    if (weapon) weapon->SpawnRemains(0);
  return remains;
}

void COwnedObject::RegisterSlot() {
  Register();
  if (IsInBlockGrid()) CountInBlock();
}

u8 COwnedObject::GetPositionAndDirection(CMapPos* out) {
  *out = position;
  return angles.values[0];
}

void COwnedObject::GetPositionAndSnappedDirection(CMapPos* out, u8* direction) {
  *out = position;
  if ((*direction & 31) >= 15)
    *direction = u8((*direction & ~31) + 32);
  else
    *direction = u8(*direction & ~31);
}

bool COwnedObject::AddHitPoints(i32 amount) {
  u16 maximum = GetMaxHitPoints();
  if (hitPoints < maximum) {
    i32 raised = i32(hitPoints) + amount;
    hitPoints = u16(raised > maximum ? maximum : (raised < 0 ? 0 : raised));
  }
  return hitPoints >= maximum;
}

void COwnedObject::SetLightsMode(u8 mode) {
  lightsMode = mode;
  if (mode == 0) SetLights(0);
}

void COwnedObject::ResumeRegeneration() {
  if (flags & kFlagRegenerates) flags |= kFlagRegenerating;
}

void COwnedObject::UpdateAutoLights() {
  if (flags & kFlagHidden) {
    SetLights(0);
    return;
  }
  if (GetLevel() == 1) {
    SetLights(kLightsOn);
    return;
  }
  u32 day = (CurrentGameTick() >> 6) & 255;
  if (day >= 81 && day <= 194) {
    if (lightsLevel != 0) SetLights(0);
  } else if (day < 70 || day > 205) {
    if (lightsLevel != kLightsOn) SetLights(kLightsOn);
  } else if (day <= 80) {
    if (lightsLevel != 0 && LightsChance()) SetLights(0);
  } else if (lightsLevel == 0 && LightsChance()) {
    SetLights(kLightsOn);
  }
}

namespace {

// Regains the record's hit points; the sum is taken in full width so a large record value
// never wraps the hit points round to a small number.
void Regenerate(COwnedObject& object) {
  u32 amount = RecordValue(object, kValueRegeneration) & 0xFFFF;
  amount *= u32(object.GetRegenerationFactor());
  u32 raised = u32(object.hitPoints) + amount;
  u32 maximum = object.GetMaxHitPoints();
  object.hitPoints = u16(raised > maximum ? maximum : raised);
}

bool IsRegenerationTick() { return (CurrentGameTick() & kRegenerationTickMask) == 0; }

}  // namespace

i32 COwnedObject::Tick(u32 tickFlags) {
  if (!CGeneric::Tick(tickFlags)) return 0;
  if (pendingOrder) {
    CRefPtr<COrder> order(pendingOrder.Get());
    pendingOrder.Reset(nullptr);
    BeginOrder(order.Get());
  }
  if (lightsMode == 1 && (crewFlags & kCrewCanDrive)) UpdateAutoLights();
  if (IsRegenerationTick() && (flags & kFlagRegenerating)) Regenerate(*this);
  for (i32 slot = 0; slot < kWeaponSlots; ++slot)
    if (weapons[slot] && (crewFlags & (kCrewFirstWeaponManned << slot))) weapons[slot]->Tick(tickFlags);
  for (CRefPtr<CGeneric>& member : crew)
    if (member) member->Tick(tickFlags);
  if (tickFlags & kTickFlagSightScan) UpdateSight();
  return 1;
}

i32 COwnedObject::TickReduced(u32 tickFlags) {
  if (lightsMode == 1) UpdateAutoLights();
  if (IsRegenerationTick() && (flags & kFlagRegenerating) &&
      i32(RecordValue(*this, kValueRegeneration)) > 0)
    Regenerate(*this);
  for (CRefPtr<CGeneric>& member : crew) {
    if (!member) continue;
    CGeneric* carried = member->GetWeapon(0);
    if (carried && carried->GetClassId() == kClassRotatingSubObject) carried->Tick(tickFlags);
  }
  if (tickFlags & kTickFlagSightScan) UpdateSight();
  return 1;
}

void COwnedObject::GrantBonusFlag0() {
  if (!(statusFlags & kStatusProtectedNowOrBefore)) statusFlags |= kStatusOrdersBlocked;
}

void COwnedObject::GrantExperienceBonus(u8 value) {
  statusFlags |= kStatusExperienceBonus;
  statusValues = u16((statusValues & 0xFF00) | value);
}

void COwnedObject::GrantRegenerationBonus(u8 value) {
  statusFlags |= kStatusRegenerationBonus;
  statusValues = u16((statusValues & ~0x0F00) | ((value & 15) << 8));
}

bool COwnedObject::AreOrdersBlocked() const { return (statusFlags & kStatusBlockedNowOrBefore) != 0; }

i32 COwnedObject::GetExperienceBonus() const {
  return (statusFlags & kStatusExperienceNowOrBefore) ? i32(statusValues & 0xFF) : 0;
}

i32 COwnedObject::GetRegenerationFactor() const {
  return (statusFlags & kStatusRegenerationNowOrBefore) ? i32((statusValues >> 8) & 15) : 1;
}

// The stream form.

bool COwnedObject::Save(CStream& stream) {
  if (!CMapObject::Save(stream)) return false;
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return true;
  }
  archive->WriteObjectPtr(player);
  archive->WriteObjectPtr(platoon);
  for (CRefPtr<CGeneric>& weapon : weapons) archive->WriteObjectRef(weapon.Get());
  for (CRefPtr<CGeneric>& member : crew) archive->WriteObjectRef(member.Get());
  stream.WriteU8(colour).WriteU8(u8(originPlayer)).WriteU8(u8(abandonedBy)).WriteU8(u8(capturedFrom));
  stream.WriteU16(crewExperience).WriteU8(experienceLevel);
  stream.WriteU16(previousVisibleMask).WriteU16(hiddenFromMask).WriteU16(previousHiddenFromMask);
  stream.WriteU16(exposedToMask).WriteU16(previousExposedToMask);
  stream.WriteU32(lastShotTick).WriteU16(shotRevealDuration).WriteU16(shotRevealMask);
  stream.WriteU8(armedFlags).WriteU8(crewCount).WriteU8(crewCapacity).WriteU32(crewFlags);
  stream.WriteU16(statusFlags).WriteU16(statusValues).WriteU8(lightsMode);
  archive->WriteObjectRef(lastAttacker.Get());
  stream.WriteU32(attackedTick).WriteU32(workTick);
  archive->WriteObjectRef(pendingOrder.Get());
  stream.WriteU32(queueFlags);
  orderQueue.Save(stream);
  stream.WriteU32(u32(queueIndex)).WriteU8(groupNumber).WriteU32(mainFiringPoint);
  return true;
}

namespace {

// A queue entry that is no order is refused, and the queue with it.
bool QueueHoldsOnlyOrders(const CObjectRefArray& queue) {
  for (const CObjectRef<>& entry : queue)
    if (!entry || entry->GetClassId() != kClassOrder) return false;
  return true;
}

}  // namespace

bool COwnedObject::Load(CStream& stream) {
  if (!CMapObject::Load(stream)) return false;
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return true;
  }
  CSerializable* owner = nullptr;
  archive->ReadObjectRef(owner, kClassPlayer, &IsObjectOfType<CObjectOwner>);
  player = static_cast<CObjectOwner*>(owner);
  platoon = ReadObjectAs<COwnedObject>(*archive, kClassPlatoon);
  for (CRefPtr<CGeneric>& weapon : weapons) {
    DetachAndRelease(weapon);
    weapon.Attach(ReadObjectAs<CGeneric>(*archive, kClassGeneric));
  }
  for (CRefPtr<CGeneric>& member : crew) {
    DetachAndRelease(member);
    member.Attach(ReadObjectAs<CGeneric>(*archive, kClassGeneric));
  }
  if (NeedsVoicePack(*this)) {
    CRefCounted* pack = FetchVoicePack(*this);
    if (!pack) return false;
    talkPack.Attach(pack);
  }
  u8 bytes[4] = {};
  stream.ReadU8(colour).ReadU8(bytes[0]).ReadU8(bytes[1]).ReadU8(bytes[2]);
  originPlayer = i8(bytes[0]);
  abandonedBy = i8(bytes[1]);
  capturedFrom = i8(bytes[2]);
  stream.ReadU16(crewExperience).ReadU8(experienceLevel);
  stream.ReadU16(previousVisibleMask).ReadU16(hiddenFromMask).ReadU16(previousHiddenFromMask);
  stream.ReadU16(exposedToMask).ReadU16(previousExposedToMask);
  stream.ReadU32(lastShotTick).ReadU16(shotRevealDuration).ReadU16(shotRevealMask);
  stream.ReadU8(armedFlags).ReadU8(crewCount).ReadU8(crewCapacity).ReadU32(crewFlags);
  stream.ReadU16(statusFlags).ReadU16(statusValues).ReadU8(lightsMode);
  lastAttacker.Attach(ReadObjectAs<CGeneric>(*archive, kClassGeneric));
  stream.ReadU32(attackedTick).ReadU32(workTick);
  pendingOrder.Attach(ReadObjectAs<COrder>(*archive, kClassOrder));
  stream.ReadU32(queueFlags);
  if (!orderQueue.Load(stream) || !QueueHoldsOnlyOrders(orderQueue)) {
    orderQueue.RemoveAll();
    stream.SetState(kStreamFailed);
  }
  u32 index = 0;
  stream.ReadU32(index).ReadU8(groupNumber).ReadU32(mainFiringPoint);
  queueIndex = i32(index);
  UpdateMannedWeaponRange();
  if (queueIndex < kQueueWaiting || queueIndex >= orderQueue.GetSize()) queueIndex = kQueueNone;
  if (experienceLevel > kMaxExperienceLevel) experienceLevel = kMaxExperienceLevel;
  return true;
}

COwnedObject* AsOwnedObject(CGeneric* object) {
  if (!object || !IsOfClass(object->GetClassId(), kClassOwnedObject)) return nullptr;
  return dynamic_cast<COwnedObject*>(object);
}
