// The owned object's life cycle, stream form, tick, lights and status effects.
#include "objects/owned_object.h"

#include "core/archive_stream.h"
#include "core/cached_downcast.h"
#include "core/random.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/block_sight_summary.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "gamedata/tick_flags.h"
#include "objects/object_creation.h"
#include "objects/object_services.h"
#include "objects/world_links.h"

namespace {

// Carries an owned object from its record through its ticks to its removal, and moves its state to
// and from an archive stream. Weapons and crew are counted parts in fixed slots, and much of the
// work is passing a call on to them. The record has to be in place before parts are created,
// because weapon ids and the voice pack come from it. Each full tick starts a pending order first,
// then handles lights, regeneration, parts and sight. Status bonuses live in a flag word and a
// value word that the grants write and the ticks read.
constexpr u32 kRegenerationTickMask = 15;
// Each of these masks pairs a bonus bit with the same bit eight places higher, where
// ShiftStatusFlags moves it: 0x202 is bit 1 and bit 9. A grant therefore survives one shift and is
// gone after the second.
constexpr u16 kStatusExperienceNowOrBefore = 0x202;
constexpr u16 kStatusRegenerationNowOrBefore = 0x404;
constexpr u16 kStatusBlockedNowOrBefore = 0x101;
constexpr u16 kStatusProtectedNowOrBefore = 0x1010;
constexpr u8 kLightsOn = 255;

void DetachAndRelease(CRefPtr<CGeneric>& slot) {
  if (!slot) return;
  // The container link is cleared while the slot still holds its reference, since the part may no
  // longer exist after the reset.
  slot->SetContainer(nullptr);
  slot.Reset(nullptr);
}

CRefCounted* FetchVoicePack(const COwnedObject& object) {
  i32 packId = i32(RecordValue(object, kValueVoicePack));
  if (!object.record || packId < 0 || !object.player || !object.player->VoicesEnabled())
    return nullptr;
  return soundPackSource->GetSoundPack(packId);
}

// Repeats the conditions of FetchVoicePack, so that a load can tell a pack that is not wanted from
// one that could not be had.
bool NeedsVoicePack(const COwnedObject& object) {
  return object.record && i32(RecordValue(object, kValueVoicePack)) >= 0 && object.player &&
         object.player->VoicesEnabled();
}

// A carried part read back leaves the one it replaces free of this object.
void TransferPart(CTransfer& t, CRefPtr<CGeneric>& slot) {
  if (t.IsReading()) DetachAndRelease(slot);
  t.Ref(slot, kClassGeneric);
}

// A queue entry that is no order is refused, and the queue with it.
bool QueueHoldsOnlyOrders(const CObjectRefArray& queue) {
  // An empty queue passes.
  for (const CObjectRef<>& entry : queue)
    if (!entry || entry->GetClassId() != kClassOrder) return false;
  return true;
}

// The owned object's part of its stream form, after the map object's; a load without the
// voice pack its record names fails.
bool TransferOwnedObject(CTransfer& t, COwnedObject& o) {
  // Saving and loading both run through this sequence, so the order of the fields is the stored
  // format. The player has to come before the voice pack test below, which reads it.
  t.Ref(o.player, kClassPlayer).Ref(o.platoon, kClassPlatoon);
  for (CRefPtr<CGeneric>& weapon : o.weapons) TransferPart(t, weapon);
  for (CRefPtr<CGeneric>& member : o.crew) TransferPart(t, member);
  if (t.IsReading() && NeedsVoicePack(o)) {
    CRefCounted* pack = FetchVoicePack(o);
    if (!pack) return false;
    o.talkPack.Attach(pack);
  }
  t.U8(o.colour).U8(o.originPlayer).U8(o.abandonedBy).U8(o.capturedFrom);
  t.U16(o.crewExperience).U8(o.experienceLevel);
  t.U16(o.previousVisibleMask).U16(o.hiddenFromMask).U16(o.previousHiddenFromMask);
  t.U16(o.exposedToMask).U16(o.previousExposedToMask);
  t.U32(o.lastShotTick).U16(o.shotRevealDuration).U16(o.shotRevealMask);
  t.U8(o.armedFlags).U8(o.crewCount).U8(o.crewCapacity).U32(o.crewFlags);
  t.U16(o.statusFlags).U16(o.statusValues).U8(o.lightsMode);
  t.Ref(o.lastAttacker, kClassGeneric).U32(o.attackedTick).U32(o.workTick);
  t.Ref(o.pendingOrder, kClassOrder).U32(o.queueFlags);
  if (!t.IsReading()) {
    o.orderQueue.Save(t.Stream());
  } else if (!o.orderQueue.Load(t.Stream()) || !QueueHoldsOnlyOrders(o.orderQueue)) {
    // A bad queue is emptied and reported through the stream's state, while the remaining fields
    // are still transferred and the answer stays true. Only a missing voice pack makes this
    // function answer false.
    o.orderQueue.RemoveAll();
    t.Stream().SetState(kStreamFailed);
  }
  t.U32(o.queueIndex).U8(o.groupNumber).U32(o.mainFiringPoint);
  return true;
}

// Lights at dawn and dusk switch by chance, about one tick in ten.
bool LightsChance() {
  u32 r = RandomDraw(kRandomGame);
  // The integer quotient is nonzero only while (r + 1) * 10 is at most 32767: r = 3275 gives 32767
  // / 32760 = 1, r = 3276 gives 32767 / 32770 = 0. Adding 1 keeps a draw of 0 from dividing by
  // zero.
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
  // The slots are empty after these loops, so the destructor's own pass finds nothing left to
  // detach.
  for (CRefPtr<CGeneric>& weapon : weapons) DetachAndRelease(weapon);
  for (CRefPtr<CGeneric>& member : crew) DetachAndRelease(member);
  CMapObject::Uninitialize();
}

bool COwnedObject::InitFromRecord(i32 id) {
  if (!CMapObject::InitFromRecord(id)) return false;
  visibleMask = (RecordValue(*this, kValueRecordFlags) & kRecordVisibleToAll) ? 0xFFFF : 0;
  ForgetBlockSightSummaries();
  u32 code = GetMesh(0) ? GetMesh(0)->GetFootprintCode(0) & 0xFFFF : 0;
  // Clearing the lowest set bit leaves 0 when at most one bit was set: 0x10 & 0x0F is 0, one cell,
  // but 0x30 & 0x2F is 0x20, several. An object without a mesh has code 0 and counts as one cell.
  if (code == 0 || (code & (code - 1)) == 0)
    mapFlags |= kMapOneCell;
  else
    mapFlags &= u8(~kMapOneCell);
  crewExperience = 0;
  experienceLevel = 0;
  if (i32(RecordValue(*this, kValueRegeneration)) > 0) {
    // This bit says that the object can regenerate, the other that it does so now. It must be set
    // first, because ResumeRegeneration does nothing without it.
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
      // The owner may have a newer record for this weapon; -1 means there is none and the id from
      // the object's own record stands.
      i32 updated = player->GetUpdatedRecord(weaponId);
      if (updated != -1) weaponId = updated;
    }
    CGeneric* weapon = CreateObjectFromRecord(weaponId, nullptr, 0);
    if (!weapon) continue;
    SetWeapon(weapon, slot, 0);
    weapon->CreateParts(1);
    // The creation reference is held until the weapon has made its own parts, so the pointer stays
    // valid up to here whatever the slot did with it.
    weapon->Release();
  }
  TakeVoicePack();
  CreateCrew();
}

void COwnedObject::TakeVoicePack() {
  // A pack that cannot be had is no error during creation; talkPack just keeps what it held. A
  // load is stricter and fails.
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
  // Walking backwards keeps the indices still to be visited valid when an entry is removed.
  for (i32 i = orderQueue.GetSize() - 1; i >= 0; --i) {
    auto* order = static_cast<COrder*>(orderQueue[i].Get());
    if (!order || !BelongsToWorld(order->GetTarget(), world)) continue;
    orderQueue.RemoveAt(i);
    // The index has to keep naming the same order. With queueIndex 3, removing entry 1 makes it 2,
    // and removing entry 3 itself makes it -1. The negative states -1 and -2 match neither test
    // and stay.
    if (i == queueIndex)
      queueIndex = kQueueNone;
    else if (i < queueIndex)
      --queueIndex;
  }
}

void COwnedObject::Remove(i32 reason, CObjectOwner* killer) {
  CObjectRef<COwnedObject> self(this);  // the platoon's reference may be the last one
  // Only reason 0 takes the object out of its platoon here, and only reason 2 empties the queue.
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
  // Remembered so that UpdateAutoLights can leave the parts alone when they already have the
  // wanted level.
  lightsLevel = level;
}

i32 COwnedObject::SetPlayer(CObjectOwner* newPlayer) {
  player = newPlayer;
  // Bits are only added, so those who saw the object under its former owner keep their bits. A
  // null player leaves the mask unchanged.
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
  // The weapons leave their own remains, always with damage 0; only the remains of the object
  // itself are returned.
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
  // Direction 46 has low bits 14 and becomes 32, while 47 has 15 and becomes 64. From 239 upwards
  // the sum is 256, which wraps to 0 in the byte.
  if ((*direction & 31) >= 15)
    *direction = u8((*direction & ~31) + 32);
  else
    *direction = u8(*direction & ~31);
}

bool COwnedObject::AddHitPoints(i32 amount) {
  u16 maximum = GetMaxHitPoints();
  if (hitPoints < maximum) {
    // Summed in signed 32 bits so that a negative amount stops at zero instead of wrapping: 10
    // with -25 gives -15, stored as 0. Hit points already at or above the maximum are not touched,
    // whatever the amount.
    i32 raised = i32(hitPoints) + amount;
    hitPoints = u16(raised > maximum ? maximum : (raised < 0 ? 0 : raised));
  }
  return hitPoints >= maximum;
}

void COwnedObject::SetLightsMode(u8 mode) {
  lightsMode = mode;
  // Switched off at once, because the ticks adjust the lights only in mode 1 and would leave them
  // burning.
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
  // The day has 256 steps of 64 ticks, 16384 ticks in all; tick 6400 is step 100, when lights are
  // off. From 81 to 194 they are off, below 70 and above 205 on. In the bands 70 to 80 and 195 to
  // 205 each call switches only by chance, which spreads the change over many ticks.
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
  // The factor lies between 0 and 15, so the product is at most 983025 and fits. A granted factor
  // of 0 halts regeneration while the grant lasts.
  amount *= u32(object.GetRegenerationFactor());
  u32 raised = u32(object.hitPoints) + amount;
  u32 maximum = object.GetMaxHitPoints();
  object.hitPoints = u16(raised > maximum ? maximum : raised);
}

// True when the low four bits of the tick are zero, at 0, 16, 32 and so on, and thus on the same
// tick for every object.
bool IsRegenerationTick() { return (CurrentGameTick() & kRegenerationTickMask) == 0; }

}  // namespace

i32 COwnedObject::Tick(u32 tickFlags) {
  if (!CGeneric::Tick(tickFlags)) return 0;
  if (pendingOrder) {
    // The order is moved to a local reference and the slot cleared before it begins. The order
    // stays alive during the call, and a new pending order set meanwhile is not wiped afterwards.
    CRefPtr<COrder> order(pendingOrder.Get());
    pendingOrder.Reset(nullptr);
    BeginOrder(order.Get());
  }
  if (lightsMode == 1 && (crewFlags & kCrewCanDrive)) UpdateAutoLights();
  if (IsRegenerationTick() && (flags & kFlagRegenerating)) Regenerate(*this);
  // A weapon ticks only while its own manned bit is set: slot 0 tests bit 15, slot 2 tests bit 17.
  // Crew members tick regardless.
  for (i32 slot = 0; slot < kWeaponSlots; ++slot)
    if (weapons[slot] && (crewFlags & (kCrewFirstWeaponManned << slot))) weapons[slot]->Tick(tickFlags);
  for (CRefPtr<CGeneric>& member : crew)
    if (member) member->Tick(tickFlags);
  if (tickFlags & kTickFlagSightScan) UpdateSight();
  return 1;
}

i32 COwnedObject::TickReduced(u32 tickFlags) {
  if (lightsMode == 1) UpdateAutoLights();
  // The record's value is tested again here, besides the flag that InitFromRecord derived from it.
  if (IsRegenerationTick() && (flags & kFlagRegenerating) &&
      i32(RecordValue(*this, kValueRegeneration)) > 0)
    Regenerate(*this);
  for (CRefPtr<CGeneric>& member : crew) {
    if (!member) continue;
    CGeneric* carried = member->GetWeapon(0);
    // Of the crew, only a carried rotating part is ticked; the members themselves and the weapon
    // slots are not.
    if (carried && carried->GetClassId() == kClassRotatingSubObject) carried->Tick(tickFlags);
  }
  if (tickFlags & kTickFlagSightScan) UpdateSight();
  return 1;
}

void COwnedObject::GrantBonusFlag0() {
  // Protection granted in this period or the one before keeps the block from being set, but does
  // not lift a block that is already there.
  if (!(statusFlags & kStatusProtectedNowOrBefore)) statusFlags |= kStatusOrdersBlocked;
}

void COwnedObject::GrantExperienceBonus(u8 value) {
  statusFlags |= kStatusExperienceBonus;
  // The low byte holds the experience value; the high byte is kept because the regeneration factor
  // lives there.
  statusValues = u16((statusValues & 0xFF00) | value);
}

void COwnedObject::GrantRegenerationBonus(u8 value) {
  statusFlags |= kStatusRegenerationBonus;
  // The factor has only bits 8 to 11, so a larger value loses its upper bits: 0x13 is stored as 3.
  statusValues = u16((statusValues & ~0x0F00) | ((value & 15) << 8));
}

bool COwnedObject::AreOrdersBlocked() const { return (statusFlags & kStatusBlockedNowOrBefore) != 0; }

i32 COwnedObject::GetExperienceBonus() const {
  return (statusFlags & kStatusExperienceNowOrBefore) ? i32(statusValues & 0xFF) : 0;
}

i32 COwnedObject::GetRegenerationFactor() const {
  // The flag decides, not the stored value, which ShiftStatusFlags leaves in place when a grant
  // runs out.
  return (statusFlags & kStatusRegenerationNowOrBefore) ? i32((statusValues >> 8) & 15) : 1;
}

// The stream form.

bool COwnedObject::Save(CStream& stream) {
  if (!CMapObject::Save(stream)) return false;
  if (!AsArchiveStream(stream)) {
    // The answer is still true for a stream of another kind, so a caller must also look at the
    // stream's state to learn of the failure. Load behaves the same way.
    stream.SetState(kStreamFailed);
    return true;
  }
  WriteForm(stream, *this, TransferOwnedObject);
  return true;
}

bool COwnedObject::Load(CStream& stream) {
  if (!CMapObject::Load(stream)) return false;
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return true;
  }
  if (!ReadForm(stream, *this, TransferOwnedObject)) return false;
  // Has to follow ReadForm, since the range depends on the weapons and the manned bits just read.
  UpdateMannedWeaponRange();
  // An index past the queue's end is kept: released links free the queue and leave the index,
  // and every reader checks it against the size, so the loaded object goes on as the saved one.
  if (queueIndex < kQueueWaiting) queueIndex = kQueueNone;
  // Keeps a stored level within the range that GetMaxExperienceLevel reports.
  if (experienceLevel > kMaxExperienceLevel) experienceLevel = kMaxExperienceLevel;
  return true;
}

COwnedObject* AsOwnedObject(CGeneric* object) {
  // The class is tested before the cast, so null and objects of foreign classes both come back as
  // null.
  if (!object || !IsOfClass(object->GetClassId(), kClassOwnedObject)) return nullptr;
  return CachedDowncast<COwnedObject>(object);
}
