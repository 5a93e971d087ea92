// What a human changes in the weapon's fire cycle, its armour, regeneration, ammunition
// reports and the bonus its experience gives the weapon it serves.
#include "core/direction_math.h"
#include "core/random.h"
#include "gamedata/session_state.h"
#include "objects/owned_object.h"
#include "humans/human.h"

namespace {

// Carries one human through a fight: damage and regeneration share the hit points, while aiming
// and ceasing fire drive the weapon's state and timers. Geometry is kept relative to the owner
// object, so both position methods start from the owner's place and add the mount and muzzle
// offsets. Offsets are stored unsigned and read back as signed 16-bit values.
constexpr i32 kHoldTicks = 40;
constexpr i32 kSearchPeriod = 40;
constexpr i32 kBuildingSearchPeriod = 30;
constexpr i32 kMaxBurstDelay = 18;
constexpr u32 kRaisedMuzzleWeaponType = 1;

i32 Near(i32 value, float entry) { return RoundedTableProduct(value, entry); }

// Both results are computed from the old x and y before either is written; storing x early would
// corrupt y.
void Turn(i32& x, i32& y, u8 d) {
  const i32 nx = Near(x, Cosine(d)) - Near(y, Sine(d));
  const i32 ny = Near(y, Cosine(d)) + Near(x, Sine(d));
  x = nx;
  y = ny;
}

// Subtracts the smaller from the larger, since unsigned subtraction would wrap for an animation
// stored backwards: 30 and 22 give 8.
i32 Span(u32 first, u32 last) { return i32(first > last ? first - last : last - first); }

}  // namespace

// Answers true when the human dies. damage is also an output: it returns holding what was left
// after the kill, or 0 when the human survived.
bool CHuman::TakeHumanDamage(i32& damage, bool ignoreArmour) {
  i32 armour = 0;
  if (!ignoreArmour)
    armour = i32(RecordValue(*this, actionState == kHumanLying ? kHumanValueArmourLying
                                                               : kHumanValueArmourStanding));
  // Leaving here also keeps the divisor 100 - armour above zero below.
  if (armour >= 100) {
    damage = 0;
    return false;
  }
  if (armour < 0) armour = 0;
  // The raw damage needed to kill through the armour. With 50 hit points and armour 50 it is 100:
  // damage 130 kills and leaves 30, while damage 60 takes 30 and leaves 20 hit points.
  const i32 capacity = i32(i64(hitPoints) * 100 / (100 - armour));
  if (damage >= capacity) {
    hitPoints = 0;
    damage -= capacity;
    lifeState = kHumanDead;
    return true;
  }
  const i32 taken = i32(i64(damage) * (100 - armour) / 100);
  hitPoints = u16(hitPoints > taken ? hitPoints - taken : 0);
  damage = 0;
  return false;
}

void CHuman::Regenerate(CGeneric* owner) {
  // Runs on ticks whose low four bits are zero, so once in 16.
  if (sessionState->GameTick() & 15) return;
  // Both bits must be set; one alone is not enough.
  if ((markerByte & (kHumanRegenerates | kHumanNotAiming)) != (kHumanRegenerates | kHumanNotAiming))
    return;
  const u32 maximum = u16(RecordValue(*this, kHumanValueHitPoints));
  if (hitPoints >= maximum) return;
  u32 amount = u16(RecordValue(*this, kHumanValueRegeneration));
  if (const COwnedObject* granting = AsOwnedObject(owner)) amount *= u32(granting->GetRegenerationFactor());
  // Summed in 32 bits and capped before narrowing, so a large factor cannot wrap the 16-bit hit
  // points.
  const u32 raised = hitPoints + amount;
  hitPoints = u16(raised > maximum ? maximum : raised);
}

void CHuman::TickCarried(const CMapPos&, CGeneric* transport, CObjectOwner*) {
  if (transport) Regenerate(transport);
  TickWeapon(0);
}

// Answers 1 when there is nothing to report and 0 after telling the owner. Having fewer rounds
// than one shot costs counts as out, even if some remain. The low mark is half the maximum rounded
// down: of 9, 4 rounds are reported and 5 are not.
i32 CHuman::CheckAmmunition() {
  if (IsPassive() || RecordValue(*this, kWeaponValueType) == kPassiveWeaponType || !ownerObject)
    return 1;
  if (ammo < shotCost) {
    ownerObject->OnOutOfAmmo(this);
    ownerObject->RequestAmmoSupply(this);
    return 0;
  }
  if (ammo <= i32(RecordValue(*this, kWeaponValueMaxAmmo)) / 2) {
    ownerObject->OnAmmoLow(this);
    return 0;
  }
  return 1;
}

// Kind 0 reads the level's required value, kinds 1 to 3 its abilities 0 to 2. Only kind 1 adds the
// container's own bonus. Levels above the table's end use the last row.
i32 CHuman::GetCrewBonus(i32 kind) {
  if (kind < 0 || kind > 3) return 0;
  const CExperienceLevel& row = experienceTable[experienceLevel > kMaxExperienceLevel ? kMaxExperienceLevel : experienceLevel];
  const i32 own = i32(kind == 0 ? row.required : row.abilities[kind - 1]);
  const COwnedObject* holder = AsOwnedObject(container);
  return kind == 1 && holder ? own + holder->GetExperienceBonus() : own;
}

// Staggers the first shots of a formation: members with a place above 0 draw a random delay for a
// new target, unless one is already running.
void CHuman::BeginAim(i32 sameTarget) {
  CWeaponOf<CObjectHuman>::BeginAim(sameTarget);
  if (sameTarget || burstDelay != 0 || formationPlace <= 0) return;
  i32 n = 10;
  if (actionState == kHumanStanding)
    n = Span(animation.first[kAnimFireStanding], animation.last[kAnimFireStanding]);
  else if (actionState == kHumanLying)
    n = Span(animation.first[kAnimFireLying], animation.last[kAnimFireLying]);
  i32 m = n > GetReloadTime() ? n : GetReloadTime();
  // The lower limit keeps the modulo from dividing by zero. A span of 12 with a reload time of 5
  // gives delays 0 to 11; a span of 25 is cut to 18, giving 0 to 17.
  m = m < 1 ? 1 : m > kMaxBurstDelay ? kMaxBurstDelay : m;
  burstDelay = i16(RandomDraw(kRandomHumans) % u32(m));
}

void CHuman::CeaseFire() {
  // Read before Disengage so the checks below judge the state in which the order arrived.
  const u8 before = fireState;
  Disengage();
  if (before < 2 || before > 4) return;
  if (before == 3 && (lifeState == kPhaseFiringStanding || lifeState == kPhaseFiringLying)) {
    if (actionState == kHumanStanding) StartAnimation(kAnimFireStanding);
    else if (actionState == kHumanLying) StartAnimation(kAnimFireLying);
  }
  phaseTimer = kHoldTicks;
  fireState = 6;
  phaseLength = kHoldTicks;
  stateTimer = OnBuilding() ? kBuildingSearchPeriod : kSearchPeriod;
  NotifyAimEnd();
}

void CHuman::GetBarrelPoint(i32, CMapPos* out, CByte3* angles, i32 useMuzzle) {
  i32 x = 0;
  i32 y = 0;
  i32 z = 0;
  if (useMuzzle) {
    const CMapPos& p = GetMuzzleOffset();
    x = i16(p.x);
    y = i16(p.y);
    z = i16(p.z);
  }
  // The order matters: the muzzle turns by the human's own direction, the mount offset is added,
  // and the sum then turns with the mount.
  Turn(x, y, GetLocalDirection());
  x += i16(mountOffset.x);
  y += i16(mountOffset.y);
  z += i16(mountOffset.z);
  const u8 m = GetMountDirection();
  Turn(x, y, m);
  CMapPos base;
  if (ownerObject) ownerObject->GetWorldPosition(&base);
  *out = CMapPos{u16(base.x + x), u16(base.y + y), u16(base.z + z)};
  *angles = CByte3{};
  // The heading wraps at 256: 200 plus 100 gives 44.
  angles->values[0] = u8(m + GetLocalDirection());
}

// Takes only heights from the mount and muzzle offsets; x and y stay those of the owner. heading
// may be null, and gets 0 when the owner is not an owned object.
void CHuman::GetMountPosition(CMapPos* out, u8* heading) {
  CMapPos base;
  u8 direction = 0;
  if (auto* owner = AsOwnedObject(ownerObject)) owner->GetPositionAndSnappedDirection(&base, &direction);
  else if (ownerObject) ownerObject->GetWorldPosition(&base);
  if (heading) *heading = direction;
  i32 z = base.z + i16(mountOffset.z) + i16(GetMuzzleOffset().z);
  if (RecordValue(*this, kWeaponValueType) == kRaisedMuzzleWeaponType) z += 64;
  *out = CMapPos{base.x, base.y, u16(z)};
}
