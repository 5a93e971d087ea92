// The tool unit's and the deployable unit's natives: their numbers, the shared work point,
// and null or other objects answering 0 silently.
#include <gtest/gtest.h>

#include <memory>
#include <string>

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include "kind_natives_fixture.h"
#include "script_callers.h"
#include "unit_script_fixture.h"
#include "buildings/building.h"
#include "buildings/building_fixture.h"
#include "buildings/building_mobile_form.h"
#include "units/moving_building.h"
#include "units/tool_unit.h"

namespace {

using namespace testing_support;

// Calls the natives of tool units and deployable units from a small script and checks what they
// answer. The script joins seven callers, and the tests pick one by its number through a unit's
// script instance: function 1 reaches native 229, GetWorkPositionY, and function 5 reaches 230,
// GetWorkPositionX. The fixture loads the records first and then starts the script with the native
// installers for each test. Order matters within the tests, because asking for X sets the point
// that Y and level report, and asking for a weapon's height makes the carried building.
std::string ToolKindScript() {
  return "  .text\n  nop\n" + Caller(1, 229, 2) + Caller(2, 228, 2) + Caller(3, 292, 1) +
         Caller(4, 235, 1) + Caller(5, 230, 2) + Caller(6, 291, 1) + Caller(7, 290, 1);
}

class ToolNativesTest : public KindNativesFixture {
 protected:
  ToolNativesTest() {
    classes.Add<CToolUnit>(kClassToolUnit).Add<CMovingBuilding>(kClassMovingBuilding).Add<CBuilding>(kClassBuilding);
    ParRecord fixer = UnitRecordOf("Fixer", kGroundMovement);
    fixer.fields[kValueClassId] = Num(kClassToolUnit);
    ParRecord van = UnitRecordOf("Van", kGroundMovement);
    van.fields[kValueClassId] = Num(kClassMovingBuilding);
    // Van names no building: the added fields stay at u32(-1), whereas Framer below gets the name
    // Framed.
    van.fields.resize(kMovingBuildingValueBuilding + 1, Num(u32(-1)));
    ParRecord framed = BuildingRecord("Framed", kBuildingMoneySource);
    // Framed packs into a frame, so a unit carrying it holds the frame, with the building proper
    // inside.
    SetNameField(framed, (kValuePackFrame - 1) * 4, "Frame");
    ParRecord framer = UnitRecordOf("Framer", kGroundMovement);
    framer.fields[kValueClassId] = Num(kClassMovingBuilding);
    framer.fields.resize(kMovingBuildingValueBuilding + 1, Num(0));
    SetNameField(framer, (kMovingBuildingValueBuilding - 1) * 4, "Framed");
    LoadUnitRecords({fixer, van, framed, BuildingRecord("Frame", kBuildingFrame), framer});
  }
  // GoogleTest runs SetUp after the constructor, so the records are loaded by the time the script
  // starts.
  void SetUp() override { StartScript("Scripts\\Units\\Tools.ubx", ToolKindScript(), {RunNativeInstallers}); }
  void TearDown() override { StopScript({}); }
};

TEST_F(ToolNativesTest, TheNativesSitAtTheirNumbersWithBodies) {
  // The index is the number a script calls by, so a row that shifts would send scripts to another
  // native. Numbers 232, 234 and 235 are not checked by name, but the loop over bodies covers
  // them.
  const std::pair<i32, const char*> rows[] = {
      {228, "GetWorkPositionLevel"}, {229, "GetWorkPositionY"}, {230, "GetWorkPositionX"},
      {231, "CanWorkFrom"},          {233, "CanWorkOn"},        {236, "IsWorking"},
      {237, "StartWork"},            {290, "FindTargetForBuildingWeapon"},
      {291, "GetBuildingWeaponHeight"}, {292, "IsDeploying"},   {293, "StartDeploying"}};
  for (auto [index, name] : rows) EXPECT_STREQ(NativeRows()[std::size_t(index)].name, name) << index;
  for (i32 i = 228; i <= 237; ++i) EXPECT_TRUE(HasOwnBody(i)) << i;
  for (i32 i = 290; i <= 293; ++i) EXPECT_TRUE(HasOwnBody(i)) << i;
}

TEST_F(ToolNativesTest, TheWorkPointStartsAtZeroAndOtherKindsAnswerZeroSilently) {
  ResetToolWorkPoint();
  CUnit* fixer = Scripted("Fixer");
  CUnit* van = Scripted("Van");
  // Column and row differ, so a swap of X and Y would show.
  fixer->PlaceAtCellEx(8, 9, 0, 0, 1, 1, 1, 0);
  CScriptInstance& script = *fixer->GetScriptInstance();
  ReportedLines silent;
  // Y and level report the stored point and do not work it out, hence 0 although the fixer stands
  // in row 9. The X call below fills the point, after which Y answers 9.
  EXPECT_EQ(script.CallFunction3(1, HandleOf(fixer), 0, 0), 0u) << "Y before any X";
  EXPECT_EQ(script.CallFunction3(2, HandleOf(fixer), 0, 0), 0u) << "level before any X";
  EXPECT_EQ(script.CallFunction3(5, HandleOf(fixer), 0, 0), 8u) << "X without a target: own cell";
  EXPECT_EQ(script.CallFunction3(1, HandleOf(fixer), 0, 0), 9u);
  // Setting the state is enough, with no deployment run.
  van->SetState(kDeployTurning);
  EXPECT_EQ(script.CallFunction1(3, HandleOf(van)), 1u) << "IsDeploying";
  // Handle 0 stands for no object, and the fixer is a unit of the wrong class; the loop below does
  // the same with the van.
  for (u32 other : {0u, HandleOf(fixer)}) EXPECT_EQ(script.CallFunction1(3, other), 0u);
  for (u32 other : {0u, HandleOf(van)}) {
    EXPECT_EQ(script.CallFunction1(4, other), 0u) << "HasRepairAbility";
    EXPECT_EQ(script.CallFunction3(5, other, 0, 0), 0u) << "GetWorkPositionX";
  }
  EXPECT_TRUE(silent.lines.empty()) << (silent.lines.empty() ? "" : silent.lines[0]);
  fixer->Remove(0, nullptr);
}

// A weapon whose firing point stands 10.5 cells of height up.
class TTallGun : public CObjectWeapon {
 public:
  u32 GetClassId() const override { return kClassWeapon; }
  i32 GetFiringHeight() override { return 0x0A80; }
};

TEST_F(ToolNativesTest, APackedFormsWeaponNativesLookAtTheBuildingItCarries) {
  CUnit* unit = Scripted("Framer");
  unit->PlaceAtCellEx(8, 9, 0, 0, 1, 1, 1, 0);
  auto* framer = static_cast<CMovingBuilding*>(unit);
  CScriptInstance& script = *framer->GetScriptInstance();
  ReportedLines silent;
  // This first call has a side effect the next line relies on: it answers 0 but leaves the
  // building made.
  EXPECT_EQ(script.CallFunction1(6, HandleOf(framer)), 0u) << "the packed building has no weapon";
  ASSERT_NE(framer->building.Get(), nullptr) << "asked for, the building is made";
  CBuilding* proper = framer->GetBuildingProper();
  ASSERT_NE(proper, nullptr);
  ASSERT_NE(proper, framer->building.Get()) << "the frame holds the building proper";
  auto* gun = new TTallGun;
  // The gun goes into the building proper and not the frame, so the height below proves that the
  // native looks through the frame.
  proper->weapons[0].Reset(gun);
  gun->Release();
  // The native gives the whole cells of the height: 0x0A80 >> 8 is 0x0A, and the half cell is
  // dropped.
  EXPECT_EQ(script.CallFunction1(6, HandleOf(framer)), 0x0Au);
  EXPECT_EQ(script.CallFunction1(7, HandleOf(framer)), 0u) << "nobody to shoot at";
  EXPECT_EQ(script.CallFunction1(6, 0), 0u);
  EXPECT_TRUE(silent.lines.empty()) << (silent.lines.empty() ? "" : silent.lines[0]);
  proper->weapons[0].Reset(nullptr);
  framer->Remove(0, nullptr);
}

}  // namespace
