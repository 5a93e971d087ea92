// What a weapon's shot needs of the projectiles: the path probe, projectiles made, armed,
// launched and steered, and muzzle effects that stand on their own or ride an aircraft.
#include "projectiles/weapon_shot_service.h"

#include "effects/bound_effect.h"
#include "effects/effect.h"
#include "projectiles/projectile.h"
#include "projectiles/shot_probe.h"
#include "subobjects/weapon_shots.h"

namespace {

constexpr i32 kWeaponProbeStep = 0x40;

// The class must match exactly. For any other object the result is null, and the methods below
// that use it then do nothing.
CProjectile* AsProjectile(CGeneric& object) {
  return object.GetClassId() == kClassProjectile ? static_cast<CProjectile*>(&object) : nullptr;
}

// Unlike AsProjectile this accepts derived classes, and a null object gives null.
CMapObject* AsMapObject(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassMapObject) ? static_cast<CMapObject*>(object) : nullptr;
}

class CWeaponShotService : public IWeaponShots {
 public:
  i32 TraceShotPath(const CMapPos& point, CRefPtr<CGeneric>& hit, CGeneric* ignore) override {
    // The leading :: is needed, since the plain name would find this method and hide the free
    // function. The probe step is the same for every weapon.
    return ::TraceShotPath(point, hit, ignore, kWeaponProbeStep, 0, 0);
  }
  CGeneric* CreateProjectile(i32 recordId) override {
    auto* projectile = new CProjectile;
    if (!projectile) return nullptr;
    // If the record cannot be loaded, the new object is released and the caller gets null, so a
    // half-built projectile is never handed out.
    if (!projectile->InitFromRecord(recordId)) {
      projectile->Release();
      return nullptr;
    }
    return projectile;
  }
  void Aim(CGeneric& object, i32 hard, i32 soft, i32 rangeCells, CGeneric* shooter, i8 mountCode,
           u8 index) override {
    CProjectile* projectile = AsProjectile(object);
    if (!projectile) return;
    projectile->Aim(hard, soft, rangeCells, shooter, mountCode, index);
    // The projectile takes its player from the shooter. Without a shooter the player it had is
    // left alone.
    if (shooter) projectile->SetPlayer(shooter->GetPlayer());
  }
  // No class check here, so it places objects of any class, unlike Launch or MoveTo.
  void SetStart(CGeneric& projectile, const CMapPos& at, const CByte3& angles) override {
    SetPlacement(projectile, at, angles);
  }
  void Launch(CGeneric& object, const CMapPos& point) override {
    if (CProjectile* projectile = AsProjectile(object)) projectile->Launch(point);
  }
  void LaunchAt(CGeneric& object, CGeneric* target, i32 side) override {
    // A target that is not a map object reaches the projectile as null. The launch itself still
    // goes ahead.
    if (CProjectile* projectile = AsProjectile(object)) projectile->LaunchAt(AsMapObject(target), side);
  }
  void UpdateBeam(CGeneric& object, CGeneric* target, const CMapPos& impact, i32 side) override {
    if (CProjectile* projectile = AsProjectile(object)) projectile->SetBeamTarget(AsMapObject(target), impact, side, 0);
  }
  void MoveTo(CGeneric& object, const CMapPos& at, const CByte3& angles) override {
    if (CProjectile* projectile = AsProjectile(object)) projectile->FollowMuzzle(at, angles);
  }
  void ReAim(CGeneric& object) override {
    if (CProjectile* projectile = AsProjectile(object)) projectile->UpdateBeamTarget();
  }
  void EndBeam(CGeneric& object) override {
    if (CProjectile* projectile = AsProjectile(object)) projectile->StopBeam();
  }
  // Asking steps the seated effect's lifetime once.
  bool IsEffectFinished(CGeneric& effect) override {
    // An object of another class is never reported as finished. As asking moves the lifetime on, a
    // second question in the same tick would shorten the effect.
    return effect.GetClassId() == kClassEffect && !static_cast<CEffect&>(effect).IsPlaying();
  }
  void SpawnMuzzleEffect(i32 effectRecordId, const CMapPos& at, const CByte3& angles, u16 mask,
                         CGeneric* boundTo) override {
    // With nothing to ride on, the effect stays at the given place and needs no further handling
    // here.
    if (!boundTo) {
      CEffect::Spawn(effectRecordId, mask, at, angles);
      return;
    }
    CBoundEffect* effect = NewEffectOnMap<CBoundEffect>(effectRecordId, mask, at, angles);
    // Without an effect object there is nothing to mark or attach.
    if (!effect) return;
    effect->MarkCellEffectFlags(true);
    effect->AttachTo(boundTo, 0);
    // This method keeps no pointer to the effect, so it gives up its own reference once the effect
    // is attached.
    effect->Release();
  }
};

CWeaponShotService weaponShotService;

}  // namespace

// The installed object has static storage and no fields, so its address stays good and nothing has
// to be set up before the first shot.
void RegisterWeaponShotService() { weaponShots.Install(&weaponShotService); }
