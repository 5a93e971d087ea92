// A beam weapon saved in the middle of continuous fire comes back the same and goes on
// exactly as the one that was never saved.
#include <gtest/gtest.h>

#include <vector>

#include "weapon_fixture.h"

namespace {

using namespace testing_support;

class WeaponBeamSaveTest : public WeaponFixture {
 protected:
  WeaponBeamSaveTest() {
    ParRecord beam = GunRecord("Beam", 13, "Ray");
    beam.fields[37] = Num(25);
    ParRecord ray = ProjectileRecord("Ray", 5, 5);
    ray.fields[46] = Num(30);
    LoadRecords(kClassOwnedObject, {beam, ray, CrewRecord("BeamPart", kClassSubObject, 44, {80, 108, 168})});
    classes.Add<CSubObject>(kClassSubObject);
  }
  // Firing at a point with one beam, seventeen ticks of fire left.
  CWeapon* Firing() {
    CWeapon* gun = Mount("Beam", "Ray");
    gun->fullCircle = 1;
    gun->turnRate = 8;
    gun->AttackPoint(24, 20, 0, 3, 0);
    auto* beam = new CSubObject;
    EXPECT_TRUE(beam->InitFromRecord(GetRecordIdByName("BeamPart")));
    AddToObjectList(gun->beamProjectiles, beam);
    beam->Release();
    gun->fireState = 5;
    gun->phaseTimer = 17;
    gun->phaseLength = 30;
    gun->lastCarrierPos = carrier.position;
    gun->lastCarrierHeading = gun->GetMountDirection();
    gun->impactPoint = gun->aimPoint;
    return gun;
  }
  // The weapon's own form: the carrier saves its slots itself.
  std::vector<u8> Saved(CWeapon* gun) {
    gun->container = nullptr;
    gun->ownerObject = nullptr;
    const std::vector<u8> bytes = SaveObject(gun);
    gun->container = &carrier;
    gun->ownerObject = &carrier;
    return bytes;
  }
};

TEST_F(WeaponBeamSaveTest, ASavedBeamRunsOnAsTheUnsavedOne) {
  // Held by the fixture alone: the stream carries the reference count, and the loaded copy
  // must come back with only the one its caller takes.
  CWeapon* original = Firing();
  const std::vector<u8> bytes = Saved(original);
  ASSERT_FALSE(bytes.empty());
  CRefPtr<CWeapon> loaded;
  loaded.Attach(LoadObject<CWeapon>(bytes, kClassWeapon));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(Saved(loaded.Get()), bytes);
  EXPECT_EQ(loaded->GetRefCount(), 1u);
  loaded->ownerObject = &carrier;
  loaded->container = &carrier;
  bool leftBeam = false;
  for (i32 tick = 1; tick <= 50; ++tick) {
    original->Tick(0);
    loaded->Tick(0);
    leftBeam = leftBeam || original->fireState != 5;
    ASSERT_EQ(Saved(loaded.Get()), Saved(original)) << "tick " << tick;
  }
  EXPECT_TRUE(leftBeam) << "the fire time ran out within the run";
}

}  // namespace
