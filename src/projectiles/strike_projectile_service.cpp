// A strike's projectile, made from the pool and started by its flight type.
#include "projectiles/strike_projectile_service.h"

#include "players/strike_projectiles.h"
#include "projectiles/projectile.h"
#include "projectiles/shot_probe.h"

namespace {

class CStrikeProjectileService final : public IStrikeProjectiles {
 public:
  void FireProjectile(i32 recordId, i32 flightType, const CMapPos& start, const CMapPos& target,
                      CObjectOwner& owner, u16 sideMask) override {
    (void)sideMask;
    auto* projectile = static_cast<CProjectile*>(CreatePooledProjectile());
    // With no projectile to be had the strike's shot is dropped, and the void return tells the
    // caller nothing.
    if (!projectile) return;
    if (projectile->InitFromRecord(recordId)) {
      if (flightType == kStrikeFlightSteep) {
        projectile->LaunchStrike(start, target, &owner, 1);
      } else if (flightType == kStrikeFlightLow) {
        projectile->LaunchLowStrike(start, target, &owner, 1);
      } else {
        // Flight types other than steep and low come here. Launch receives only the target, so the
        // start must already stand in the projectile's position.
        projectile->Aim(0, 0, 0, nullptr, 0, 0);
        SetPlacement(*projectile, start, CByte3{});
        projectile->SetPlayer(&owner);
        projectile->Launch(target);
      }
    }
    // Reached after a launch and after a failed record alike; the pointer must not be used past
    // this call.
    projectile->Release();
  }
};

CStrikeProjectileService strikeProjectileService;

}  // namespace

void RegisterStrikeProjectiles() { strikeProjectiles.Install(&strikeProjectileService); }
