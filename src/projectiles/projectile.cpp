// Projectiles come from their own zero-filling pool.
#include "projectiles/projectile.h"

#include "objects/object_pool.h"
#include "objects/object_services.h"
#include "projectiles/weather_behaviour.h"

namespace {

CFixedPool& ProjectilePool() {
  static CFixedPool pool(sizeof(CProjectile), true);
  return pool;
}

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

CProjectileCredit projectileCreditService;

}  // namespace

void* CProjectile::operator new(size_t size) noexcept { return ProjectilePool().Alloc(u32(size)); }

void CProjectile::operator delete(void* slot) noexcept { ProjectilePool().Free(slot); }

i32 CProjectile::SetPlayer(CObjectOwner* player) {
  creditedPlayer = player;
  return 1;
}

void CProjectile::Aim(CMapObject* target, i32 offset, i32 distance, i32 optionA, i32 optionB,
                      u8 optionC) {
  aimTarget.Reset(target);
  aimOffset = offset;
  flightDistance = distance;
  aimOptions[0] = optionA;
  aimOptions[1] = optionB;
  aimOptions[2] = optionC;
}

void CProjectile::Launch(const CMapPos& target) {
  launchTarget = target;
  launched = true;
}

i32 CProjectile::LaunchAtObject(CMapObject* target, const CMapPos& position,
                                const CMapPos& hitPosition, i32 flag) {
  (void)position, (void)flag;
  aimTarget.Reset(target);
  Launch(hitPosition);
  return 1;
}

void RegisterProjectileServices() {
  projectileCredit.Install(&projectileCreditService);
  RegisterWeatherBehaviour();
}
