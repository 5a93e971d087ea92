// The tool unit's and the deployable unit's natives: their numbers, the shared work point,
// and null or other objects answering 0 silently.
#include <gtest/gtest.h>

#include <memory>
#include <string>

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "script/sandbox/machine.h"

#include "objects/unit_method_natives.h"
#include "script/builtin_natives.h"
#include "script/native_slots.h"
#include "script/native_table.h"
#include "script/script_class_fixture.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"
#include "script/script_stream.h"
#include "script_callers.h"
#include "unit_script_fixture.h"
#include "units/moving_building.h"
#include "units/tool_unit.h"

namespace {

using namespace testing_support;

std::string ToolKindScript() {
  return "  .text\n  nop\n" + Caller(1, 229, 2) + Caller(2, 228, 2) + Caller(3, 292, 1) +
         Caller(4, 235, 1) + Caller(5, 230, 2);
}

class ToolNativesTest : public UnitTest {
 protected:
  ToolNativesTest() {
    classes.Add<CToolUnit>(kClassToolUnit).Add<CMovingBuilding>(kClassMovingBuilding);
    owners.players[home.iffNumber] = &home;
    worlds[0] = &level;
    ParRecord fixer = UnitRecordOf("Fixer", kGroundMovement);
    fixer.fields[kValueClassId] = Num(kClassToolUnit);
    ParRecord van = UnitRecordOf("Van", kGroundMovement);
    van.fields[kValueClassId] = Num(kClassMovingBuilding);
    van.fields.resize(kMovingBuildingValueBuilding + 1, Num(u32(-1)));
    LoadUnitRecords({fixer, van});
  }
  ~ToolNativesTest() override { worlds[0] = nullptr; }
  void SetUp() override {
    script_testing::EnsureScriptRuntime();
    ASSERT_TRUE(InstallBuiltinNatives(&CurrentScriptStream));
    ASSERT_TRUE(InstallUnitMethodNatives());
    ASSERT_TRUE(RunNativeInstallers());
    ASSERT_TRUE(BindScriptNatives());
    archive = std::make_unique<script_testing::ScriptArchive>(std::vector<script_testing::ScriptFile>{
        {"Scripts\\Units\\Tools.ubx", script_testing::Assemble(ToolKindScript()), 7, 1, ""}});
  }
  void TearDown() override {
    for (CUnit* unit : made) unit->AttachScript(nullptr);
    archive.reset();
    UninstallUnitMethodNatives();
    UninstallBuiltinNatives();
    BindScriptNatives();
  }
  CUnit* Scripted(const char* record) {
    CUnit* unit = Make(record, &home);
    CScriptCode* code = GetScriptCodeById(script_testing::IdOf(1));
    EXPECT_NE(code, nullptr);
    unit->AttachScript(code);
    if (code) code->Release();
    return unit;
  }
  static u32 ToolHandleOf(CObjectBase* object) { return ScriptObjectHandle(ScriptMachine(), object); }

  WorldOwner home{6, 0};
  std::unique_ptr<script_testing::ScriptArchive> archive;
};

TEST_F(ToolNativesTest, TheNativesSitAtTheirNumbersWithBodies) {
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
  fixer->PlaceAtCellEx(8, 9, 0, 0, 1, 1, 1, 0);
  CScriptInstance& script = *fixer->GetScriptInstance();
  ReportedLines silent;
  EXPECT_EQ(script.CallFunction3(1, ToolHandleOf(fixer), 0, 0), 0u) << "Y before any X";
  EXPECT_EQ(script.CallFunction3(2, ToolHandleOf(fixer), 0, 0), 0u) << "level before any X";
  EXPECT_EQ(script.CallFunction3(5, ToolHandleOf(fixer), 0, 0), 8u) << "X without a target: own cell";
  EXPECT_EQ(script.CallFunction3(1, ToolHandleOf(fixer), 0, 0), 9u);
  van->SetState(kDeployTurning);
  EXPECT_EQ(script.CallFunction1(3, ToolHandleOf(van)), 1u) << "IsDeploying";
  for (u32 other : {0u, ToolHandleOf(fixer)}) EXPECT_EQ(script.CallFunction1(3, other), 0u);
  for (u32 other : {0u, ToolHandleOf(van)}) {
    EXPECT_EQ(script.CallFunction1(4, other), 0u) << "HasRepairAbility";
    EXPECT_EQ(script.CallFunction3(5, other, 0, 0), 0u) << "GetWorkPositionX";
  }
  EXPECT_TRUE(silent.lines.empty()) << (silent.lines.empty() ? "" : silent.lines[0]);
  fixer->Remove(0, nullptr);
}

}  // namespace
