// Which hits stop a steered missile: it flies through its shooter and its shooter's units
// and stops on anything else; without a shooter it stops on the first object.
#include <gtest/gtest.h>

#include "projectile_fixture.h"

namespace {

using namespace testing_support;

// Counts the damage calls and answers 0 without passing them to the crate, so a hit changes
// nothing else. The owner is what decides whether a missile treats it as its shooter's.
class TFlier : public TCrate {
 public:
  i32 IsAircraft() override { return 1; }
  CObjectOwner* GetPlayer() override { return owner; }
  i32 TakeDamageFrom(CGeneric*, const CMapPos&, const CByte3&, i32, i32, i32, i32, i32,
                     i32) override {
    ++hits;
    return 0;
  }
  CObjectOwner* owner = nullptr;
  i32 hits = 0;
};

class TFlyingUnit : public TFlier {
 public:
  u32 GetClassId() const override { return kClassUnit; }
};

TEST_F(ProjectileTest, AMissilePassesItsShooterAndItsUnitsButStopsOnOthers) {
  LoadRecords(0x201, {ShotRecord("Missile", {.type = 3, .variant = 1, .speed = 64, .range = 60}),
                      CrateRecord()});
  // Reports every unit as still airborne, in keeping with the height of 3000 they are placed at
  // below.
  objectServices.unitHasLanded = [](CGeneric&) { return false; };
  CObjectOwner own;
  CObjectOwner other;
  // The three fliers stand in the missile's path in cells 20, 24 and 28, and it starts in cell 16.
  // With a shooter it must pass the first two and strike the third; without one, the first flier
  // stops it and the others stay untouched.
  for (bool withShooter : {true, false}) {
    auto place = [&](TFlier* flier, i32 x, CObjectOwner* owner) {
      EXPECT_TRUE(flier->InitFromRecord(GetRecordIdByName("Crate")));
      flier->owner = owner;
      flier->PlaceAtCell(x, 16, 0, 0, 1);
      flier->SetPosition(CMapPos{flier->position.x, flier->position.y, 3000}, CByte3{}, 3);
      cellMaps.flier[CellIndex(x, 16)] = 1;
      return flier;
    };
    TFlier* shooter = place(new TFlier, 20, &own);
    TFlier* ownUnit = place(new TFlyingUnit, 24, &own);
    TFlier* enemy = place(new TFlyingUnit, 28, &other);
    CProjectile* missile = ShotAt("Missile", CMapPos{0x1080, 0x1080, 3000}, 64, 0);
    if (withShooter) missile->SetShooter(shooter);
    missile->Launch(CMapPos{0x3080, 0x1080, 3000});
    // The tick limit ends the loop even if the missile never leaves the grid, and the counts below
    // then show the failure.
    for (i32 tick = 0; tick < 200 && missile->IsInBlockGrid(); ++tick) missile->Tick(0);
    EXPECT_EQ(shooter->hits, withShooter ? 0 : 1);
    EXPECT_EQ(ownUnit->hits, 0);
    EXPECT_EQ(enemy->hits, withShooter ? 1 : 0);
    missile->Release();
    for (TFlier* flier : {shooter, ownUnit, enemy}) {
      flier->Remove(0, nullptr);
      flier->Release();
    }
  }
}

}  // namespace
