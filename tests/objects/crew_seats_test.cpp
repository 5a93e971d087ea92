// Crew seats and weapon slots of owned objects: the crew bits from the record and the seated
// humans, the manned weapons, the experience level, thinning the crew and the slot operations.
#include <gtest/gtest.h>

#include "crew_fixture.h"

namespace {

using namespace testing_support;

// Differs from other parts only by its class id, which is what the gun goes by when it drops its
// shot effect.
class TEffect : public CGeneric {
 public:
  u32 GetClassId() const override { return kClassEffect; }
};

class CrewSeatsTest : public FakeCrewTest {
 protected:
  // The seat numbers choose the role: 1 is the driver, 2 a gunner, 12 the crew of weapon slot 2,
  // and 20 a passenger. Squad has four seats but only three soldiers, so its crew is three like
  // Tank's.
  CrewSeatsTest() {
    ParRecord carriage = VehicleRecord("Carriage", kClassOwnedObject, {Seat(1)}, {"Soldier"});
    carriage.fields[52] = Num(2);  // works without crew
    ParRecord cart = VehicleRecord("Cart", kClassOwnedObject, {Seat(20)}, {"Soldier"});
    cart.fields[52] = Num(2);
    ParRecord turret = VehicleRecord("Turret", kClassOwnedObject, {Seat(12)}, {"Soldier"});
    // Link 49 fills weapon slot 2, which is the slot that seat kind 12 serves; link 45, used for
    // Bare, fills slot 0.
    Link(turret, 49, "Gun");
    ParRecord bare = VehicleRecord("Bare", kClassOwnedObject);
    Link(bare, 45, "Gun");
    ParRecord bunker = VehicleRecord("Bunker", kClassOwnedObject, {Seat(2)}, {"Soldier"});
    LoadRecords(kClassOwnedObject,
                {carriage, cart, turret, bare, bunker,
                 VehicleRecord("Tank", kClassOwnedObject, {Seat(1), Seat(4), Seat(20)},
                               {"Soldier", "Soldier", "Soldier"}),
                 VehicleRecord("Squad", kClassHumanSquad, {Seat(2), Seat(2), Seat(2), Seat(2)},
                               {"Soldier", "Soldier", "Soldier"}),
                 VehicleRecord("Quartet", kClassOwnedObject, {Seat(1), Seat(20), Seat(20), Seat(20)},
                               {"Soldier", "Soldier", "Soldier", "Soldier"}),
                 VehicleRecord("SquadOfFour", kClassHumanSquad, {Seat(2), Seat(2), Seat(2), Seat(2)},
                               {"Soldier", "Soldier", "Soldier", "Soldier"}),
                 HumanRecord("Soldier", 1, "Squad"), WeaponRecord("Gun", 2, 5)});
  }
};

TEST_F(CrewSeatsTest, CrewBitsFollowTheRecordsSeatsAndWeapons) {
  struct Case {
    const char* record;
    u32 flags;
    u8 capacity;
    u8 armed;
  };
  const Case cases[] = {
      // Without seats the object drives and its weapon counts as manned.
      {"Bare", kCrewCanDrive | kCrewFirstWeaponDefined | kCrewFirstWeaponManned, 0, 1},
      // A driver seat stops it until filled, even when it works without crew.
      {"Carriage", kCrewSeatsDefined | kCrewDriverSeat | kCrewNotNeeded, 1, 0},
      {"Cart", kCrewSeatsDefined | kCrewNotNeeded | kCrewCanDrive, 1, 0},
      // The seat that serves weapon slot 2 unmans it.
      {"Turret", kCrewSeatsDefined | kCrewWeaponSeat | kCrewFirstWeaponDefined << 2, 1, 1},
      {"Bunker", kCrewSeatsDefined | kCrewGunnerSeat, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    COwnedObject* object = Create(c.record, &red);
    // Seat -1 empties all seats, so InitCrewFlags shows what the record alone gives, without bits
    // earned by seated humans.
    object->ClearCrewSeat(-1);
    object->InitCrewFlags();
    EXPECT_EQ(object->crewFlags, c.flags);
    EXPECT_EQ(object->crewCapacity, c.capacity);
    EXPECT_EQ(object->armedFlags & 1, c.armed);
  }
}

// Creation fills the seats, so the carriage starts complete and able to drive. Emptying its only
// seat takes that away although the record says it works without crew, while the cart's passenger
// seat has no such effect.
TEST_F(CrewSeatsTest, DriverSeatDecidesWhetherTheObjectDrives) {
  COwnedObject* carriage = Create("Carriage", &red);
  EXPECT_EQ(carriage->GetCrewCount(), 1);
  EXPECT_TRUE(carriage->crewFlags & kCrewCanDrive);
  EXPECT_TRUE(carriage->crewFlags & kCrewComplete);

  // The reference keeps the human alive once he is unseated, so that his container can still be
  // checked.
  CRefPtr<CGeneric> driver(carriage->GetCrewMember(0));
  ASSERT_TRUE(carriage->UnseatCrewMember(driver.Get(), -1));
  carriage->UpdateCrewFlags();
  EXPECT_FALSE(carriage->crewFlags & kCrewCanDrive);
  // Both bits are tested in one mask, so the check passes only when both are clear.
  EXPECT_FALSE(carriage->crewFlags & (kCrewPresent | kCrewComplete));
  EXPECT_EQ(driver->container, nullptr);

  COwnedObject* cart = Create("Cart", &red);
  cart->ClearCrewSeat(-1);
  cart->UpdateCrewFlags();
  EXPECT_TRUE(cart->crewFlags & kCrewCanDrive) << "a passenger seat stops nothing";
}

TEST_F(CrewSeatsTest, WeaponCrewMansItsWeaponAndLeavingStopsIt) {
  COwnedObject* turret = Create("Turret", &red);
  TWeapon* gun = Weapon(turret, 2);
  ASSERT_NE(gun, nullptr);
  // The manned bits run one per weapon slot, starting with slot 0; slot 2 is two places up.
  const u32 manned = kCrewFirstWeaponManned << 2;
  EXPECT_TRUE(turret->crewFlags & manned);
  EXPECT_EQ(gun->crewAdded, 1);

  CRefPtr<CGeneric> muzzle;
  muzzle.Attach(new TEffect);
  CRefPtr<CGeneric> shell;
  shell.Attach(new TWeapon);
  // The gun gets a shot effect and an ordinary part, so the test can tell that losing the gunner
  // removes the effect alone.
  gun->SetCrewMember(muzzle.Get(), 0);
  gun->SetCrewMember(shell.Get(), 1);

  // Held across the clearing because the same human is seated again further down.
  CRefPtr<CGeneric> gunner(turret->GetCrewMember(0));
  turret->ClearCrewSeat(0);
  turret->UpdateCrewFlags();
  EXPECT_FALSE(turret->crewFlags & manned);
  EXPECT_EQ(gun->crewRemoved, 1);
  EXPECT_EQ(gun->stops, 1);
  EXPECT_EQ(gun->GetCrewMember(0), nullptr) << "the shot effect goes";
  EXPECT_EQ(gun->GetCrewMember(1), shell.Get()) << "other parts stay";
  // All ones stand for no main firing point, the state while no weapon is manned.
  EXPECT_EQ(turret->mainFiringPoint, 0xFFFFFFFFu);

  ASSERT_TRUE(turret->SeatCrewMember(gunner.Get(), 0));
  turret->UpdateCrewFlags();
  EXPECT_TRUE(turret->crewFlags & manned);
  EXPECT_EQ(gun->crewAdded, 2);
  EXPECT_EQ(turret->mainFiringPoint >> 16, 4u);
}

TEST_F(CrewSeatsTest, ExperienceLevelFollowsTheCrewAverage) {
  // The experience table is shared by the whole program, so it is copied here and put back at the
  // end.
  CExperienceLevel saved[kMaxExperienceLevel + 1];
  std::copy(std::begin(experienceTable), std::end(experienceTable), saved);
  for (i32 level = 0; level <= kMaxExperienceLevel; ++level)
    experienceTable[level].required = u32(10 * level);

  COwnedObject* tank = Create("Tank", &red);
  // The third human has no experience, so the total is 60 and the average over three is 20, which
  // reaches the 20 required for level 2. Once the first has left, 15 shared by the others stays
  // below the 10 of level 1.
  Human(tank, 0)->experience = 45;
  Human(tank, 1)->experience = 15;
  tank->UpdateCrewFlags();
  EXPECT_EQ(tank->crewExperience, 60);
  EXPECT_EQ(tank->GetExperienceLevel(), 2);

  tank->ClearCrewSeat(0);
  tank->UpdateCrewFlags();
  EXPECT_EQ(tank->GetExperienceLevel(), 0) << "the veteran left";
  std::copy(std::begin(saved), std::end(saved), experienceTable);
}

// Both records start with a crew of three. Fractions are dropped, so 50 percent leaves 1 of 3, and
// percentages outside 0 to 100 act like the nearer end. An emptied tank passes to owner 14, while
// a squad keeps its last human and its owner.
TEST_F(CrewSeatsTest, CrewPercentThinsFromTheLastSeat) {
  struct Case {
    const char* record;
    i32 percent;
    u16 crewLeft;
    i32 ownerNumber;
  };
  const Case cases[] = {
      {"Squad", 0, 1, 0},       // a squad keeps one
      {"Tank", 0, 0, 14},       // a tank is abandoned
      {"Tank", -20, 0, 14},
      {"Tank", 50, 1, 0},
      {"Tank", 100, 3, 0},
      {"Tank", 250, 3, 0},
      {"Squad", 34, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.record << " " << c.percent);
    // Set anew for each case because thinning the crew lowers it.
    red.humanCount = 2;
    COwnedObject* object = Create(c.record, &red);
    object->SetCrewPercent(c.percent);
    EXPECT_EQ(object->GetCrewCount(), c.crewLeft);
    ASSERT_NE(object->GetPlayer(), nullptr);
    EXPECT_EQ(object->GetPlayer()->GetIffNumber(), c.ownerNumber);
    // The count falls by one for each human lost and stops at zero: with none of three left, 2 - 3
    // gives 0, and with one left, 2 - 2 gives 0 as well.
    EXPECT_EQ(red.humanCount, std::max(0, 2 - (3 - c.crewLeft)));
    if (c.crewLeft) {
      EXPECT_NE(object->GetCrewMember(0), nullptr) << "seat 0 goes last";
    }
  }
}

// Works from a record id without making an object. Ten percent of four rounds down to 0, but a
// squad is raised to 1. A record without seats and the invalid id -1 both answer -1, which keeps
// them apart from an empty crew.
TEST_F(CrewSeatsTest, CrewCountForPercentOfARecord) {
  struct Case {
    const char* record;
    i32 percent;
    i32 count;
  };
  const Case cases[] = {
      {"SquadOfFour", 10, 1}, {"Quartet", 10, 0}, {"Quartet", 50, 2},
      {"Quartet", 100, 4},    {"Quartet", 300, 4}, {"Quartet", -5, 0},
      {"Bare", 50, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CountCrewForPercent(GetRecordIdByName(c.record), c.percent), c.count)
        << c.record << " " << c.percent;
  EXPECT_EQ(CountCrewForPercent(-1, 50), -1);
}

// Slots run from 0 to 3, and -1 asks for a free slot when setting or for a search when removing. A
// refusal answers 0.
TEST_F(CrewSeatsTest, SlotOperationsRefuseWhatTheSlotCannotTake) {
  COwnedObject* bare = Create("Bare", &red);
  CRefPtr<CGeneric> extra;
  extra.Attach(new TWeapon);
  CRefPtr<CGeneric> nested;
  nested.Attach(new TWeapon);
  EXPECT_EQ(bare->SetWeapon(extra.Get(), 0, 0), 0) << "occupied";
  EXPECT_EQ(bare->SetWeapon(extra.Get(), 4, 0), 0) << "no such slot";
  EXPECT_EQ(bare->SetWeapon(extra.Get(), -2, 0), 0);
  EXPECT_EQ(bare->SetWeapon(nested.Get(), 0, 1), 1) << "handed to the weapon there";
  EXPECT_EQ(bare->GetWeapon(0)->GetWeapon(0), nested.Get());
  // A slot has two mount indices: twice the slot for the weapon and one more for the weapon nested
  // in it. The nested one in slot 0 is 1, and the weapon in slot 1 is 2.
  EXPECT_EQ(bare->FindMountIndex(nested.Get()), 1);
  EXPECT_EQ(bare->SetWeapon(extra.Get(), -1, 0), 1);
  EXPECT_EQ(bare->GetWeapon(1), extra.Get());
  EXPECT_EQ(bare->FindMountIndex(extra.Get()), 2);
  EXPECT_EQ(bare->RemoveWeapon(extra.Get(), 0), 0) << "not in that slot";
  EXPECT_EQ(bare->RemoveWeapon(extra.Get(), -1), 1);
  EXPECT_EQ(extra->container, nullptr);

  CRefPtr<CGeneric> rider;
  rider.Attach(new THuman);
  EXPECT_EQ(bare->SetCrewMember(rider.Get(), 9), 0);
  EXPECT_EQ(bare->SetCrewMember(rider.Get(), -1), 1) << "seats without kinds still hold";
  // Seats count down from -2, so seat s has index -(s + 2). Index -11 would be seat 9, which does
  // not exist, and -1 belongs to nothing.
  EXPECT_EQ(bare->FindMountIndex(rider.Get()), -2);
  EXPECT_EQ(bare->RemoveCrewMember(rider.Get(), 3), 0);
  EXPECT_EQ(bare->GetMountedPart(-2), rider.Get());
  EXPECT_EQ(bare->GetMountedPart(-11), nullptr);
  EXPECT_EQ(bare->GetMountedPart(9), nullptr);
  bare->ClearCrewSeat(-1);
  EXPECT_EQ(bare->GetCrewMember(0), nullptr);
}

TEST_F(CrewSeatsTest, PartsSitOnTheirMeshPoints) {
  // Each point's x is ten times its number, so a coordinate tells which point was used. Weapon
  // slots come first and seats after them: slot 2 is point 2 with x 20, seat 0 is point 4 with x
  // 40.
  MeshHooks().point = [](const FakeMesh&, i32 point, u8) {
    return point < 13 ? CMeshPoint{i16(10 * point), 1, 2} : CMeshPoint{};
  };
  COwnedObject* bunker = Create("Bunker", &red);
  CMapPos at;
  bunker->GetMountPoint(bunker->GetCrewMember(0), &at);
  EXPECT_EQ(at.x, 40);
  EXPECT_EQ(at.z, 2);
  CRefPtr<CGeneric> gun;
  gun.Attach(new TWeapon);
  ASSERT_TRUE(bunker->SetWeapon(gun.Get(), 2, 0));
  bunker->GetMountPoint(gun.Get(), &at);
  EXPECT_EQ(at.x, 20);
  bunker->GetMountPoint(bunker, &at);
  EXPECT_EQ(at.x, 0) << "not a part of it";
  // Both start at 1, a value that is not expected back, so the checks show that the call wrote
  // them.
  u8 rest = 1, range = 1;
  bunker->GetMountAngles(bunker->GetCrewMember(0), &rest, &range);
  EXPECT_EQ(rest, 0);
  EXPECT_EQ(range, 128);
}

TEST_F(CrewSeatsTest, IconComesFromTheMarkedHumanElseTheObjectOrItsCrew) {
  ParRecord tank = VehicleRecord("Tank", kClassOwnedObject, {Seat(1), Seat(20)}, {"Soldier", "Soldier"});
  // The icon is the top byte of field 37 less one: 6 gives 5 here, and the banner's 4 gives 3. The
  // squad's own 10 would give 9, which lets the last check tell its icon from its crew's.
  tank.fields[37] = Num(6u << 24);
  ParRecord squad = VehicleRecord("Squad", kClassHumanSquad, {Seat(2)}, {"Soldier"});
  squad.fields[37] = Num(10u << 24);
  ParRecord banner = VehicleRecord("Banner", kClassOwnedObject);
  banner.fields[37] = Num(4u << 24);
  // This replaces the record set loaded by the constructor, so the names Tank, Squad and Soldier
  // now mean the records made here.
  LoadRecords(kClassOwnedObject, {tank, squad, banner, HumanRecord("Soldier", 1, "Banner")});
  COwnedObject* vehicle = Create("Tank", &red);
  EXPECT_EQ(vehicle->FindMarkedHuman(), nullptr);
  EXPECT_EQ(vehicle->GetIconIndex(), 5) << "its own";
  Human(vehicle, 1)->markerByte = 2;
  EXPECT_EQ(vehicle->FindMarkedHuman(), Human(vehicle, 1));
  EXPECT_EQ(vehicle->GetIconIndex(), 3) << "the marked human's linked record";
  COwnedObject* group = Create("Squad", &red, 24, 24);
  EXPECT_EQ(group->GetIconIndex(), 3) << "its most common crew's, not its own";
}

}  // namespace

namespace {

using namespace testing_support;

// A part that counts the shots it fired that met another object than the one meant.
template <class Part>
class TBlockedPart : public Part {
 public:
  // Counts the calls and keeps the last pair, which shows both who was told and with which
  // objects.
  void NotifyShotBlocked(CGeneric* meant, CGeneric* met) override {
    ++heard;
    lastMeant = meant;
    lastMet = met;
  }
  i32 heard = 0;
  CGeneric* lastMeant = nullptr;
  CGeneric* lastMet = nullptr;
};

TEST_F(CrewSeatsTest, AShotThatMetAnotherObjectTellsThePartThatFiredIt) {
  CRefPtr<COwnedObject> shooter;
  shooter.Attach(new COwnedObject);
  auto* gun = new TBlockedPart<TWeapon>;
  auto* mounted = new TBlockedPart<TWeapon>;
  auto* gunner = new TBlockedPart<THuman>;
  gun->SetWeapon(mounted, 0, 0);
  // The slot and the seat are filled directly, because this shooter was made with new and has no
  // record to describe them.
  shooter->weapons[1].Reset(gun);
  shooter->crew[3].Reset(gunner);
  TBlockedPart<TWeapon>* parts[] = {gun, mounted};
  // The counts add up over the cases, so one that reaches nobody repeats the row before it. Code 2
  // is the weapon in slot 1, 3 the one nested in it and -5 seat 3. Code 0 names the empty slot 0,
  // and -1, -11 and 9 name no place.
  struct Case {
    i32 code;
    i32 gun, mounted, gunner;  // what each heard after the case
  } cases[] = {{2, 1, 0, 0}, {3, 1, 1, 0}, {-5, 1, 1, 1}, {-1, 1, 1, 1},
               {0, 1, 1, 1}, {-11, 1, 1, 1}, {9, 1, 1, 1}};
  COwnedObject meant;
  COwnedObject met;
  for (const Case& c : cases) {
    shooter->NotifyShotHitOther(c.code, &meant, &met);
    EXPECT_EQ(parts[0]->heard, c.gun) << c.code;
    EXPECT_EQ(parts[1]->heard, c.mounted) << c.code;
    EXPECT_EQ(gunner->heard, c.gunner) << c.code;
  }
  EXPECT_EQ(gunner->lastMeant, &meant);
  EXPECT_EQ(gunner->lastMet, &met);
  // The shooter gives up its references first. The three parts then lose the ones the test got
  // from new.
  shooter->weapons[1].Release();
  shooter->crew[3].Release();
  gun->Release();
  mounted->Release();
  gunner->Release();
}

}  // namespace
