// The projectile's pool, record, arming, links and saved form.
#include "projectiles/projectile.h"
#include "projectiles/strike_projectile_service.h"
#include "projectiles/train.h"

#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/level.h"
#include "gamedata/level_services.h"
#include "gamedata/worlds.h"
#include "core/fixed_pool.h"
#include "objects/object_services.h"
#include "projectiles/effect_sequencer.h"
#include "projectiles/hit_list.h"
#include "projectiles/weapon_shot_service.h"
#include "projectiles/weather_behaviour.h"

namespace {

constexpr i32 kTailPoint = 38;

CFixedPool& ProjectilePool() {
  static CFixedPool& pool = MakeLastingPool(sizeof(CProjectile), true);
  return pool;
}

// Null for an object of another class; the credit functions pass that null on, so other attackers
// get no shooter or player here.
CProjectile* AsProjectile(CGeneric& object) {
  return IsOfClass(object.GetClassId(), kClassProjectile) ? static_cast<CProjectile*>(&object)
                                                          : nullptr;
}

// Damage by a projectile is credited to its shooter's player, else to its own.
class CProjectileCredit final : public IProjectileCredit {
 public:
  CGeneric* Shooter(CGeneric& attacker) override {
    CProjectile* projectile = AsProjectile(attacker);
    return projectile ? projectile->GetShooter() : nullptr;
  }
  CObjectOwner* CreditedPlayer(CGeneric& attacker) override {
    CProjectile* projectile = AsProjectile(attacker);
    return projectile ? projectile->GetPlayer() : nullptr;
  }
};

class CSequenceSteps final : public IEffectSequences {
 public:
  // 0 answers both for a finished sequence and for an object that is not a sequencer.
  i32 Step(CObjectBase& sequence, CLevel& level) override {
    if (sequence.GetClassId() != kClassEffectSequencer) return 0;
    return static_cast<CEffectSequencer&>(sequence).Tick(level) ? 1 : 0;
  }
};

CProjectileCredit projectileCreditService;
CClassRecord projectileClass;
CClassRecord sequencerClass;
CSequenceSteps sequenceStepService;

const CLevel* WorldOf(CGeneric* object) { return object ? WorldOfPlayer(*object) : nullptr; }

bool IsPlayerObject(CSerializable* object) {
  return object && IsOfClass(object->GetClassId(), kClassPlayer);
}

}  // namespace

// Because this is noexcept, a null from the pool makes the new expression yield null without
// running the constructor.
void* CProjectile::operator new(size_t size) noexcept { return ProjectilePool().Alloc(u32(size)); }

void CProjectile::operator delete(void* slot) noexcept { ProjectilePool().Free(slot); }

u32 LiveProjectileCount() { return ProjectilePool().GetLiveCount(); }

CSerializable* CreatePooledProjectile() { return new CProjectile; }

CProjectile::~CProjectile() {
  tailEffect.Release();
  shooter.Release();
  trackedTarget.Release();
}

i32 CProjectile::RecordField(i32 field) const { return i32(RecordValue(*this, field)); }

i32 CProjectile::GetRecordType() const { return RecordField(kFieldFlightType); }

i32 CProjectile::SetPlayer(CObjectOwner* newPlayer) {
  player = newPlayer;
  return 1;
}

bool CProjectile::InitFromRecord(i32 id) {
  if (!CEffectObject::InitFromRecord(id)) return false;
  targetPoint = CMapPos();
  trackedTarget.Release();
  flightType = RecordField(kFieldFlightType);
  flightVariant = RecordField(kFieldFlightVariant);
  // Both flight fields must be read before this call, as type 3 chooses its routine by the
  // variant.
  SelectFlightRoutine(flightType);
  // An eighth of the speed, shifted up 16 bits: speed 80 gives 10 << 16. Speeds 0 to 7 come out as
  // 0, which is replaced by 0x10000 so that the limits are not zero.
  const i32 limit = (Speed() >> 3) << 16;
  yawRateLimit = pitchRateLimit = limit ? limit : 0x10000;
  reaimPending = 1;
  probeFlag = 1;
  SetFlagByte(0x10);
  if (flightType == 10) SetFlagByteStamped(1);
  CObjectMesh* mesh = GetMesh(0);
  const CMeshPoint tail = mesh ? mesh->GetPoint(kTailPoint, 0) : CMeshPoint{};
  // An undefined x marks a mesh without the point; tailLength then keeps its earlier value.
  hasTailPoint = tail.x != kUndefinedMeshPoint;
  if (hasTailPoint) tailLength = tail.y;
  return true;
}

// Binds the type to the member function that Tick calls. The pointer is not in the saved form, so
// Load calls this again once type and variant are read. Types without a case get FlyFall.
void CProjectile::SelectFlightRoutine(i32 type) {
  switch (type) {
    case 2: flightRoutine = &CProjectile::FlyShell; break;
    case 3:
      flightRoutine = flightVariant == 1 ? &CProjectile::FlySteerToPoint : &CProjectile::FlyHoming;
      break;
    case 4: flightRoutine = &CProjectile::FlyClimbAndDive; break;
    case 5: flightRoutine = &CProjectile::FlyTerrainFollow; break;
    case 6: flightRoutine = &CProjectile::FlyGuided; break;
    case 7: flightRoutine = &CProjectile::FlyArc; break;
    case 8: flightRoutine = &CProjectile::FlyArcWithReaim; break;
    case 10:
    case 13: flightRoutine = &CProjectile::FlyDamageOverTime; break;
    case 11: flightRoutine = &CProjectile::FlyLine; break;
    case 14: flightRoutine = &CProjectile::FlyFreeDescent; break;
    case kFlightLured: flightRoutine = &CProjectile::FlyHomingOnInterceptor; break;
    case kFlightBlast: flightRoutine = &CProjectile::FlyBlastWave; break;
    default: flightRoutine = &CProjectile::FlyFall; break;
  }
}

// Needs InitFromRecord first, for flightType as well as the record fields. The bonuses are added
// to the record's values, then the lifetime is set from the duration field or from range and
// speed, depending on the flight type.
void CProjectile::Aim(i32 hullBonus, i32 crewBonus, i32 rangeBonus, CGeneric* shooterObject,
                      i8 code, u8 salvo) {
  salvoIndex = salvo;
  shooter.Reset(shooterObject);
  shooterWeaponCode = code;
  hullDamage = RecordField(kFieldHullDamage) + hullBonus;
  crewDamage = RecordField(kFieldCrewDamage) + crewBonus;
  range = RecordField(kFieldRange) + rangeBonus;
  // These types get half as much range again, rounded down: 11 becomes 16.
  if (flightType == 3 || flightType == 6 || flightType == 7 || flightType == 8)
    range += range / 2;
  const u32 speed = u32(Speed());
  if (flightType == 10 || flightType == 13) {
    const i32 t = RecordField(kFieldDuration);
    SetLifetime(t);
    // The damage is split over t / 4 steps, rounded down: 100 over a duration of 20 gives 20 per
    // step. Below 5 one step holds it all, which also keeps the divisor from being 0.
    hullPerStep = t < 5 ? hullDamage : hullDamage / (t / 4);
    crewPerStep = t < 5 ? crewDamage : crewDamage / (t / 4);
    hullDealt = crewDealt = 0;
    stepCounter = 0;
  } else if (flightType == 4 || flightType == 5) {
    // A zero speed cannot be divided by; such a projectile gets a lifetime of 1.
    if (speed == 0) {
      SetLifetime(1);
    } else {
      // The 32 stay in range, not just in the lifetime. Range 100 becomes 132, and at speed 64 the
      // lifetime is 132 * 256 / 64 = 528.
      range += 32;
      SetLifetime(i32(u32(range * 256) / speed));
    }
  } else if (speed == 0) {
    SetLifetime(1);
  } else {
    // A third is added to the distance, so the lifetime is longer than the range alone needs:
    // range 30 at speed 64 gives (7680 + 2560) / 64 = 160 rather than 120.
    const u32 distance = u32(range * 256);
    SetLifetime(i32((distance + distance / 3) / speed));
  }
}

void CProjectile::ReleaseLinks(i32 reason) {
  trackedTarget.Release();
  shooter.Release();
  player = nullptr;
  tailEffect.Release();
  hitList.RemoveAll();
  CEffectObject::ReleaseLinks(reason);
}

void CProjectile::ReleaseLinksToWorld(CLevel* world) {
  CEffectObject::ReleaseLinksToWorld(world);
  // Objects without a player are kept: WorldOf gives null for them, which would match a null
  // world.
  if (trackedTarget && trackedTarget->GetPlayer() && WorldOf(trackedTarget.Get()) == world)
    trackedTarget.Release();
  if (shooter && shooter->GetPlayer() && WorldOf(shooter.Get()) == world) shooter.Release();
  hitList.ReleaseObjectsOfWorld(world);
}

void CProjectile::Remove(i32 reason, CObjectOwner* killer) {
  if (tailEffect) {
    // The tail is finished while its reference is still held, and before the base class removes
    // the projectile.
    FinishTail();
    tailEffect.Release();
  }
  CEffectObject::Remove(reason, killer);
}

i32 CProjectile::Tick(u32) {
  // The routine may remove the projectile; the last reference must outlive the call.
  AddRef();
  (this->*flightRoutine)();
  // This may delete the projectile, so no member may be touched after it.
  Release();
  return 1;
}

// Any call removes the projectile, whatever the damage arguments, with no killer named.
i32 CProjectile::TakeDamageFrom(CGeneric*, const CMapPos&, const CByte3&, i32, i32, i32, i32,
                                i32, i32) {
  Remove(0, nullptr);
  return 1;
}

// The order here is the order in the stream, so moving an entry breaks existing saves. The array
// size must match the list: a missing entry would be a null pointer, which Transfer dereferences.
std::array<i32*, 22> CProjectile::SavedWords() {
  return {&yaw16,       &pitch16,      &yawRateLimit,    &pitchRateLimit, &fine[0],
          &fine[1],     &fine[2],      &velocity[0],     &velocity[1],    &velocity[2],
          &horizontalSpeed, &pathSpeed, &straight,       &pitchRate,      &yawRate,
          &flightPhase, &distanceLeft, &initialDistance, &hullDamage,     &crewDamage,
          &range,       &reaimPending};
}

// Save and Load share this one list, so both directions keep the same order and widths;
// flightRoutine is left out because Load derives it.
void CProjectile::Transfer(CTransfer& t) {
  t.U32(flightType).U32(flightVariant).U32(reaimCountdown).U8(salvoIndex).U8(stepCounter);
  t.U32(hullDealt).U32(hullPerStep).U32(crewDealt).U32(crewPerStep).Nested(hitList);
  t.U32(blastRadius).Position(targetPoint);
  t.Ref(trackedTarget, kClassMapObject).U8(targetPart).Ref(shooter, kClassGeneric);
  t.Ref(player, kClassPlayer).U32(reserved).U8(shooterWeaponCode);
  for (i32* word : SavedWords()) t.U32(*word);
  t.Position(waypoint).U32(waypointSteps).U16(cruiseHeight).U32(climbState);
  t.U32(probeFlag).U32(hasTailPoint).U32(tailLength);
  t.Ref(tailEffect, kClassAttachedEffect).U8(warningAnswer);
}

bool CProjectile::Save(CStream& stream) {
  if (!CEffectObject::Save(stream)) return false;
  // The form holds object references, so a stream that is not an archive is marked failed once the
  // base part is written.
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return false;
  }
  CWritingTransfer transfer(stream);
  Transfer(transfer);
  return stream.IsGood();
}

bool CProjectile::Load(CStream& stream) {
  if (!CEffectObject::Load(stream)) return false;
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return false;
  }
  CReadingTransfer transfer(stream);
  Transfer(transfer);
  // The object the reference resolved to is kept only if its class is a player.
  if (!IsPlayerObject(player)) player = nullptr;
  SelectFlightRoutine(flightType);
  return stream.IsGood();
}

void RegisterProjectileServices() {
  projectileCredit.Install(&projectileCreditService);
  sequenceSteps.Install(&sequenceStepService);
  RegisterSequenceStarts();
  RegisterWeatherBehaviour();
  RegisterWeaponShotService();
  RegisterTrainServices();
  RegisterStrikeProjectiles();
}

// Both creation functions use the pooled operator new, so what they make goes back to the same
// pools through operator delete.
void RegisterProjectileClasses() {
  RegisterClassOf<CProjectile>(projectileClass, kClassProjectile, &CreatePooledProjectile);
  RegisterClassOf<CEffectSequencer>(sequencerClass, kClassEffectSequencer, &CreatePooledSequencer);
}
