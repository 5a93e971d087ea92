// Humans: hit points and armour, placement in a seat, voice pack and stream form.
#include "subobjects/humans/human.h"

#include "core/stream.h"
#include "objects/object_services.h"

// Keeps a human's hit points, life and action state, and carries them through save and load. The
// limits come from the record: hit points are copied once in InitFromRecord, while armour is
// looked up at each hit because it depends on the posture. The voice pack is not saved, so it is
// taken again after a load.
CHuman::CHuman() { actionState = kHumanStanding; }

bool CHuman::InitFromRecord(i32 id) {
  if (!CWeaponOf<CObjectHuman>::InitFromRecord(id)) return false;
  hitPoints = u16(RecordValue(*this, kHumanValueHitPoints));
  lifeState = 0;
  return true;
}

void CHuman::CreateParts(i32 flag) {
  CWeaponOf<CObjectHuman>::CreateParts(flag);
  if (flag) TakeVoicePack();
}

void CHuman::TakeVoicePack() {
  const i32 pack = i32(RecordValue(*this, kHumanValueVoicePack));
  CGeneric* owner = FindOwnerObject(this);
  CObjectOwner* player = owner ? owner->GetPlayer() : nullptr;
  // A negative pack number means none, and a human whose owner has no player stays silent.
  if (pack < 0 || !player || !player->VoicesEnabled()) return;
  if (CRefCounted* loaded = soundPackSource->GetSoundPack(pack)) voicePack.Attach(loaded);
}

// Returns true on death and leaves in damage what the human did not absorb. With armour 40, 50
// damage becomes 50 * 60 / 100 = 30; against 20 hit points that kills and leaves 10.
bool CHuman::TakeHumanDamage(i32& damage, bool ignoreArmour) {
  if (!ignoreArmour) {
    const u32 armour = RecordValue(*this, actionState == kHumanLying ? kHumanValueArmourLying
                                                                     : kHumanValueArmourStanding);
    // Also keeps the unsigned 100 - armour below from wrapping.
    if (armour >= 100) {
      damage = 0;
      return false;
    }
    damage = i32(i64(damage) * i64(100 - armour) / 100);
  }
  if (damage < i32(hitPoints)) {
    hitPoints = u16(hitPoints - damage);
    damage = 0;
    return false;
  }
  damage -= hitPoints;
  hitPoints = 0;
  lifeState = kHumanDead;
  return true;
}

void CHuman::SetPlacement(i32 x, i32 y, i32 level, u8 direction) {
  mountOffset.x = u16(x);
  mountOffset.y = u16(y);
  mountOffset.z = u16(level);
  angles.values[0] = direction;
}

void CHuman::SetState(u8 state) {
  Stop();
  actionState = state;
}

bool CHuman::Save(CStream& stream) {
  if (!CWeaponOf<CObjectHuman>::Save(stream)) return false;
  stream.WriteU16(hitPoints).WriteU8(lifeState).WriteU8(actionState).WriteU8(markerByte);
  stream.WriteU16(experience).WriteU8(experienceLevel);
  return true;
}

bool CHuman::Load(CStream& stream) {
  if (!CWeaponOf<CObjectHuman>::Load(stream)) return false;
  stream.ReadU16(hitPoints).ReadU8(lifeState).ReadU8(actionState).ReadU8(markerByte);
  stream.ReadU16(experience).ReadU8(experienceLevel);
  // A short read is reported through the stream's state, not through the result.
  if (!stream.IsGood()) stream.SetState(kStreamFailed);
  // The level indexes the experience table.
  if (experienceLevel > kMaxExperienceLevel) experienceLevel = kMaxExperienceLevel;
  TakeVoicePack();
  return true;
}
