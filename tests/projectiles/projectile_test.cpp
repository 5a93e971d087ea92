// A projectile's kill is credited through the object model's hooks: to its shooter's player,
// or to the projectile's own credited player when it has no shooter.
#include "projectiles/projectile.h"

#include <gtest/gtest.h>

#include "objects/map_object_fixture.h"

namespace {

using namespace testing_support;

class TGunner : public TCrate {
 public:
  CObjectOwner* GetPlayer() override { return &player; }
  CObjectOwner player;
};

class TTarget : public TCrate {
 public:
  void NotifyDestroyed(i32, CObjectOwner* killer) override { creditedTo = killer; }
  CObjectOwner* creditedTo = nullptr;
};

TEST_F(MapObjectTest, AProjectileCreditsItsShooterOrItsOwnPlayer) {
  RegisterProjectileServices();
  LoadRecords(0x201, {Armoured("Crate", "Small", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 10)});
  TGunner* gunner = Make<TGunner>("Crate");
  CObjectOwner bomber;
  for (bool withShooter : {true, false}) {
    CProjectile* shot = new CProjectile;
    shot->SetPlayer(&bomber);
    if (withShooter) shot->SetShooter(gunner);
    TTarget* target = Make<TTarget>("Crate");
    target->PlaceAtCell(5, 5, 0, 0, 1);
    target->AddRef();
    EXPECT_EQ(target->TakeDamageFrom(shot, target->position, target->angles, -1, 10, 0, 0, 0, 0),
              kDestroyedAnswer);
    EXPECT_EQ(target->creditedTo, withShooter ? &gunner->player : &bomber);
    target->Release();
    target->Release();
    shot->Release();
  }
  EXPECT_EQ(gunner->GetRefCount(), 1u);  // the shots let go of their shooter
  gunner->Release();
}

}  // namespace
