/*
 * Checks which unit scripts fit which object. An object's class, weapons and crew flags decide the
 * script code it requires, and a script fits if its tag carries that code. The first tests ask for
 * the code directly on objects built in place; the later ones put assembled scripts into an
 * archive and go through the listing and the lookup by GUID.
 */
#include "objects/unit_script_catalogue.h"

#include <gtest/gtest.h>

#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "object_fixture.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "script/script_class_fixture.h"

namespace {

using script_testing::Assemble;
using script_testing::IdOf;
using script_testing::ScriptArchive;
using script_testing::ScriptFile;

// A minimal valid script: function 3 answers 0 and removes its one argument word.
const char* const kEmptyScript = R"(
  .text
  nop
function_3:
  xorl %eax, %eax
  ret $4
)";

// An object of any class, with weapon slots to fill and a record of its own.
class ClassedObject : public COwnedObject {
 public:
  // The record points at the object's own values, all of them 0, so such an object must not be
  // copied: the copy would point into the original.
  explicit ClassedObject(u32 id) : classId(id) { record = values; }
  u32 GetClassId() const override { return classId; }
  CGeneric* GetWeapon(i32 slot) override { return slot >= 0 && slot < 4 ? slots[slot] : nullptr; }

  u32 classId = 0;
  u32 values[100] = {};
  CGeneric* slots[4] = {};
};

// A weapon made from one of the records below.
class Weapon : public ClassedObject {
 public:
  // The record must be loaded before a weapon is made. Two weapons differ only in recordId, so
  // that is what leads to their kind.
  explicit Weapon(const char* recordName) : ClassedObject(kClassWeapon) {
    recordId = GetRecordIdByName(recordName);
  }
};

// Weapon records whose kind (value 29) is 6 and 1.
class ArmedUnitTest : public testing_support::ObjectTest {
 protected:
  void SetUp() override {
    testing_support::ParRecord flare = testing_support::ObjectRecord("Flare", kClassWeapon, 40);
    flare.fields[29] = testing_support::Num(6);
    testing_support::ParRecord gun = testing_support::ObjectRecord("Gun", kClassWeapon, 40);
    gun.fields[29] = testing_support::Num(1);
    LoadRecords(kClassWeapon, {flare, gun});
  }
};

// Code 0 means that the class takes no unit script, so even asking for 0 is refused. Code 2
// belongs to armed units and fits none of these objects, since they have neither weapons nor a
// gunner seat.
TEST(UnitScriptCatalogue, ClassesRequireTheirOwnCode) {
  struct Case {
    u32 classId;
    u32 code;
  };
  const Case cases[] = {
      {kClassMiner, 3},         {kClassToolUnit, 4},  {kClassSupplyUnit, 5},
      {kClassBuildRobot, 6},    {kClassUnit, 7},      {kClassMovingBuilding, 8},
      {kClassBasicUnit, 9},     {kClassHumanSquad, 10}, {kClassTransport, 11},
      {kClassPlatoon, 12},      {kClassBuilding, 0},  {kClassCommandableObject, 0},
  };
  for (const Case& c : cases) {
    ClassedObject object(c.classId);
    EXPECT_EQ(RequiredUnitScriptCode(object), c.code) << std::hex << c.classId;
    EXPECT_EQ(IsUnitScriptCodeForObject(&object, c.code), c.code != 0) << std::hex << c.classId;
    EXPECT_FALSE(IsUnitScriptCodeForObject(&object, 2)) << std::hex << c.classId;
  }
  EXPECT_FALSE(IsUnitScriptCodeForObject(nullptr, 7));
}

// A weapon of kind 6 leaves the unit at code 7, a gun of kind 1 inside a fitted turret raises it
// to 2, and a gunner seat does the same without a gun.
TEST_F(ArmedUnitTest, AUnitIsArmedByAFightingWeaponOrAGunnerSeat) {
  ClassedObject unit(kClassUnit);
  Weapon flare("Flare");
  unit.slots[1] = &flare;
  EXPECT_EQ(RequiredUnitScriptCode(unit), 7u);

  Weapon gun("Gun");
  ClassedObject turret(kClassRotatingSubObject);
  turret.slots[0] = &gun;
  unit.slots[2] = &turret;
  EXPECT_EQ(RequiredUnitScriptCode(unit), 2u) << "the first weapon of a fitted part counts";

  unit.slots[2] = nullptr;
  unit.crewFlags = kCrewGunnerSeat;
  EXPECT_EQ(RequiredUnitScriptCode(unit), 2u);

  ClassedObject supply(kClassSupplyUnit);
  supply.slots[0] = &gun;
  EXPECT_EQ(RequiredUnitScriptCode(supply), 5u) << "derived classes keep their own code";
}

class UnitScriptFiles : public ::testing::Test {
 protected:
  void SetUp() override { script_testing::EnsureScriptRuntime(); }
};

// Two of the four files must not be listed: one holds no valid script in spite of its tag, the
// other lies outside the units folder. That leaves the GUIDs 1 and 3.
TEST_F(UnitScriptFiles, ListsValidScriptsWithTheirTagsAndSkipsTheRest) {
  const std::vector<u8> script = Assemble(kEmptyScript);
  ScriptArchive archive({
      {"Scripts\\Units\\Tank.ubx", script, 2, 1, "translateTankScript"},
      {"Scripts\\Units\\Broken.ubx", {'n', 'o', 'p', 'e'}, 2, 2, ""},
      {"Scripts\\Units\\Robot.ubx", script, 6, 3, ""},
      {"Scripts\\Campaigns\\Intro.ubx", script, 13, 4, ""},
  });
  CGuidArray guids;
  CWideStringArray names;
  CTypeCodeArray codes;
  // An entry left from before would make the size 3 below.
  guids.Add(IdOf(9));  // emptied first
  ListUnitScripts(guids, names, codes);
  ASSERT_EQ(guids.GetSize(), 2);
  ASSERT_EQ(names.GetSize(), 2);
  ASSERT_EQ(codes.GetSize(), 2);
  // The order of the files is not fixed, so each entry is recognised by its GUID and its code
  // checked against that.
  for (i32 i = 0; i < 2; ++i) {
    const bool tank = guids[i] == IdOf(1);
    EXPECT_TRUE(tank || guids[i] == IdOf(3));
    EXPECT_EQ(codes[i], tank ? 2u : 6u);
    EXPECT_FALSE(names[i].IsEmpty());
  }
  CGuidArray only;
  ListUnitScriptGuids(only);
  ASSERT_EQ(only.GetSize(), 2);
  EXPECT_EQ(only[0], guids[0]);
  EXPECT_EQ(only[1], guids[1]);
}

// The robot requires code 6 and the plain unit code 7, so each accepts one script and refuses the
// other's. An unknown GUID and a null object are refused as well.
TEST_F(UnitScriptFiles, AScriptFitsOnlyTheClassOfItsTag) {
  const std::vector<u8> script = Assemble(kEmptyScript);
  ScriptArchive archive({
      {"Scripts\\Units\\Robot.ubx", script, 6, 1, ""},
      {"Scripts\\Units\\Plain.ubx", script, 7, 2, ""},
  });
  ClassedObject robot(kClassBuildRobot);
  ClassedObject unit(kClassUnit);
  EXPECT_TRUE(IsUnitScriptForObject(&robot, IdOf(1)));
  EXPECT_FALSE(IsUnitScriptForObject(&unit, IdOf(1)));
  EXPECT_TRUE(IsUnitScriptForObject(&unit, IdOf(2)));
  EXPECT_FALSE(IsUnitScriptForObject(&robot, IdOf(2)));
  EXPECT_FALSE(IsUnitScriptForObject(&robot, IdOf(77))) << "a GUID nobody knows";
  EXPECT_FALSE(IsUnitScriptForObject(nullptr, IdOf(1)));
}

}  // namespace
