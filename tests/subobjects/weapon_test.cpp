// Weapons: their kind and ratings by type, the ammunition they get when fitted, refills, the
// part mounted on them and their stream form.
#include <gtest/gtest.h>

#include "sub_object_fixture.h"
#include "support/sub_object_form_writer.h"

namespace {

using namespace testing_support;

// Checks what a weapon takes from its records and what it gets from the vehicle it is fitted to.
// Loaded builds a bare weapon from a record, which is enough for kinds, ratings, costs and flags.
// Create builds a whole vehicle for an owner, and there the ammunition depends on which version
// that owner has. The last test writes a weapon with most of its state set, compares the bytes
// with a form built by hand, and reads them back.
class WeaponTest : public SubObjectTest {
 protected:
  WeaponTest() {
    std::vector<ParRecord> records;
    // One record for each type from 0 to 14, so the tables below can be indexed by type.
    for (u32 type = 0; type <= 14; ++type)
      records.push_back(WeaponRecord("Type" + std::to_string(type), type, 5, "Shell"));
    records.push_back(WeaponRecord("Unloaded", 2, 5));
    ParRecord mortar = WeaponRecord("Mortar", 3, 5, "Lob");
    ParRecord turret = WeaponRecord("Turret", 2, 3, "Shell");
    // Field 21 mounts a second weapon on the turret, which adds its five rounds to the turret's
    // three.
    Link(turret, 21, "Type8");
    records.insert(records.end(), {mortar, turret, ProjectileRecord("Shell", 30, 10),
                                   ProjectileRecord("ShellMk2", 40, 12),
                                   ProjectileRecord("Lob", 20, 20)});
    // This relies on the lob being the last record inserted above; a record added after it would
    // receive the variant instead.
    records.back().fields[40] = Num(1);  // the lob flies its first variant
    ParRecord tank = VehicleRecord("Tank", kClassOwnedObject);
    Link(tank, 45, "Turret");
    records.push_back(tank);
    // Covers salvo values around and beyond the barrel count, including 0 and a value larger than
    // the number of barrels.
    for (u32 salvo : {0u, 1u, 2u, 7u})
      for (u32 barrels : {1u, 3u}) {
        ParRecord gun = WeaponRecord(SalvoName(salvo, barrels), 2, 5, "Shell");
        gun.fields[26] = Num(barrels);
        gun.fields[36] = Num(salvo);
        records.push_back(gun);
      }
    ParRecord single = WeaponRecord("Single", 2, 1, "Shell");
    // Field 34 is the hard damage bonus and field 37 the reload time used by the damage rate test.
    single.fields[34] = Num(5);
    single.fields[37] = Num(10);
    ParRecord magazine = single;
    magazine.name = "Magazine";
    // The only difference from Single, and enough to turn the rate from damage per shot into
    // damage over time.
    magazine.fields[40] = Num(4);
    ParRecord pieced = WeaponRecord("Pieced", 2, 10, "Rocket");
    pieced.fields[24] = Num(2);
    // This is the fixed elevation that the mounted pieces are expected to copy.
    pieced.fields[25] = Num(20);
    ParRecord rocket = ProjectileRecord("Rocket", 30, 10);
    Link(rocket, 43, "Piece");
    ParRecord launcher = VehicleRecord("Launcher", kClassOwnedObject);
    Link(launcher, 45, "Pieced");
    records.insert(records.end(), {single, magazine, pieced, rocket, launcher,
                                   CrewRecord("Piece", kClassPassive, 44, {}),
                                   CrewRecord("BeamPart", kClassSubObject, 44, {80, 108, 168})});
    LoadRecords(kClassOwnedObject, records);
    classes.Add<TPiece>(kClassPassive).Add<CSubObject>(kClassSubObject);
  }
  // The constructor and the cost test both build names here, so the records and their lookups
  // cannot drift apart.
  static std::string SalvoName(u32 salvo, u32 barrels) {
    return "Salvo" + std::to_string(salvo) + "x" + std::to_string(barrels);
  }
  // Ammunition pieces are plain passives to the weapon.
  struct TPiece : CMapObject {
    u32 GetClassId() const override { return kClassPassive; }
  };
  // Takes the projectile straight from the record, with no owner and so no upgrades. A record that
  // names no projectile yields -1.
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
    // A type without ratings reports -1 even though its record names the same shell.
    EXPECT_EQ(part->GetFirepowerA(), rated[type] ? 30 : -1);
    EXPECT_EQ(part->GetFirepowerB(), rated[type] ? 10 : -1);
  }
  // The mortar is of type 3, which gives kind 4 with an ordinary shell; the variant set on its
  // projectile changes that to 3.
  EXPECT_EQ(Loaded("Mortar")->GetWeaponKind(), 3) << "its projectile flies the first variant";
  CWeapon* unloaded = Loaded("Unloaded");
  EXPECT_EQ(unloaded->projectileRecord, -1);
  EXPECT_EQ(unloaded->GetFirepowerA(), -1);
}

TEST_F(WeaponTest, FittedWeaponsTakeTheOwnersAmmunition) {
  // The upgrade table maps a record to the version its owner uses now, so a new tank is fitted
  // with the second shell although its record names the first.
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
  // The turret's own count is 3 and the mounted weapon's is 5; both totals include the part on
  // top.
  EXPECT_EQ(turret->GetAmmo(), 8) << "with the mounted part's";
  EXPECT_EQ(turret->GetMaxAmmo(), 8);
  EXPECT_EQ(tank->FindMountIndex(mounted), 1);

  // This owner adds nothing to the base class, so it offers no version of the shell and the turret
  // starts empty, in state 1.
  struct TNoResearch : CObjectOwner {} nobody;
  COwnedObject* bare = Create("Tank", &nobody);
  EXPECT_EQ(RealWeapon(bare, 0)->ammo, 0) << "without a version of the ammunition";
  EXPECT_EQ(RealWeapon(bare, 0)->fireState, 1);
  RealWeapon(bare, 0)->Resupply(GetRecordIdByName("Shell"), 2, 1);
  EXPECT_EQ(RealWeapon(bare, 0)->ammo, 2);
  // The first rounds to arrive bring the weapon out of its wait and back to idle.
  EXPECT_EQ(RealWeapon(bare, 0)->fireState, 0);
  RealWeapon(bare, 0)->Resupply(GetRecordIdByName("Shell"), 1, 0);
  EXPECT_EQ(RealWeapon(bare, 0)->ammo, 1);
}

TEST_F(WeaponTest, ShotCostFollowsTheSalvoModeAndNeverFallsToZero) {
  struct Case {
    u32 salvo;
    u32 barrels;
    i32 cost;
  };
  // The costs fit the barrels divided by the salvo value, rounded down and never below 1: 3 / 1 is
  // 3, 3 / 2 is 1, and 3 / 7 would be 0 but becomes 1. A salvo value of 0 costs one round.
  for (Case c : {Case{0, 1, 1}, Case{0, 3, 1}, Case{1, 1, 1}, Case{1, 3, 3}, Case{2, 1, 1},
                 Case{2, 3, 1}, Case{7, 1, 1}, Case{7, 3, 1}}) {
    SCOPED_TRACE(SalvoName(c.salvo, c.barrels));
    CWeapon* gun = Loaded(SalvoName(c.salvo, c.barrels));
    EXPECT_EQ(gun->shotCost, c.cost);
    EXPECT_EQ(gun->barrelCount, i32(c.barrels));
  }
}

TEST_F(WeaponTest, TheTypeSetsFlagsAndHoldFire) {
  struct Case {
    u32 type;
    u16 flags;
    u8 holdFire;
  };
  const u16 supply = kWeaponUsesSupply;
  for (Case c : {Case{0, u16(supply | kWeaponElevates), 0},
                 Case{2, u16(supply | kWeaponTraverses | kWeaponElevates), 0},
                 Case{4, u16(supply | kWeaponTraverses), 1}, Case{5, u16(supply | kWeaponTraverses), 1},
                 Case{6, u16(supply | kWeaponInterceptsKind1), 1},
                 Case{7, u16(supply | kWeaponInterceptsKind2), 1}, Case{9, supply, 0},
                 Case{12, supply, 1}, Case{13, u16(supply | kWeaponTraverses | kWeaponElevates), 0}}) {
    SCOPED_TRACE(c.type);
    CWeapon* gun = Loaded("Type" + std::to_string(c.type));
    EXPECT_EQ(gun->weaponFlags, c.flags);
    EXPECT_EQ(gun->GetHoldFire(), c.holdFire);
    // These starting values do not depend on the type, so they are checked alike in every case.
    EXPECT_EQ(gun->arc, 1);
    EXPECT_EQ(gun->hitSide, kNoHitSide);
    EXPECT_EQ(gun->rangeDirty, 1u);
  }
  // This weapon is of type 2, which has the flag in the table above, so its absence comes from the
  // record's elevation fields.
  EXPECT_EQ(Loaded("Pieced")->weaponFlags & kWeaponElevates, 0) << "a fixed elevation does not elevate";
}

TEST_F(WeaponTest, DamageRateIsPerShotOnlyForASingleSuppliedRound) {
  // (30 + bonus 5) per shot; over the reload of 10 ticks at 20 ticks a second otherwise.
  EXPECT_EQ(Loaded("Single")->GetHardDamageRate(), 35);
  // With a reload of 10 ticks there are two shots a second, so 35 becomes 70. The soft rate is 10
  // * 2 = 20, which shows that the bonus counts for hard damage only.
  EXPECT_EQ(Loaded("Magazine")->GetHardDamageRate(), 70);
  EXPECT_EQ(Loaded("Magazine")->GetSoftDamageRate(), 20);
  EXPECT_EQ(Loaded("Type0")->GetHardDamageRate(), -1) << "an unrated type";
}

TEST_F(WeaponTest, VisiblePiecesCapTheAmmunitionAtTheSeats) {
  COwnedObject* launcher = Create("Launcher", &red);
  CWeapon* gun = RealWeapon(launcher, 0);
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->ammoPieceRecord, GetRecordIdByName("Piece"));
  // The record allows ten rounds, but each needs a visible piece and there are five inner seats.
  EXPECT_EQ(gun->ammo, 5);
  EXPECT_EQ(gun->CountPieces(), 5);
  EXPECT_EQ(gun->innerSeats[0]->angles.values[1], 20) << "pieces of a fixed elevation take it";
  EXPECT_EQ(gun->mountCode, 0);
  EXPECT_EQ(RealWeapon(Create("Tank", &red), 0)->GetWeapon(0) != nullptr, true);
  // The mount code tells the two levels apart: 0 for a weapon on the vehicle and 1 for one mounted
  // on another weapon.
  EXPECT_EQ(static_cast<CWeapon*>(RealWeapon(Create("Tank", &red), 0)->GetWeapon(0))->mountCode, 1);
}

TEST_F(WeaponTest, StreamFormLaysOutTheFieldTable) {
  // A beam weapon caught firing: its target, its beam list and its caches all travel.
  CWeapon* part = Loaded("Type13");
  auto* beam = new CSubObject;
  ASSERT_TRUE(beam->InitFromRecord(GetRecordIdByName("BeamPart")));
  part->ammo = 4;
  part->fireState = 5;
  // Negative values are used on purpose, because they show the width of each field in the stream:
  // -3 here fills 32 bits, the retarget timer's -1 becomes 0xFFFF and the mount code's -3 a single
  // byte.
  part->stateTimer = -3;
  part->phaseTimer = 17;
  part->phaseLength = 40;
  part->retargetTimer = -1;
  part->burstDelay = 2;
  part->reloadTimer = 9;
  part->nextBarrel = 1;
  part->mountCode = -3;
  part->shotsLeft = -1;
  part->attackingPoint = 1;
  part->arc = 2;
  // Attach takes over the reference that came with new, and adding the beam to the list below
  // takes a second one. That makes the count of 2 expected in the form.
  part->target.Attach(beam);
  part->hitSide = 3;
  part->aimPoint = CMapPos{0x1280, 0x0A80, 0x2010};
  part->lastCarrierHeading = 200;
  part->muzzleHeight = 77;
  AddToObjectList(part->beamProjectiles, beam);
  part->lineHitSomething = 1;
  part->pathCacheResult = 5;
  part->pathCacheHeading = 64;
  part->mountOffset = CMapPos{};
  part->mountOffset.x = 7;
  part->mountOffset.z = 300;
  // The expected form is filled with literal values, not copied from the weapon, so a field
  // written in the wrong place or width shows up. Fields not set here keep the form's defaults.
  WeaponForm form;
  form.generic.base.flags = part->flags;
  form.generic.record = "Type13";
  form.mountOffset[0] = 7;
  form.mountOffset[2] = 300;
  form.fireState = 5;
  form.stateTimer = u32(-3);
  form.weaponFlags = kWeaponUsesSupply | kWeaponTraverses | kWeaponElevates;
  form.phaseTimer = 17;
  form.phaseLength = 40;
  form.retargetTimer = 0xFFFF;
  form.burstDelay = 2;
  form.projectile = "Shell";
  form.ammo = 4;
  form.reloadTimer = 9;
  form.nextBarrel = 1;
  form.mountCode = u8(-3);
  form.shotsLeft = u32(-1);
  form.attackingPoint = 1;
  form.arc = 2;
  GenericForm beamForm;
  beamForm.base.flags = beam->flags;
  beamForm.base.referenceCount = 2;  // the target and the beam list
  beamForm.record = "BeamPart";
  beamForm.variant = beam->variant;
  SubObjectForm beamPart;
  beamPart.generic = beamForm;
  // The weapon is object 1 in the stream and the beam object 2. The beam is written in full where
  // it is first met, as the target, and the list then only refers back to its number.
  form.target = FirstReference(2, kClassSubObject, BuildSubObjectData(beamPart));
  form.hitSide = 3;
  form.aimPoint[0] = 0x1280;
  form.aimPoint[1] = 0x0A80;
  form.aimPoint[2] = 0x2010;
  form.lastCarrierHeading = 200;
  form.muzzleHeight = 77;
  form.beamList = true;
  // Taken from the live list, since its growth step is not something this test sets.
  form.beamGrowBy = u32(part->beamProjectiles->GetGrowBy());
  form.beamProjectiles = {LaterReference(2)};
  form.lineHitSomething = 1;
  form.pathCacheHeading = 64;
  form.pathCacheResult = 5;
  const std::vector<u8> bytes = SaveObject(part);
  EXPECT_EQ(bytes, FirstReference(1, kClassWeapon, BuildWeaponData(form)));

  CRefPtr<CWeapon> loaded;
  loaded.Attach(LoadObject<CWeapon>(bytes, kClassWeapon));
  ASSERT_TRUE(loaded);
  // The code travels as one byte, so reading it without its sign would give 253.
  EXPECT_EQ(loaded->mountCode, -3);
  ASSERT_NE(loaded->beamProjectiles, nullptr);
  ASSERT_EQ(loaded->beamProjectiles->GetSize(), 1);
  EXPECT_EQ((*loaded->beamProjectiles)[0].Get(), loaded->target.Get()) << "one object behind both";
  // Saving the loaded weapon again covers the fields not checked one by one: a value lost or
  // changed in reading would alter the bytes.
  EXPECT_EQ(SaveObject(loaded.Get()), bytes);
}

}  // namespace
