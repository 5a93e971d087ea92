// Weapons: their kind and ratings by type, the ammunition they get when fitted, refills, the
// part mounted on them and their stream form.
#include <gtest/gtest.h>

#include "sub_object_fixture.h"
#include "support/sub_object_form_writer.h"

namespace {

using namespace testing_support;

class WeaponTest : public SubObjectTest {
 protected:
  WeaponTest() {
    std::vector<ParRecord> records;
    for (u32 type = 0; type <= 14; ++type)
      records.push_back(WeaponRecord("Type" + std::to_string(type), type, 5, "Shell"));
    records.push_back(WeaponRecord("Unloaded", 2, 5));
    ParRecord mortar = WeaponRecord("Mortar", 3, 5, "Lob");
    ParRecord turret = WeaponRecord("Turret", 2, 3, "Shell");
    Link(turret, 21, "Type8");
    records.insert(records.end(), {mortar, turret, ProjectileRecord("Shell", 30, 10),
                                   ProjectileRecord("ShellMk2", 40, 12),
                                   ProjectileRecord("Lob", 20, 20)});
    records.back().fields[40] = Num(1);  // the lob flies its first variant
    ParRecord tank = VehicleRecord("Tank", kClassOwnedObject);
    Link(tank, 45, "Turret");
    records.push_back(tank);
    LoadRecords(kClassOwnedObject, records);
  }
  CWeapon* Loaded(const std::string& record) {
    weapon.Attach(new CWeapon);
    EXPECT_TRUE(weapon->InitFromRecord(GetRecordIdByName(record.c_str())));
    weapon->projectileRecord = i32(RecordValue(*weapon, kWeaponValueAmmoType));
    return weapon.Get();
  }
  CRefPtr<CWeapon> weapon;
};

TEST_F(WeaponTest, KindAndRatingsFollowTheType) {
  // Kind by type 0..14; the ratings come from the ammunition for the rated types.
  const i32 kinds[15] = {1, 1, 2, 4, 5, 6, 7, 8, 9, 10, 1, 1, 0, 11, 1};
  const bool rated[15] = {false, true, true, true, true, true, false, false,
                          true, true, false, false, false, true, false};
  for (u32 type = 0; type <= 14; ++type) {
    SCOPED_TRACE(type);
    CWeapon* part = Loaded("Type" + std::to_string(type));
    EXPECT_EQ(part->GetWeaponKind(), kinds[type]);
    EXPECT_EQ(part->GetFirepowerA(), rated[type] ? 30 : -1);
    EXPECT_EQ(part->GetFirepowerB(), rated[type] ? 10 : -1);
  }
  EXPECT_EQ(Loaded("Mortar")->GetWeaponKind(), 3) << "its projectile flies the first variant";
  CWeapon* unloaded = Loaded("Unloaded");
  EXPECT_EQ(unloaded->projectileRecord, -1);
  EXPECT_EQ(unloaded->GetFirepowerA(), -1);
}

TEST_F(WeaponTest, FittedWeaponsTakeTheOwnersAmmunition) {
  red.upgrades[GetRecordIdByName("Shell")] = GetRecordIdByName("ShellMk2");
  COwnedObject* tank = Create("Tank", &red);
  CWeapon* turret = RealWeapon(tank, 0);
  ASSERT_NE(turret, nullptr);
  EXPECT_EQ(turret->projectileRecord, GetRecordIdByName("ShellMk2"));
  EXPECT_EQ(turret->ammo, 3);
  EXPECT_EQ(turret->fireState, 0);
  CGeneric* mounted = turret->GetWeapon(0);
  ASSERT_NE(mounted, nullptr);
  EXPECT_EQ(mounted->recordId, GetRecordIdByName("Type8"));
  EXPECT_EQ(turret->GetAmmo(), 8) << "with the mounted part's";
  EXPECT_EQ(turret->GetMaxAmmo(), 8);
  EXPECT_EQ(tank->FindMountIndex(mounted), 1);

  struct TNoResearch : CObjectOwner {} nobody;
  COwnedObject* bare = Create("Tank", &nobody);
  EXPECT_EQ(RealWeapon(bare, 0)->ammo, 0) << "without a version of the ammunition";
  EXPECT_EQ(RealWeapon(bare, 0)->fireState, 1);
  RealWeapon(bare, 0)->Resupply(GetRecordIdByName("Shell"), 2, 1);
  EXPECT_EQ(RealWeapon(bare, 0)->ammo, 2);
  EXPECT_EQ(RealWeapon(bare, 0)->fireState, 0);
  RealWeapon(bare, 0)->Resupply(GetRecordIdByName("Shell"), 1, 0);
  EXPECT_EQ(RealWeapon(bare, 0)->ammo, 1);
}

TEST_F(WeaponTest, StreamFormLaysOutTheFieldTable) {
  CWeapon* part = Loaded("Type2");
  part->ammo = 4;
  part->fireState = 2;
  part->mountOffset = CMapPos{};
  part->mountOffset.x = 7;
  part->mountOffset.z = 300;
  WeaponForm form;
  form.generic.base.flags = part->flags;
  form.generic.record = "Type2";
  form.mountOffset[0] = 7;
  form.mountOffset[2] = 300;
  form.fireState = 2;
  form.weaponFlags = 1;
  form.projectile = "Shell";
  form.ammo = 4;
  const std::vector<u8> bytes = SaveObject(part);
  EXPECT_EQ(bytes, FirstReference(1, kClassWeapon, BuildWeaponData(form)));

  CRefPtr<CWeapon> loaded;
  loaded.Attach(LoadObject<CWeapon>(bytes, kClassWeapon));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->ammo, 4);
  EXPECT_EQ(loaded->projectileRecord, GetRecordIdByName("Shell"));
  EXPECT_EQ(SaveObject(loaded.Get()), bytes);
}

}  // namespace
