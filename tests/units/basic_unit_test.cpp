// The basic unit: its attack entries whether armed or not, the orders it offers, and its
// stream form, which is the unit's.
#include <gtest/gtest.h>

#include <array>

#include "support/saved_bytes.h"
#include "support/unit_bytes.h"
#include "units/basic_unit.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

using InterfaceTable = std::array<u32, kInterfaceEntries + 1>;
// Entry n is read at table[n + 1], which is why the table has one element more than
// kInterfaceEntries.
constexpr i32 kAttackEntries[] = {14, 15, 22, 23, 30, 35};

// An ordinary unit record with its class id replaced, so that Make builds a CBasicUnit from it.
ParRecord BasicRecord(const char* name, u32 movementWord) {
  ParRecord record = UnitRecordOf(name, movementWord);
  record.fields[kValueClassId] = Num(kClassBasicUnit);
  return record;
}

class BasicUnitTest : public UnitTest {
 protected:
  BasicUnitTest() {
    // Registers the class under the id that both records carry, before they are loaded and a unit
    // is made from them.
    classes.Add<CBasicUnit>(kClassBasicUnit);
    LoadUnitRecords({BasicRecord("Jeep", kGroundMovement), BasicRecord("Glider", kFlyingMovement)});
  }
  // A player's reference cannot go into a plain stream: stream tests pass none.
  CBasicUnit* MakeBasic(const char* name, CObjectOwner* owner = nullptr) {
    // The cast gives null when the record built another class. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    auto* unit = dynamic_cast<CBasicUnit*>(Make(name, owner));
    EXPECT_NE(unit, nullptr) << name;
    return unit;
  }
};

TEST_F(BasicUnitTest, AttackEntriesShowUnlessDeployed) {
  CBasicUnit* unit = MakeBasic("Jeep");
  ASSERT_EQ(unit->GetArmedFlags(), 0) << "no weapon";
  // Both tables start at zero, so an entry that is not written compares as 0.
  InterfaceTable table{};
  InterfaceTable plain{};
  unit->FillInterfaceTable(table.data());
  // The qualified name skips the virtual call and runs the plain unit's version on the same
  // object, so both tables come from one state.
  unit->CUnit::FillInterfaceTable(plain.data());
  for (i32 entry : kAttackEntries) {
    EXPECT_EQ(table[entry + 1], 8u) << entry;
    EXPECT_EQ(plain[entry + 1], 0u) << entry << ": the plain unit shows them only when armed";
  }

  unit->SetState(kUnitStateDeployed);
  InterfaceTable deployed{};
  InterfaceTable deployedPlain{};
  unit->FillInterfaceTable(deployed.data());
  unit->CUnit::FillInterfaceTable(deployedPlain.data());
  // The whole tables are compared: once deployed, the basic unit adds nothing to what the plain
  // unit fills in.
  EXPECT_EQ(deployed, deployedPlain);
}

TEST_F(BasicUnitTest, OrdersOfferedByKindAndDriver) {
  CBasicUnit* jeep = MakeBasic("Jeep");
  CBasicUnit* glider = MakeBasic("Glider");
  EXPECT_EQ(jeep->IsCommandAvailable(6), 0);
  EXPECT_EQ(glider->IsCommandAvailable(6), 1);

  // Clears the one bit and leaves the rest of the crew as it was.
  jeep->crewFlags &= ~kCrewCanDrive;

  EXPECT_EQ(jeep->IsCommandAvailable(10), 0) << "no driver";
  // 0 is a chosen weapon and -1 none; order 10 depends on the driver in both cases.
  jeep->weaponChoiceA = 0;
  EXPECT_EQ(jeep->IsCommandAvailable(10), 0) << "weapons do not make up for the driver";
  jeep->weaponChoiceA = -1;
  jeep->crewFlags |= kCrewCanDrive;
  EXPECT_NE(jeep->IsCommandAvailable(10), 0) << "a driver without weapons";
  EXPECT_EQ(jeep->IsCommandAvailable(22), 0) << "other orders as the unit answers them";
  EXPECT_EQ(jeep->IsCommandAvailable(5), 1);
}

TEST_F(BasicUnitTest, TheStreamFormIsTheUnits) {
  CBasicUnit* unit = MakeBasic("Jeep");
  UnitFields f;
  // Different values show two fields that changed places, and the four different bytes of
  // crewExitArgument show a wrong byte order.
  f.goalX = 7, f.goalY = 9, f.crewExitArgument = 0x01020304, f.weaponChoiceA = 2, f.rangeA = 5;
  // These are taken from the unit because creation has already set them.
  f.height = u16(unit->height), f.goalFlags = unit->goalFlags, f.stepCurve = unit->stepCurve;
  unit->goalX = f.goalX, unit->goalY = f.goalY, unit->crewExitArgument = f.crewExitArgument;
  unit->weaponChoiceA = i8(f.weaponChoiceA), unit->rangeA = i8(f.rangeA);
  // The expected stream is the base object's bytes followed by the unit's tail; a byte that the
  // basic unit added of its own would break the match.
  std::vector<u8> expected = SavedBytes([&](CStream& s) { unit->CCommandableObject::Save(s); });
  PutBytes(expected, UnitTailBytes(f));
  EXPECT_EQ(SavedBytes([&](CStream& s) { EXPECT_TRUE(unit->Save(s)); }), expected);

  const std::vector<u8> saved = SaveObject(unit);
  CRefPtr<CBasicUnit> loaded;
  loaded.Attach(LoadObject<CBasicUnit>(saved, kClassBasicUnit));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->goalY, 9);
  EXPECT_EQ(loaded->crewExitArgument, 0x01020304u);

  // The stream ends with the unit's part, so the cut makes that part fail, and the load must give
  // no object and a bad state.
  std::vector<u8> cut(saved.begin(), saved.end() - 10);
  u32 state = 0;
  CRefPtr<CBasicUnit> partial;
  partial.Attach(LoadObject<CBasicUnit>(cut, kClassBasicUnit, &state));
  EXPECT_FALSE(partial) << "a failing unit load fails the basic unit's";
  EXPECT_NE(state, u32(kStreamGood));
}

}  // namespace
