// The unit's weapon choices, the weapon it takes against a target, and mine sweeping.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "effects/mine.h"
#include "core/random.h"
#include "gamedata/circle_spans.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

// Unit weapon choice and mine handling are checked with stub weapons, whose answers about objects,
// crews and firing are plain fields a case can change at any moment. The fixture loads its records
// first, because guns, mines and vehicles are all looked up by record name afterwards. A case arms
// a unit, lets ChooseWeapons store two choices with their ranges, and then asks
// ChooseWeaponAgainst, which works from those stored values. The mine cases lay mines around a
// sweeper and read their hit points or visibility masks.
class TArm : public TWeapon {
 public:
  i32 CanAttackObjects() override { return objects; }
  i32 CanAttackCrews() override { return crews; }
  u8 GetFireState() override { return fireState; }
  i32 objects = 0;
  i32 crews = 0;
  u8 fireState = 0;
};

class UnitWeaponTest : public UnitTest {
 protected:
  UnitWeaponTest() {
    BuildMathTables();
    std::vector<ParRecord> records;
    for (i32 range : {3, 4, 5, 6, 8, 9}) {
      records.push_back(CrewRecord("Gun" + std::to_string(range), kClassWeapon, 44, {80, 108, 168}));
      // The range is also part of the record's name, so Arm with range 6 finds "Gun6"; a range
      // missing from this list has no record to load.
      records.back().fields[kWeaponRecordRange] = Num(u32(range));
    }
    ParRecord mine = MeshRecord("Mine", kClassMine, {"Small"});
    mine.fields[17] = Num(10);
    ParRecord sweeper = UnitRecordOf("Sweeper", kGroundMovement, kUnitRecordSweepsMines);
    sweeper.fields[kValueMineDetectionRadius] = Num(1);
    records.insert(records.end(), {mine, sweeper, VehicleRecord("Truck", kClassOwnedObject)});
    LoadUnitRecords(records);
    BuildCircleSpanTable();
    classes.Add<CMine>(kClassMine);
  }
  TArm* Arm(CUnit* unit, i32 slot, i32 range, i32 objects, i32 crews, i32 height = 0) {
    TArm* arm = new TArm;
    EXPECT_TRUE(arm->InitFromRecord(GetRecordIdByName(("Gun" + std::to_string(range)).c_str())));
    arm->objects = objects;
    arm->crews = crews;
    arm->height = height;
    unit->weapons[slot].Reset(arm);
    // This drops the creating reference; from here the unit's slot keeps the arm alive, so the
    // returned pointer is good only until that slot is released.
    arm->Release();
    // Each slot has its own manned bit: slot 2 sets kCrewFirstWeaponManned << 2.
    unit->crewFlags |= kCrewFirstWeaponManned << slot;
    return arm;
  }
  CMine* LayMine(RecordingOwner* owner, i32 x, i32 y) {
    CGeneric* object = CreateObjectFromRecord(GetRecordIdByName("Mine"), nullptr, 1);
    CMine* mine = AsMine(object);
    EXPECT_NE(mine, nullptr);
    mine->SetPlayer(owner);
    mine->PlaceAtCell(x, y, 0, 0, 1);
    mines.push_back(mine);
    return mine;
  }
  // Runs before the base fixture's destructor, so the mines are taken down while the base
  // fixture's members still exist.
  ~UnitWeaponTest() override {
    for (CMine* mine : mines) {
      mine->Uninitialize();
      mine->Release();
    }
  }
  std::vector<CMine*> mines;
};

TEST_F(UnitWeaponTest, ChoicesFollowRangeAndWhatTheWeaponsHurt) {
  struct Case {
    const char* name;
    std::vector<std::array<i32, 4>> weapons;  // slot, range, objects, crews
    i8 a, rangeA, b, rangeB;
    u32 preferred;
  };
  // A choice is twice the slot number, and -1 means no weapon fits. The preferred value carries
  // the choice with the longer range in its high half and the arm's height in its low half: in the
  // last case B reaches 9 against 3 from slot 2, so choice 4 and height 0x120 give 0x00040120.
  const Case cases[] = {
      {"both from one", {{0, 6, 1, 1}}, 0, 6, 0, 6, 0x00000120},
      {"none", {}, -1, -1, -1, -1, 0xFFFFFFFF},
      {"objects only", {{1, 4, 1, 0}}, 2, 4, -1, -1, 0x00020120},
      {"longer wins", {{0, 3, 1, 1}, {2, 9, 0, 1}}, 0, 3, 4, 9, 0x00040120},
  };
  for (const Case& c : cases) {
    CUnit* unit = Place("Tank", &red, 10, 10);
    for (const auto& w : c.weapons) Arm(unit, w[0], w[1], w[2], w[3], 0x120);
    unit->ChooseWeapons();
    EXPECT_EQ(unit->weaponChoiceA, c.a) << c.name;
    EXPECT_EQ(unit->rangeA, c.rangeA) << c.name;
    EXPECT_EQ(unit->weaponChoiceB, c.b) << c.name;
    EXPECT_EQ(unit->rangeB, c.rangeB) << c.name;
    EXPECT_EQ(unit->mainFiringPoint, c.preferred) << c.name;
    for (CRefPtr<CGeneric>& slot : unit->weapons) slot.Release();
    // Every round places its Tank at cell (10, 10), so the previous one has to leave first.
    unit->Remove(1, nullptr);
  }
}

TEST_F(UnitWeaponTest, TheWeaponAgainstATarget) {
  CUnit* unit = Place("Tank", &red, 10, 10);
  TArm* antiTank = Arm(unit, 0, 5, 1, 0);
  TArm* antiCrew = Arm(unit, 1, 8, 0, 1);
  unit->ChooseWeapons();

  COwnedObject* empty = AsOwnedObject(CreateObjectFromRecord(GetRecordIdByName("Truck"), &blue, 1));
  CRefPtr<COwnedObject> holdEmpty;
  holdEmpty.Attach(empty);
  CRefPtr<TSquad> squad;
  squad.Attach(new TSquad);
  squad->crewFlags |= kCrewPresent;
  CRefPtr<COwnedObject> manned;
  manned.Attach(new COwnedObject);
  manned->crewFlags |= kCrewPresent;

  CGeneric* weapon = nullptr;
  EXPECT_EQ(unit->ChooseWeaponAgainst(nullptr, &weapon), 0);
  EXPECT_EQ(unit->ChooseWeaponAgainst(empty, &weapon), 1);
  EXPECT_EQ(weapon, antiTank) << "an empty vehicle: choice A";
  EXPECT_EQ(unit->ChooseWeaponAgainst(squad.Get(), &weapon), 1);
  EXPECT_EQ(weapon, antiCrew) << "a squad: choice B";
  EXPECT_EQ(unit->ChooseWeaponAgainst(manned.Get(), &weapon), 1);
  EXPECT_EQ(weapon, antiCrew) << "a manned vehicle: the longer range";
  // Only the stored range changes, from 5 to 8, while the gun keeps its own. That makes a tie with
  // B without running ChooseWeapons again.
  unit->rangeA = 8;
  EXPECT_EQ(unit->ChooseWeaponAgainst(manned.Get(), &weapon), 1);
  EXPECT_EQ(weapon, antiTank) << "A on a tie";

  antiCrew->fireState = 3;
  unit->flags |= kUnitMayStand;
  // Cleared beforehand, so that a set flag later can only come from SetStandingFlag.
  unit->flags &= ~kUnitStanding;
  unit->SetStandingFlag();
  EXPECT_FALSE(unit->flags & kUnitStanding) << "not while a weapon fires";
  EXPECT_EQ(unit->IsAnyWeaponFiring(), 1);
  antiCrew->fireState = 0;
  unit->SetStandingFlag();
  EXPECT_TRUE(unit->flags & kUnitStanding);
  for (CRefPtr<CGeneric>& slot : unit->weapons) slot.Release();
}

TEST_F(UnitWeaponTest, ASweeperDestroysEnemyMinesAheadOnly) {
  CMine* ahead = LayMine(&blue, 10, 9);
  CMine* leftAhead = LayMine(&blue, 9, 9);
  CMine* rightAhead = LayMine(&blue, 11, 9);
  CMine* behind = LayMine(&blue, 10, 11);
  // Shares cell (9, 9) with leftAhead, so only its owner can spare it.
  CMine* allied = LayMine(&redAlly, 9, 9);
  CUnit* sweeper = Place("Sweeper", &red, 10, 10);  // facing north, toward smaller y
  EXPECT_EQ(sweeper->IsAlive(), 1);
  // Calling IsAlive is what advances the sweeper: after this call the countdown stands at 11, and
  // the second call takes it to 10.
  EXPECT_EQ(sweeper->mineSweepCountdown, 11);
  for (CMine* mine : {ahead, leftAhead, rightAhead}) EXPECT_EQ(mine->GetHitPoints(), 0);
  EXPECT_GT(behind->GetHitPoints(), 0);
  EXPECT_GT(allied->GetHitPoints(), 0);
  EXPECT_EQ(sweeper->IsAlive(), 1);
  EXPECT_EQ(sweeper->mineSweepCountdown, 10) << "the next sweep is 12 ticks on";
}

TEST_F(UnitWeaponTest, DetectMinesRevealsWithinTheRadiusInsideTheWorld) {
  level.SetRectangle(0, 0, 12, 64);  // blocks 0..2 across
  CUnit* sweeper = Place("Sweeper", &red, 6, 6);  // block (1, 1), radius 1 block
  CMine* near = LayMine(&blue, 9, 6);
  CMine* far = LayMine(&blue, 14, 6);       // block 3: outside the radius
  CMine* beyond = LayMine(&blue, 2, 14);    // block (0, 3): outside the radius
  // Lies in the sweeper's own block (1, 1), so distance cannot be what keeps it hidden.
  CMine* own = LayMine(&redAlly, 5, 5);
  // Starts every mine unseen, so any bit found later was set by DetectMines.
  for (CMine* mine : {near, far, beyond, own}) mine->SetVisibleMask(0);
  sweeper->DetectMines();
  EXPECT_EQ(near->visibleMask, red.friendMask);
  EXPECT_EQ(far->visibleMask, 0);
  EXPECT_EQ(beyond->visibleMask, 0);
  EXPECT_EQ(own->visibleMask, 0) << "allied mines are known already";

  level.SetRectangle(0, 0, 8, 64);  // block 2 is now outside the world
  // Without this the mask from the first detection would remain and hide the effect of the smaller
  // world.
  near->SetVisibleMask(0);
  sweeper->DetectMines();
  EXPECT_EQ(near->visibleMask, 0) << "clipped to the world";
}

}  // namespace
