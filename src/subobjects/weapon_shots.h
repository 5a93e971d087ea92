// What a weapon asks of the projectiles library above it: the probe of a shot's path, and
// creating, arming, launching and steering its projectiles and the muzzle effects that
// stand alone. The bodies are what a weapon sees while nothing serves them: every path is
// free, no projectile is made.
#pragma once

#include "core/base_objects.h"
#include "core/service.h"
#include "platform/types.h"

class CGeneric;

// Probe answers a weapon tests for; any other answer is free air.
inline constexpr i32 kShotProbeHit = 3;
inline constexpr i32 kShotProbeOutside = 4;

class IWeaponShots {
 public:
  virtual ~IWeaponShots() = default;
  // One point of a shot's path; hit is released first and receives the object met (null for
  // terrain). ignore is the shooter's carrier.
  virtual i32 TraceShotPath(const CMapPos& point, CRefPtr<CGeneric>& hit, CGeneric* ignore) {
    (void)point, (void)ignore;
    hit.Reset(nullptr);
    return 0;
  }
  // A new projectile initialised from the record, with one reference, or null.
  virtual CGeneric* CreateProjectile(i32 recordId) { (void)recordId; return nullptr; }
  virtual void Aim(CGeneric& projectile, i32 hard, i32 soft, i32 rangeCells, CGeneric* shooter,
                   i8 mountCode, u8 index) {
    (void)projectile, (void)hard, (void)soft, (void)rangeCells, (void)shooter, (void)mountCode, (void)index;
  }
  virtual void SetStart(CGeneric& projectile, const CMapPos& at, const CByte3& angles) {
    (void)projectile, (void)at, (void)angles;
  }
  virtual void Launch(CGeneric& projectile, const CMapPos& point) { (void)projectile, (void)point; }
  virtual void LaunchAt(CGeneric& projectile, CGeneric* target, i32 side) {
    (void)projectile, (void)target, (void)side;
  }
  virtual void UpdateBeam(CGeneric& projectile, CGeneric* object, const CMapPos& impact, i32 side) {
    (void)projectile, (void)object, (void)impact, (void)side;
  }
  virtual void MoveTo(CGeneric& projectile, const CMapPos& at, const CByte3& angles) {
    (void)projectile, (void)at, (void)angles;
  }
  virtual void ReAim(CGeneric& projectile) { (void)projectile; }
  virtual void EndBeam(CGeneric& projectile) { (void)projectile; }
  // Whether a muzzle effect kept in a weapon's seat has played to its end.
  virtual bool IsEffectFinished(CGeneric& effect) { (void)effect; return false; }
  // A muzzle effect on its own at a point, visible to mask; bound to boundTo when not null.
  virtual void SpawnMuzzleEffect(i32 effectRecordId, const CMapPos& at, const CByte3& angles, u16 mask,
                                 CGeneric* boundTo) {
    (void)effectRecordId, (void)at, (void)angles, (void)mask, (void)boundTo;
  }
};

extern CServiceSlot<IWeaponShots> weaponShots;
