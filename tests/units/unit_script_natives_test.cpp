// The unit script natives through the sandbox: their numbers, a script that sends its unit to
// a cell and the unit driving there, the events the unit raises in its script, handles that
// cross both ways, and script cells outside the map.
#include <gtest/gtest.h>

#include <memory>
#include <string>

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include "gamedata/path_regions.h"
#include "objects/unit_method_natives.h"
#include "script/builtin_natives.h"
#include "script/native_slots.h"
#include "script/native_table.h"
#include "script/script_class_fixture.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"
#include "script/script_stream.h"
#include "support/path_maps.h"
#include "units/movement_budgets.h"
#include "units/unit_script_cells.h"
#include "units/unit_script_natives.h"
#include "script_callers.h"
#include "unit_script_fixture.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

using testing_support::kMapCells;

// Function 20 collects around cell (x, y) at the level given, radius 8.
const char* kCollectAt = R"(function_20:
  pushl $8
  pushl 24(%esp)
  pushl 24(%esp)
  pushl 24(%esp)
  pushl $0
  pushl $0
  pushl $0
  pushl $0
  pushl 40(%esp)
  call native_62
  ret $20
)";

// Events answer from their argument or the kept word; function 21 keeps one.
const char* kEvents = R"(event_3:
  movl 8(%esp), %eax
  ret $8
event_4:
  movl 8(%esp), %eax
  addl $100, %eax
  ret $8
event_13:
  movl kept, %eax
  ret $4
function_21:
  movl 8(%esp), %eax
  movl %eax, kept
  ret $8
  .data
kept:
  .long 0
)";

// In each Caller the first number is the function a test calls, the second the native it reaches,
// the third the number of words handed on, the unit's handle included. So CallFunction4(5, unit,
// 15, 12, 0) arrives at native 115, MoveTo, with four words. A native renumbered in the table must
// be renumbered here too.
std::string ScriptText() {
  return "  .text\n  nop\n" + Caller(5, 115, 4) + Caller(6, 65, 4) + Caller(7, 18, 1) +
         Caller(8, 24, 1) + Caller(9, 31, 4) + Caller(10, 75, 4) + Caller(11, 197, 1) +
         Caller(12, 188, 2) + Caller(13, 187, 1) + Caller(14, 83, 1) + Caller(15, 84, 1) +
         Caller(16, 284, 1) + Caller(17, 278, 1) + Caller(18, 279, 4) + Caller(19, 282, 2) +
         kCollectAt + kEvents;
}

// The constructor prepares the map, SetUp the script side, and TearDown undoes the script side in
// reverse. Natives and path sectors live outside the fixture object, so whatever a test leaves
// behind would reach the next one.
class UnitScriptNativesTest : public ScriptUnitTest {
 protected:
  UnitScriptNativesTest() {
    level.SetRectangle(0, 0, kMapCells, kMapCells);
    OpenSteps({0, 0, kMapCells, kMapCells}, true);
    UpdatePathSectors(level, {0, 0, kMapCells, kMapCells}, 0);
    movementBudgets->InitUnitBudgets();
  }
  ~UnitScriptNativesTest() override { ClearPathSectors(); }
  // A fatal failure here skips the test body, but googletest still runs TearDown, which therefore
  // has to cope with an archive that was not created.
  void SetUp() override {
    script_testing::EnsureScriptRuntime();
    ASSERT_TRUE(InstallBuiltinNatives(&CurrentScriptStream));
    ASSERT_TRUE(InstallUnitMethodNatives());
    ASSERT_TRUE(InstallUnitScriptNatives());
    // Binding comes after all three installers, so that it covers the natives each of them added.
    ASSERT_TRUE(BindScriptNatives());
    archive = std::make_unique<script_testing::ScriptArchive>(std::vector<script_testing::ScriptFile>{
        {"Scripts\\Units\\Driver.ubx", script_testing::Assemble(ScriptText()), 7, 1, ""}});
  }
  void TearDown() override {
    // The units let go of their script before the archive that supplied its code is destroyed.
    for (CUnit* unit : made) unit->AttachScript(nullptr);
    archive.reset();
    UninstallUnitScriptNatives();
    UninstallUnitMethodNatives();
    UninstallBuiltinNatives();
    // Binds once more after the uninstalls, so that the binding follows the table as it now
    // stands.
    BindScriptNatives();
  }
  // Gives a Runner that can drive the archive's script. The lookup hands over a counted reference,
  // which is released here once the unit is attached. A function that returns a value cannot use
  // ASSERT, hence the EXPECT and the null check before Release.
  CUnit* Scripted(i32 x, i32 y) {
    CUnit* unit = Driven("Runner", x, y);
    CScriptCode* code = GetScriptCodeById(script_testing::IdOf(1));
    EXPECT_NE(code, nullptr);
    unit->AttachScript(code);
    if (code) code->Release();
    return unit;
  }
  // Scripts pass objects as 32-bit handles, not as pointers; EventsCarryTheirArgumentsAndHandles
  // shows that a number which is no handle comes back as 0.
  static u32 HandleOf(CObjectBase* object) { return ScriptObjectHandle(ScriptMachine(), object); }

  std::unique_ptr<script_testing::ScriptArchive> archive;
};

TEST_F(UnitScriptNativesTest, NativesSitAtTheirNumbersAndAllHaveBodies) {
  const std::pair<i32, const char*> rows[] = {{18, "GetArmamentLevels"}, {24, "QueryScriptObject"},
                                              {115, "MoveTo"},           {173, "GetAmmunition"},
                                              {197, "GetWeaponCount"},   {267, "AdvanceToNextCell"},
                                              {275, "PlanConstruction"}, {286, "StartBuildingJob"}};
  for (auto [index, name] : rows) EXPECT_STREQ(NativeRows()[std::size_t(index)].name, name) << index;
  // SetUp has already installed these natives. Taking them out first is what makes the range
  // checks below prove that RunNativeInstallers puts them back.
  UninstallUnitScriptNatives();
  EXPECT_FALSE(HasOwnBody(115));
  ASSERT_TRUE(RunNativeInstallers()) << "the units' registration added the installer";
  // The three ranges are checked without gaps, so a native added inside one of them needs a body
  // of its own.
  for (i32 i = 18; i <= 115; ++i) EXPECT_TRUE(HasOwnBody(i)) << i;
  for (i32 i = 173; i <= 197; ++i) EXPECT_TRUE(HasOwnBody(i)) << i;
  for (i32 i = 267; i <= 286; ++i) EXPECT_TRUE(HasOwnBody(i)) << i;
}

TEST_F(UnitScriptNativesTest, ConstructionNativesOnAnotherUnitOrNoneAnswerZeroSilently) {
  CUnit* unit = Scripted(5, 5);
  CScriptInstance& script = *unit->GetScriptInstance();
  ReportedLines reported;
  // Handle 0 stands for no object; the second round uses a live unit that has no construction
  // under way.
  for (u32 self : {0u, HandleOf(unit)}) {
    EXPECT_EQ(script.CallFunction1(16, self), 0u) << "IsConstructing";
    EXPECT_EQ(script.CallFunction1(17, self), 0u) << "ComputeWorkCell";
    EXPECT_EQ(script.CallFunction4(18, self, 5, 6, 0), 0u) << "IsWorkCell";
    // The result is not compared; this call counts only towards the check that no error line was
    // reported.
    script.CallFunction3(19, self, 3, 0);
  }
  EXPECT_TRUE(reported.lines.empty());
}

TEST_F(UnitScriptNativesTest, AScriptSendsItsUnitToACell) {
  CUnit* unit = Scripted(5, 12);
  CScriptInstance& script = *unit->GetScriptInstance();
  script.CallFunction4(5, HandleOf(unit), 15, 12, 0);
  EXPECT_EQ(unit->GetState(), kUnitStateMoving);
  EXPECT_EQ(unit->goalX, 15);
  // Both conditions matter: the unit has arrived only when its state has left moving and its
  // moving flag is clear. The limit of 1000 ticks turns a unit that never arrives into a failed
  // check instead of an endless loop.
  for (i32 t = 0; t < 1000 && (unit->GetState() == kUnitStateMoving || (unit->flags & kUnitMoving)); ++t)
    unit->Behave();
  EXPECT_EQ(unit->GetCellX(), 15);
  EXPECT_EQ(unit->GetCellY(), 12);
  EXPECT_EQ(script.CallFunction1(14, HandleOf(unit)), 15u) << "GetLocationX";
}

TEST_F(UnitScriptNativesTest, ANullObjectAnswersZeroWithoutAnErrorLine) {
  CUnit* unit = Scripted(5, 5);
  CScriptInstance& script = *unit->GetScriptInstance();
  ReportedLines reported;
  EXPECT_EQ(script.CallFunction4(6, 0, 20, 5, 0), 0u);
  EXPECT_EQ(script.CallFunction1(11, 0), 0u);
  script.CallFunction4(5, 0, 7, 7, 0);
  // An order for handle 0 must not fall back on the unit whose script is running.
  EXPECT_FALSE(unit->HasCommand());
  EXPECT_TRUE(reported.lines.empty());
}

TEST_F(UnitScriptNativesTest, ScriptCellsOutsideTheMapAnswerZero) {
  CUnit* unit = Scripted(5, 5);
  CScriptInstance& script = *unit->GetScriptInstance();
  const u32 self = HandleOf(unit);
  // The first six rows put one coordinate out of range each: 256 is one more than a byte holds,
  // 0x80000000 and u32(-1) are negative once read as i32, and levels 2 and -1 lie on either side
  // of 0 and 1. The last row joins the highest byte coordinates with level 8.
  const u32 far[][3] = {{256, 0, 0}, {0, 256, 0}, {0x80000000u, 0, 0}, {0, u32(-1), 0},
                        {0, 0, 2},   {0, 0, u32(-1)}, {255, 255, 8}};
  for (const auto& cell : far) {
    EXPECT_EQ(script.CallFunction4(9, self, cell[0], cell[1], cell[2]), 0u) << cell[0] << " " << cell[1];
    EXPECT_EQ(script.CallFunction4(10, self, cell[0], cell[1], cell[2]), 0u) << cell[0] << " " << cell[1];
    // Function 20 collects around the cell with radius 8; the test asks only that it gets through
    // such a centre.
    script.CallFunction4(20, self, cell[0], cell[1], cell[2]);
  }
  // The control case: the same function answers 1 for a valid cell, so the zeros above come from
  // the coordinates.
  EXPECT_EQ(script.CallFunction4(10, self, 5, 5, 0), 1u) << "its own cell";
}

TEST_F(UnitScriptNativesTest, EventsCarryTheirArgumentsAndHandles) {
  CUnit* unit = Scripted(5, 5);
  CUnit* target = Place("Tank", &blue, 8, 8);
  // event_3 returns its argument unchanged, so the answer shows exactly which word the unit
  // passed.
  EXPECT_EQ(unit->ProposeTarget(nullptr, target), i32(HandleOf(target)))
      << "the target goes as a handle, and a non-zero answer passes it over";
  EXPECT_NE(unit->OnWeaponTargetFound(nullptr, target), 0);
  // event_4 adds 100 to its argument: 2 becomes 102, which also tells it apart from event_3.
  EXPECT_EQ(unit->NotifyTargetDropped(nullptr, 2), 102);
  EXPECT_EQ(unit->NotifyAmmoLow(nullptr), 0) << "no handler for event 2";

  CScriptInstance& script = *unit->GetScriptInstance();
  // Function 21 stores the word in the script's data. Function 8 then calls native 24, which
  // raises event 13 in the script, and that event returns the stored word. The handle thus crosses
  // into the script and back.
  script.CallFunction1(21, HandleOf(target));
  EXPECT_EQ(script.CallFunction1(8, HandleOf(unit)), HandleOf(target));
  script.CallFunction1(21, 0x12345678);
  EXPECT_EQ(script.CallFunction1(8, HandleOf(unit)), 0u) << "an address is no handle";
}

TEST_F(UnitScriptNativesTest, WeaponGettersThroughTheScript) {
  CUnit* unit = Scripted(5, 5);
  CScriptInstance& script = *unit->GetScriptInstance();
  const u32 self = HandleOf(unit);
  Arm(unit, 0, 0x030201);
  Arm(unit, 3, 0x010504);
  EXPECT_EQ(script.CallFunction1(11, self), 2u);
  // Each byte is the larger of the two weapons': 4 over 1, 5 over 2, and 3 over 1.
  EXPECT_EQ(script.CallFunction1(7, self), u32(4 + 5 * 256 + 3 * 65536));
  // The 7 counts only as non-zero; what is read back is the single crew flag 0x400000.
  script.CallFunction3(12, self, 7, 0);
  EXPECT_EQ(script.CallFunction1(13, self), 0x400000u);
  unit->angles.values[0] = 96;
  EXPECT_EQ(script.CallFunction1(15, self), 96u);
}

}  // namespace
