// Fixtures of the commandable object tests: a unit record, a unit that records how its order
// queue is moved on, and a unit script assembled and mounted for each test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "map_object_fixture.h"
#include "objects/commandable_object.h"
#include "objects/order.h"
#include "objects/unit_method_natives.h"
#include "script/builtin_natives.h"
#include "script/script_class_fixture.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"
#include "script/script_stream.h"

namespace testing_support {

using script_testing::Assemble;
using script_testing::IdOf;
using script_testing::ScriptArchive;

// The override notes the call and moves nothing, so a test sees exactly when the unit gives up an
// order. The pointer is stored without a reference; a test keeps its order alive while it
// compares.
class RecordingUnit : public CCommandableObject {
 public:
  struct Advance {
    COrder* order = nullptr;
    i32 completed = 0;
  };
  void AdvanceOrderQueue(COrder* finished, i32 completed) override {
    advances.push_back({finished, completed});
  }
  std::vector<Advance> advances;
};

inline ParRecord UnitRecord(const char* name) {
  ParRecord record = ObjectRecord(name, kClassCommandableObject, 100);
  SetNameField(record, 4, "Small");
  // The loop variable is the index of a field, not its content; the content is all ones
  // throughout.
  for (u32 value : {10u, 12u, 14u, 16u, 41u, 43u, 45u, 47u, 49u, 51u, 81u, 83u, 85u}) {
    record.fields[value] = Num(0xFFFFFFFF);
  }
  // Nine seats take every second field from 63 up to 79.
  for (u32 seat = 0; seat < 9; ++seat) record.fields[63 + 2 * seat] = Num(0xFFFFFFFF);
  return record;
}

// Function n stores its arguments into instance words 2, 3, ... and answers word 1's
// neighbour, word 9; word 10 counts the calls of every function.
inline std::string StoringFunction(int n, int arguments) {
  // The instance is at 4(%esp) and the arguments follow from 8(%esp). Argument i goes to byte 8 +
  // 4 * i of the instance, which is word 2 + i. The function removes its own arguments: with three
  // of them it ends in ret $16, 4 for the instance and 12 for the rest.
  std::string text = "function_" + std::to_string(n) + ":\n  movl 4(%esp), %ecx\n";
  for (int i = 0; i < arguments; ++i) {
    text += "  movl " + std::to_string(8 + 4 * i) + "(%esp), %eax\n";
    text += "  movl %eax, " + std::to_string(8 + 4 * i) + "(%ecx)\n";
  }
  text += "  incl 40(%ecx)\n  movl 36(%ecx), %eax\n";
  return text + "  ret $" + std::to_string(4 + 4 * arguments) + "\n";
}

// The bytes fill the first point and then the second, and those not given stay 0. The list may
// hold six at most. The caller owns the order and releases it.
inline COrder* MakeOrder(u16 command, std::initializer_list<u8> bytes, u32 parameter = 0) {
  COrder* order = new COrder(command);
  u8 all[6] = {};
  std::size_t i = 0;
  for (u8 b : bytes) all[i++] = b;
  for (int n = 0; n < 3; ++n) {
    order->firstPoint[n] = all[n];
    order->secondPoint[n] = all[3 + n];
  }
  order->parameter = parameter;
  return order;
}

class CommandableTest : public MapObjectTest {
 protected:
  void SetUp() override {
    script_testing::EnsureScriptRuntime();
    // Both sets of natives are installed before BindScriptNatives runs, so that binding finds
    // them. The script is mounted last.
    ASSERT_TRUE(InstallBuiltinNatives(&CurrentScriptStream));
    ASSERT_TRUE(InstallUnitMethodNatives());
    ASSERT_TRUE(BindScriptNatives());
    LoadRecords(kClassCommandableObject, {UnitRecord("Tank")});
    MountScript();
  }
  void TearDown() override {
    UninstallUnitMethodNatives();
    UninstallBuiltinNatives();
    // Binding runs again after the removal, so the bound natives match what is still installed.
    BindScriptNatives();
  }

  // A unit with a driver running the order script.
  template <class T = RecordingUnit>
  T* MakeUnit() {
    T* unit = Make<T>("Tank");
    // Without a driver the unit would neither step its script nor start most commands.
    unit->crewFlags |= kCrewCanDrive;
    CScriptCode* code = GetScriptCodeById(IdOf(1));
    EXPECT_NE(code, nullptr);
    unit->AttachScript(code);
    // The lookup returned a reference, which is given back once the unit has the code attached.
    if (code) code->Release();
    return unit;
  }
  // Needs a unit with a script attached, since the instance is used unchecked.
  static u32 Word(CCommandableObject& unit, u32 i) {
    return unit.GetScriptInstance()->ReadDataWord(i);
  }

  // Called from SetUp and not from a constructor, so the derived class's text is already
  // available.
  virtual std::string ScriptText() const = 0;
  void MountScript() {
    archive = std::make_unique<ScriptArchive>(std::vector<script_testing::ScriptFile>{
        {"Scripts\\Units\\Orders.ubx", Assemble(ScriptText()), 7, 1, ""}});
  }

  // Holds the mounted archive for as long as the test object lives.
  std::unique_ptr<ScriptArchive> archive;
};

}  // namespace testing_support
