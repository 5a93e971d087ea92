// Ammunition of owned objects: the aggregates over weapons, mounted parts, gunners and
// mines, and the refills from the owner's current ammunition records.
#include <gtest/gtest.h>

#include "crew_fixture.h"

namespace {

using namespace testing_support;

// The value has bit 12 set along with bit 0, the plain flag that other loadouts use. A part with
// it still counts its rounds, but it is left out of UsesSupply, NeedsResupply and
// RefillSupplyWeapons, and RefillOtherWeapons takes it instead.
constexpr u16 kExempt = 1u << 12 | 1u;

// The cases fill this by position, so the field order matters: {3, 1, 2, 7, 100} is 3 rounds,
// flags 1, kind 2, rating 7 and height 100. Fields left out keep their defaults, so {5} is a full,
// unrated gun.
struct PartLoadout {
  i32 ammo = 0;
  u16 flags = 1;
  i32 kind = 2;
  // Below zero means that the part has no rating, and Apply then sets both ratings to -1.
  i32 rating = -1;
  i32 height = 0;
};

class AmmunitionTest : public FakeCrewTest {
 protected:
  // The tests' expected totals rest on the limits set here: a Gun holds 5 rounds, a Rifleman 10
  // and the Layer 4 mines.
  AmmunitionTest() {
    ParRecord rifleman = HumanRecord("Rifleman", 1);
    rifleman.fields[29] = Num(1);
    rifleman.fields[40] = Num(10);
    Link(rifleman, 28, "Bullet");
    ParRecord layer = VehicleRecord("Layer", kClassMiner);
    Link(layer, 111, "Mine");
    layer.fields[112] = Num(4);
    // Seats 0 and 1 of the Frame are gunner seats and seat 2 is a passenger seat, so the seat
    // index passed to SeatGunner decides whether the human counts.
    LoadRecords(kClassOwnedObject,
                {VehicleRecord("Frame", kClassOwnedObject, {Seat(2), Seat(3), Seat(20)}), layer,
                 WeaponRecord("Gun", 2, 5, "Shell"), rifleman, ProjectileRecord("Shell", 30, 10),
                 ProjectileRecord("ShellMk2", 40, 10), ProjectileRecord("Bullet", 1, 5),
                 ProjectileRecord("Mine", 1, 1)});
  }

  // The loadout is applied after InitFromRecord so that its values have the last word over the
  // record's. The local reference ends on return, so the returned pointer relies on the object
  // keeping the weapon.
  TWeapon* FitGun(COwnedObject* object, i32 slot, const PartLoadout& loadout) {
    CRefPtr<TWeapon> gun;
    gun.Attach(new TWeapon);
    EXPECT_TRUE(gun->InitFromRecord(GetRecordIdByName("Gun")));
    Apply(*gun, loadout);
    EXPECT_TRUE(object->SetWeapon(gun.Get(), slot, 0));
    return gun.Get();
  }
  // The part goes onto another weapon instead of into a slot of the object. Callers write through
  // the returned pointer, for example to set its range.
  TWeapon* MountOn(TWeapon* gun, const PartLoadout& loadout) {
    CRefPtr<TWeapon> sub;
    sub.Attach(new TWeapon);
    EXPECT_TRUE(sub->InitFromRecord(GetRecordIdByName("Gun")));
    Apply(*sub, loadout);
    gun->SetWeapon(sub.Get(), -1, 0);
    return sub.Get();
  }
  // Seating takes both calls, with the same seat index. Tests that read aggregates afterwards call
  // UpdateCrewFlags first.
  THuman* SeatGunner(COwnedObject* object, i32 seat, const PartLoadout& loadout) {
    CRefPtr<THuman> human;
    human.Attach(new THuman);
    EXPECT_TRUE(human->InitFromRecord(GetRecordIdByName("Rifleman")));
    Apply(*human, loadout);
    EXPECT_TRUE(object->SeatCrewMember(human.Get(), seat));
    object->SeatHuman(human.Get(), seat, 0);
    return human.Get();
  }
  // This is a template because weapons and humans are separate types that share these field names.
  template <class T>
  static void Apply(T& part, const PartLoadout& loadout) {
    part.ammo = loadout.ammo;
    part.ammoFlags = loadout.flags;
    part.kind = loadout.kind;
    part.ratingA = loadout.rating;
    // The second rating is one above the first so that mixing up the two shows: rating 7 must give
    // firepower 7 and 8. An unrated part stays at -1 instead of becoming 0.
    part.ratingB = loadout.rating < 0 ? -1 : loadout.rating + 1;
    part.height = loadout.height;
  }
};

TEST_F(AmmunitionTest, AggregatesOverWeaponsMountedPartsAndGunners) {
  struct Case {
    const char* name;
    std::vector<PartLoadout> guns;
    std::vector<PartLoadout> mounted;  // on the gun of slot 0
    std::vector<PartLoadout> gunners;
    u16 ammo, maxAmmo;
    bool usesSupply, needsResupply, armed, kind9;
    i32 firepowerA, firepowerB, height;
  };
  // In "gun and gunner" the rounds are the gun's 5 of 5, yet the gunner's 4 of 10 still asks for
  // resupply. Firepower adds up to 7 + 2 = 9 and 8 + 3 = 11, while the height is the larger of 100
  // and 300. In "gunners only" the rounds are 4 + 10 = 14 of 20, and the unrated gunner takes
  // nothing off the firepower. A mounted part adds firepower and height but no rounds.
  const Case cases[] = {
      {"nothing", {}, {}, {}, 0, 0, false, false, false, false, -1, -1, -1},
      {"one gun", {{3, 1, 2, 7, 100}}, {}, {}, 3, 5, true, true, true, false, 7, 8, 100},
      {"full gun", {{5, 1, 2, 7, 100}}, {}, {}, 5, 5, true, false, true, false, 7, 8, 100},
      {"exempt gun", {{3, kExempt, 2, 7, 100}}, {}, {}, 3, 5, false, false, true, false, 7, 8, 100},
      // With a weapon fitted only the weapons count towards the ammunition.
      {"gun and gunner", {{5, 1, 2, 7, 100}}, {}, {{4, 1, 1, 2, 300}}, 5, 5, true, true, true,
       false, 9, 11, 300},
      {"gunners only", {}, {}, {{4, 1, 1, 2, 30}, {10, 1, 1, -1, 50}}, 14, 20, true, true, true,
       false, 2, 3, 50},
      {"unarmed gunner", {}, {}, {{10, 1, 0, -1, 0}}, 10, 10, true, false, false, false, -1, -1, 0},
      // The mounted part is higher and of kind 9 while the interceptor under it is unarmed.
      {"mounted part", {{5, 1, 7, -1, 100}}, {{5, 1, 9, 4, 500}}, {}, 5, 5, true, false, true,
       true, 4, 5, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COwnedObject* frame = Create("Frame", &red);
    for (size_t i = 0; i < c.guns.size(); ++i) FitGun(frame, i32(i), c.guns[i]);
    // A case with mounted parts needs a gun in slot 0 to carry them.
    for (const PartLoadout& loadout : c.mounted) MountOn(Weapon(frame, 0), loadout);
    for (size_t i = 0; i < c.gunners.size(); ++i) SeatGunner(frame, i32(i), c.gunners[i]);
    frame->UpdateCrewFlags();
    EXPECT_EQ(frame->GetAmmo(), c.ammo);
    EXPECT_EQ(frame->GetMaxAmmo(), c.maxAmmo);
    EXPECT_EQ(frame->UsesSupply(), c.usesSupply);
    EXPECT_EQ(frame->NeedsResupply(), c.needsResupply);
    EXPECT_EQ(frame->HasArmedWeapon(), c.armed);
    EXPECT_EQ(frame->HasWeaponKind9(), c.kind9);
    EXPECT_EQ(frame->GetFirepowerA(), c.firepowerA);
    EXPECT_EQ(frame->GetFirepowerB(), c.firepowerB);
    EXPECT_EQ(frame->GetMaxFiringHeight(), c.height);
  }
}

TEST_F(AmmunitionTest, TheLongestRangeCountsMountedPartsAndGunnersInCells) {
  COwnedObject* frame = Create("Frame", &red);
  EXPECT_EQ(frame->GetMaxRange(), -1) << "no weapon";
  EXPECT_EQ(frame->GetDamageA(), -1);
  TWeapon* gun = FitGun(frame, 0, {3, 1, 2, 7, 100});
  // Range is kept in 256ths of a cell and the answer rounds down: 1380 / 256 gives 5.
  gun->range = 5 * 256 + 100;
  EXPECT_EQ(frame->GetMaxRange(), 5);
  MountOn(gun, {5, 1, 9, 4, 500})->range = 8 * 256;
  EXPECT_EQ(frame->GetMaxRange(), 8);
  THuman* gunner = SeatGunner(frame, 0, {4, 1, 1, 2, 30});
  // The longest range wins and ranges are not added: of 5, 8 and 12 cells the answer is 12.
  gunner->range = 12 * 256;
  frame->UpdateCrewFlags();
  EXPECT_EQ(frame->GetMaxRange(), 12);
  EXPECT_EQ(frame->GetDamageA(), frame->GetFirepowerA());
  EXPECT_EQ(frame->GetDamageB(), frame->GetFirepowerB());
}

TEST_F(AmmunitionTest, PassengersAreNoGunners) {
  COwnedObject* frame = Create("Frame", &red);
  // Seat 2 is the passenger seat, so this human's 4 rounds and height of 30 must not show up in
  // the aggregates.
  SeatGunner(frame, 2, {4, 1, 1, 2, 30});
  frame->UpdateCrewFlags();
  EXPECT_EQ(frame->GetAmmo(), 0);
  EXPECT_FALSE(frame->UsesSupply());
  EXPECT_EQ(frame->GetMaxFiringHeight(), -1);
}

TEST_F(AmmunitionTest, RefillsSetAndTopUpFromTheOwnersAmmunition) {
  struct Case {
    const char* name;
    std::function<bool(COwnedObject&)> refill;
    i32 startAmmo;
    u16 flags;
    // True goes with an ammunition record having been given, not with rounds having been added:
    // the negative percent answers true although the gun drops from 4 rounds to 0.
    bool answer;
    i32 ammo;
    const char* record;  // the ammunition record given, empty: untouched
  };
  // Percentages are held between 0 and 100 and set the count outright: 50 percent of 5 is 2.5,
  // which becomes 3, and 250 percent gives 5. The supply and other refills split the guns by the
  // exempt flag, so each skips what the other fills.
  const Case cases[] = {
      {"half of five rounds up", [](COwnedObject& o) { return o.InitAmmoPercent(50); }, 0, 1, true, 3, "Shell"},
      {"negative percent", [](COwnedObject& o) { return o.InitAmmoPercent(-10); }, 4, 1, true, 0, "Shell"},
      {"percent above 100", [](COwnedObject& o) { return o.InitAmmoPercent(250); }, 0, 1, true, 5, "Shell"},
      {"regenerate", [](COwnedObject& o) { return o.RegenerateAmmo(false); }, 1, 1, true, 5, "Shell"},
      {"regenerate full", [](COwnedObject& o) { return o.RegenerateAmmo(false); }, 5, 1, false, 5, ""},
      {"forced regenerate", [](COwnedObject& o) { return o.RegenerateAmmo(true); }, 5, 1, true, 5, "Shell"},
      {"supply refill", [](COwnedObject& o) { return o.RefillSupplyWeapons(); }, 2, 1, true, 5, "Shell"},
      {"supply refill skips exempt", [](COwnedObject& o) { return o.RefillSupplyWeapons(); }, 2, kExempt, false, 2, ""},
      {"other refill", [](COwnedObject& o) { return o.RefillOtherWeapons(); }, 2, kExempt, true, 5, "Shell"},
      {"other refill skips supplied", [](COwnedObject& o) { return o.RefillOtherWeapons(); }, 2, 1, false, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COwnedObject* frame = Create("Frame", &red);
    TWeapon* gun = FitGun(frame, 0, {c.startAmmo, c.flags});
    EXPECT_EQ(c.refill(*frame), c.answer);
    EXPECT_EQ(gun->ammo, c.ammo);
    // An empty name stands for a gun that was left alone, whose record is still -1.
    EXPECT_EQ(gun->ammoRecord, *c.record ? GetRecordIdByName(c.record) : -1);
  }
}

TEST_F(AmmunitionTest, RefillsLoadTheUpgradedAmmunition) {
  red.upgrades[GetRecordIdByName("Shell")] = GetRecordIdByName("ShellMk2");
  COwnedObject* frame = Create("Frame", &red);
  TWeapon* gun = FitGun(frame, 0, {5});
  // The gun is already full, so the refill has to be forced; without that it would answer false
  // and load nothing.
  EXPECT_TRUE(frame->RegenerateAmmo(true));
  EXPECT_EQ(gun->ammoRecord, GetRecordIdByName("ShellMk2"));

  COwnedObject* orphan = Create("Frame", nullptr);
  TWeapon* lone = FitGun(orphan, 0, {1});
  EXPECT_FALSE(orphan->InitAmmoPercent(100)) << "no owner, no ammunition record";
  // A refused refill leaves the rounds as they were, so the count is still 1 and not 5.
  EXPECT_EQ(lone->ammo, 1);
}

TEST_F(AmmunitionTest, MineLayerCountsItsMines) {
  TMiner* layer = Create<TMiner>("Layer", &red);
  // Two of four mines leaves room, so the first refill works and the second finds the layer full.
  // Setting 50 percent then brings it down from 4 to 2, which gives the supply refill something to
  // do.
  layer->mines = 2;
  EXPECT_TRUE(layer->UsesSupply());
  EXPECT_TRUE(layer->NeedsResupply());
  EXPECT_TRUE(layer->RegenerateAmmo(false));
  EXPECT_EQ(layer->mines, 4u);
  EXPECT_EQ(layer->mineType, GetRecordIdByName("Mine"));
  EXPECT_FALSE(layer->NeedsResupply());
  EXPECT_FALSE(layer->RegenerateAmmo(false));
  EXPECT_TRUE(layer->InitAmmoPercent(50));
  EXPECT_EQ(layer->mines, 2u);
  EXPECT_TRUE(layer->RefillSupplyWeapons());
  EXPECT_EQ(layer->mines, 4u);
}

TEST_F(AmmunitionTest, SupplyRequestGoesToTheOwner) {
  struct TSupplier : TOwner {
    TSupplier() : TOwner(3, 0) {}
    i32 RequestSupply(CGeneric* requester, i32 flag) override {
      asked = requester;
      this->flag = flag;
      return 1;
    }
    CGeneric* asked = nullptr;
    // It starts at -1 so that the 0 expected below can only come from the call.
    i32 flag = -1;
  } supplier;
  COwnedObject* frame = Create("Frame", &supplier);
  frame->RequestSupply();
  EXPECT_EQ(supplier.asked, frame);
  EXPECT_EQ(supplier.flag, 0);
}

TEST_F(AmmunitionTest, UnlimitedAmmunitionReachesEveryWeaponSlotAndCrewSeat) {
  COwnedObject* frame = Create("Frame", &red);
  TWeapon* first = FitGun(frame, 0, {});
  // Slots 0 and 3 with a gap between them show that empty slots do not stop the walk.
  TWeapon* last = FitGun(frame, 3, {});
  THuman* gunner = SeatGunner(frame, 1, {});
  frame->SetUnlimitedAmmo(1);
  EXPECT_EQ(first->unlimited, 1);
  EXPECT_EQ(last->unlimited, 1);
  EXPECT_EQ(gunner->unlimited, 1);
  frame->SetUnlimitedAmmo(0);
  EXPECT_EQ(gunner->unlimited, 0);
}

}  // namespace
