// Humans: record values, the voice, placement in a container and the stream form.
#include "humans/human.h"

#include "core/cached_downcast.h"
#include "core/stream.h"
#include "core/strings.h"
#include "core/transfer.h"
#include "core/trace_log.h"
#include "objects/object_services.h"

namespace {

// Sets a soldier up from its record or from a saved stream, gives it a voice and keeps its place
// inside its container. InitFromRecord and Load both run the weapon base first and return false
// when it does, then derive the animation poses and the muzzle offsets from the record, as the
// stream form does not hold them. TransferHuman is the one field list for Save and Load. The place
// is kept as mountOffset and added to the container's position on request, so a moving container
// carries the human along.
constexpr u32 kMaxHumanName = 1024;


// The soldier's part of its stream form, after the weapon's.
void TransferHuman(CTransfer& t, CHuman& h) {
  // The order and widths here are the saved layout: writing and reading both run through this
  // list, so a field moved or resized makes existing saves misread.
  t.U16(h.hitPoints).U8(h.lifeState).U8(h.actionState).U8(h.formationPlace);
  t.U32(h.lying).U8(h.markerByte);
  t.U16(h.animEnd).U16(h.animStep).U16(h.animPeriod).U16(h.animSpan);
  t.U16(h.experience).U8(h.experienceLevel);
  t.Position(h.formationPos).Position(h.moveTarget).Position(h.detourPoint);
  t.U8(h.shiftFlags).U8(h.passageAxis).U8(h.sideOffset).U8(h.shiftRequest);
  t.U8(h.returnDelay).U8(h.passageLimit).WideString(h.name, kMaxHumanName);
  t.Ref(h.carrier, kClassGeneric).Nested(h.path);
  if (t.IsReading() && !t.IsGood()) t.Stream().SetState(kStreamFailed);
  t.U32(h.reserved);
}

}  // namespace

CHuman::CHuman() { actionState = kHumanStanding; }

CHuman::~CHuman() = default;

CHuman* AsRealHuman(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassHuman) ? CachedDowncast<CHuman>(object)
                                                                 : nullptr;
}

bool CHuman::InitFromRecord(i32 id) {
  if (!CWeaponOf<CObjectHuman>::InitFromRecord(id)) return false;
  weaponFlags = u16((weaponFlags & ~kWeaponElevates) | kWeaponHumanAiming);
  hitPoints = u16(RecordValue(*this, kHumanValueHitPoints));
  lifeState = 0;
  if (RecordValue(*this, kWeaponValueType) == kPassiveWeaponType) markerByte |= kHumanPassive;
  // Only the low 16 bits count, so a record value of 65536 means no regeneration.
  if (u16(RecordValue(*this, kHumanValueRegeneration)) != 0) markerByte |= kHumanRegenerates;
  NotifyAimEnd();
  animation = ReadAnimationRecord(i32(RecordValue(*this, kHumanValueAnimation)));
  // Needs the animation read just above, so the two lines cannot change places.
  muzzleOffsets = LookUpHumanType(*this, animation);
  return true;
}

void CHuman::CreateParts(i32 flag) {
  CWeaponOf<CObjectHuman>::CreateParts(flag);
  if (flag) TakeVoicePack(OwnerPlayer(), true);
}

void CHuman::ReleaseLinks(i32 reason) {
  CWeaponOf<CObjectHuman>::ReleaseLinks(reason);
  carrier.Release();
}

// Leaves the current pack in place when the record names none, there is no player, the player has
// voices off, or the source has no such pack. Without replace, a pack already held also stays.
void CHuman::TakeVoicePack(CObjectOwner* globalPlayer, bool replace) {
  const i32 pack = i32(RecordValue(*this, kHumanValueVoicePack));
  if (pack < 0 || !globalPlayer || !globalPlayer->VoicesEnabled()) return;
  if (!replace && voicePack) return;
  if (CRefCounted* loaded = soundPackSource->GetSoundPack(pack))
    voicePack.Attach(loaded);
  else
    WriteTraceLog("Human %d: sound pack %d cannot be had, the human stays silent\n", recordId, pack);
}

void CHuman::ReloadSoundPack(CObjectOwner* player) { TakeVoicePack(player, true); }

void CHuman::EnsureSoundPack() { TakeVoicePack(OwnerPlayer(), false); }

CObjectOwner* CHuman::OwnerPlayer() {
  CGeneric* owner = ownerObject ? ownerObject : FindOwnerObject(this);
  return owner ? owner->GetPlayer() : nullptr;
}

void CHuman::GetWorldPosition(CMapPos* out) {
  CMapPos base = position;
  if (container) container->GetWorldPosition(&base);
  // Offsets are unsigned 16-bit, so negative ones work by wrapping: -85 is stored as 65451, and
  // 1000 + 65451 = 66451 is cut back to 915.
  out->x = u16(base.x + mountOffset.x);
  out->y = u16(base.y + mountOffset.y);
  out->z = u16(base.z + mountOffset.z);
}

bool CHuman::InSquad() const {
  return ownerObject && IsOfClass(ownerObject->GetClassId(), kClassHumanSquad);
}

u8 CHuman::GetMountDirectionFor(u8 topDirection) {
  return InSquad() ? 0 : CWeaponOf<CObjectHuman>::GetMountDirectionFor(topDirection);
}

u8 CHuman::GetMountDirection() {
  return InSquad() ? 0 : CWeaponOf<CObjectHuman>::GetMountDirection();
}

i32 CHuman::CanHoldAim() { return InSquad() ? 0 : 1; }

void CHuman::SetPlacement(i32 x, i32 y, i32 level, u8 direction) {
  mountOffset = CMapPos{u16(x), u16(y), u16(level)};
  SetLocalDirection(direction);
}

void CHuman::SetMountXY(i32 x, i32 y) {
  mountOffset.x = u16(x);
  mountOffset.y = u16(y);
}

void CHuman::SetMountHeight(i32 z) {
  if (lifeState != kPhaseScattered) mountOffset.z = u16(z);
}

void CHuman::SetMountHeightAndAngles(i32 z, const CByte3& tilt) {
  if (lifeState == kPhaseScattered) return;
  mountOffset.z = u16(z);
  angles.values[1] = tilt.values[1];
  angles.values[2] = tilt.values[2];
}

void CHuman::ClearTilt() {
  angles.values[1] = 0;
  angles.values[2] = 0;
}

void CHuman::SetHitPoints(u16 points, u16 newExperience, u8 level) {
  experienceLevel = level > kMaxExperienceLevel ? u8(kMaxExperienceLevel) : level;
  experience = newExperience;
  // Points above the record's value are dropped, not capped: with 100 in the record, 120 leaves
  // hitPoints unchanged, though experience and level have already been taken over.
  if (points <= u16(RecordValue(*this, kHumanValueHitPoints))) hitPoints = points;
}

const CMapPos& CHuman::GetMuzzleOffset() const {
  return muzzleOffsets.muzzle[actionState == kHumanLying ? 1 : 0];
}

bool CHuman::Save(CStream& stream) {
  if (!CWeaponOf<CObjectHuman>::Save(stream)) return false;
  WriteForm(stream, *this, TransferHuman);
  return true;
}

bool CHuman::Load(CStream& stream) {
  if (!CWeaponOf<CObjectHuman>::Load(stream)) return false;
  ReadForm(stream, *this, TransferHuman);
  if (!stream.IsGood()) stream.SetState(kStreamFailed);
  // Both index tables: the experience rows and the formation places.
  if (experienceLevel > kMaxExperienceLevel) experienceLevel = kMaxExperienceLevel;
  // A place of 9 or more would run past kFormationOffsets, so it becomes -1, the default for a
  // human without a place.
  if (formationPlace >= kFormationPlaces) formationPlace = -1;
  animation = ReadAnimationRecord(i32(RecordValue(*this, kHumanValueAnimation)));
  EnsureSoundPack();
  muzzleOffsets = LookUpHumanType(*this, animation);
  return true;
}
