// CProjectile: a shot in flight. So far what the objects it hits read of it (the object that
// fired it and the player credited with its hits) and the aim and launch that set it off.
#pragma once

#include <cstddef>

#include "core/base_objects.h"
#include "gamedata/class_ids.h"
#include "objects/map_object.h"

class CProjectile : public CMapObject {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* slot) noexcept;

  u32 GetClassId() const override { return kClassProjectile; }
  // The credited player; not counted, players outlive their shots.
  CObjectOwner* GetPlayer() override { return creditedPlayer; }
  i32 SetPlayer(CObjectOwner* player) override;
  CGeneric* GetShooter() const { return shooter.Get(); }
  void SetShooter(CGeneric* object) { shooter.Reset(object); }

  // The flight before launch: target object (counted, may be null), offset, length, options.
  void Aim(CMapObject* target, i32 offset, i32 distance, i32 optionA, i32 optionB, u8 optionC);
  void Launch(const CMapPos& target);
  i32 LaunchAtObject(CMapObject* target, const CMapPos& position, const CMapPos& hitPosition,
                     i32 flag);
  CMapObject* GetAimTarget() const { return aimTarget.Get(); }
  i32 GetFlightDistance() const { return flightDistance; }
  const CMapPos& GetLaunchTarget() const { return launchTarget; }
  bool IsLaunched() const { return launched; }

 private:
  CObjectRef<CGeneric> shooter;
  CObjectOwner* creditedPlayer = nullptr;
  CObjectRef<CMapObject> aimTarget;
  i32 aimOffset = 0;
  i32 flightDistance = 0;
  i32 aimOptions[3] = {};
  CMapPos launchTarget;
  bool launched = false;
};

// Fills the object model's questions about projectiles.
void RegisterProjectileServices();
