// CProjectile: a shot in flight. So far only what the objects it hits read of it: the object
// that fired it and the player credited with its hits.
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

 private:
  CObjectRef<CGeneric> shooter;
  CObjectOwner* creditedPlayer = nullptr;
};

// Fills the object model's questions about projectiles.
void RegisterProjectileServices();
