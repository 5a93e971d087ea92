// The natives of the unit handle through assembled scripts: units on an open test world whose
// owner plays in world 0, every native body of start-up installed and bound, the error lines
// collected, and owned objects of any class that keep the orders they receive.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include "gamedata/path_regions.h"
#include "natives/native_bodies.h"
#include "natives/unit_command_natives.h"
#include "objects/order.h"
#include "objects/unit_method_natives.h"
#include "script/builtin_natives.h"
#include "script/native_slots.h"
#include "script/native_table.h"
#include "script/script_class_fixture.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"
#include "script/script_stream.h"
#include "support/path_maps.h"
#include "support/player_variable_script.h"
#include "units/movement_budgets.h"
#include "units/unit_script_fixture.h"
#include "units/unit_script_natives.h"

namespace natives_testing {

using namespace testing_support;
using testing_support::kMapCells;

// Function n hands its host arguments on to the native, the object first. A native of seven
// words gets the host's six and, as its last, 0x1FF; one of two words is called with three,
// since the host has no two-argument call.
inline std::string NativeCaller(int n, int native, int words) {
  const int passed = words > 6 ? 6 : words;
  std::string text = "function_" + std::to_string(n) + ":\n";
  if (words > passed) text += "  pushl $0x1FF\n";
  const int extra = words - passed;
  for (int i = passed - 1; i >= 0; --i) {
    const int offset = 8 + 4 * i + 4 * (extra + passed - 1 - i);
    text += "  pushl " + std::to_string(offset) + "(%esp)\n";
  }
  text += "  call native_" + std::to_string(native) + "\n";
  const int declared = passed == 2 ? 3 : passed;
  return text + "  ret $" + std::to_string(4 + 4 * declared) + "\n";
}

// The test script calls native i of the command rows on class c as function CommandFunction,
// any other native n as function NativeFunction(n).
inline int CommandFunction(int c, int i) { return 300 + 119 * c + i; }
inline int NativeFunction(int n) { return n >= 2600 ? n - 1800 : 600 + n; }

// Goes on only while native a and native b answer alike for the unit (%ecx its data).
inline std::string SameValue(int a, int b) {
  return "  pushl -12(%ecx)\n  call native_" + std::to_string(a) +
         "\n  movl 4(%esp), %ecx\n  movl %eax, 16(%ecx)\n  pushl -12(%ecx)\n  call native_" +
         std::to_string(b) + "\n  movl 4(%esp), %ecx\n  cmpl %eax, 16(%ecx)\n  jne state_0_done\n";
}

// A move order sends the unit on with MoveTo and stays current; the state routine ends the
// order the unit executes once the unit stands on its destination; mode command 54 keeps its
// value in data word 2. Data word 4 holds the state routine's location. The save routine
// keeps data word 3, a player; function 290 gives the unit to that player.
inline const std::string kOrderRoutines = std::string(kPlayerVariableRoutines) + R"(function_7:
  movl 4(%esp), %ecx
  pushl 16(%esp)
  pushl 16(%esp)
  pushl 16(%esp)
  pushl -12(%ecx)
  call native_115
  movl $1, %eax
  ret $16
function_54:
  movl 4(%esp), %ecx
  movl 8(%esp), %eax
  movl %eax, 8(%ecx)
  movl $1, %eax
  ret $8
state_0:
  movl 4(%esp), %ecx
  pushl -12(%ecx)
  call native_2609
  testl %eax, %eax
  jz state_0_done
  movl 4(%esp), %ecx
  pushl -12(%ecx)
  call native_97
  testl %eax, %eax
  jnz state_0_done
  movl 4(%esp), %ecx
)" + SameValue(83, 79) + SameValue(82, 78) + R"(  pushl $1
  pushl -12(%ecx)
  call native_151
state_0_done:
  xorl %eax, %eax
  ret $4
)";

inline std::string NativesScript() {
  std::string text = "  .set instance_size, 32\n  .text\n  nop\n";
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < kCommandNativeCount; ++k) {
      const CCommandNative& row = CommandNatives()[std::size_t(k)];
      text += NativeCaller(CommandFunction(c, k), CommandNativeIndex(CommandClass(c), k),
                           1 + int(ArgumentWords(row.pattern)));
    }
    for (int j = 0; j < kRecordNativeCount; ++j) {
      text += NativeCaller(CommandFunction(c, kCommandNativeCount + j),
                           RecordNativeIndex(CommandClass(c), j), 1);
    }
  }
  const std::pair<int, int> others[] = {
      {77, 1},   {78, 1},   {79, 1},   {81, 1},   {82, 1},   {83, 1},   {2609, 1}, {2610, 2},
      {2611, 1}, {2612, 1}, {2613, 1}, {2614, 5}, {2615, 2}, {2616, 1}, {2617, 2}, {2624, 2},
      {2625, 2}, {2626, 2}, {2627, 2}, {2628, 1}, {2629, 1}, {2630, 2}, {2631, 1}, {2632, 1},
      {2633, 1}, {2634, 1}, {2635, 1}, {2636, 1}, {2753, 1}, {2754, 1}, {2755, 1}, {2756, 1},
      {2757, 1}, {2758, 1}, {2759, 1}, {2760, 2}};
  for (auto [native, words] : others) text += NativeCaller(NativeFunction(native), native, words);
  return text + kOrderRoutines;
}

// An owned object of any class id that keeps each order it receives, with its merge flag.
class TOrderSink : public COwnedObject {
 public:
  explicit TOrderSink(u32 id = kClassOwnedObject) : classId(id) { flags |= kFlagActive; }
  u32 GetClassId() const override { return classId; }
  i32 SetPlayer(CObjectOwner* newPlayer) override {
    player = newPlayer;
    return 1;
  }
  i32 ReceiveOrder(COrder* order, i32 merge) override {
    received.emplace_back(order);
    merges.push_back(merge);
    return 1;
  }
  u32 classId = kClassOwnedObject;
  std::vector<CRefPtr<COrder>> received;
  std::vector<i32> merges;
};

// A game object of a class id only: what the class tests see of passives, humans, shots.
class TKind : public CMapObject {
 public:
  explicit TKind(u32 id) : classId(id) { flags |= kFlagActive; }
  u32 GetClassId() const override { return classId; }
  u32 classId = 0;
};

class NativesTest : public ScriptUnitTest {
 protected:
  NativesTest() {
    level.SetRectangle(0, 0, kMapCells, kMapCells);
    OpenSteps({0, 0, kMapCells, kMapCells}, true);
    UpdatePathSectors(level, {0, 0, kMapCells, kMapCells}, 0);
    movementBudgets->InitUnitBudgets();
  }
  ~NativesTest() override { ClearPathSectors(); }
  void SetUp() override {
    script_testing::EnsureScriptRuntime();
    ASSERT_TRUE(InstallBuiltinNatives(&CurrentScriptStream));
    ASSERT_TRUE(InstallUnitMethodNatives());
    ASSERT_TRUE(InstallUnitScriptNatives());
    ASSERT_TRUE(InstallNativeBodies());
    ASSERT_TRUE(BindScriptNatives());
    archive = std::make_unique<script_testing::ScriptArchive>(std::vector<script_testing::ScriptFile>{
        {"Scripts\\Units\\Natives.ubx", script_testing::Assemble(NativesScript()), 7, 1, ""}});
    ScriptMachine().SetReportHook(&Collect);
    Lines().clear();
  }
  void TearDown() override {
    ScriptMachine().SetReportHook(nullptr);
    for (CUnit* unit : made) unit->AttachScript(nullptr);
    archive.reset();
    UninstallNativeBodies();
    UninstallUnitScriptNatives();
    UninstallUnitMethodNatives();
    UninstallBuiltinNatives();
    BindScriptNatives();
  }

  // A driven unit running the test's script.
  CUnit* Scripted(i32 x, i32 y, const char* record = "Runner") {
    CUnit* unit = Driven(record, x, y);
    CScriptCode* code = GetScriptCodeById(script_testing::IdOf(1));
    EXPECT_NE(code, nullptr);
    unit->AttachScript(code);
    if (code) code->Release();
    return unit;
  }
  // The script the test calls its functions on.
  CScriptInstance& Script() {
    if (!caller) caller = Scripted(kMapCells - 2, kMapCells - 2);
    return *caller->GetScriptInstance();
  }

  // The script's call of command row k (a queue control from kCommandNativeCount on) on class
  // c, with the host words after the object.
  void CallRow(int c, int k, u32 object, std::vector<u32> words = {}) {
    words.resize(6, 0);
    const u32 n = u32(CommandFunction(c, k));
    const ArgumentPattern pattern = k < kCommandNativeCount
                                        ? CommandNatives()[std::size_t(k)].pattern
                                        : ArgumentPattern::kNone;
    CScriptInstance& script = Script();
    switch (1 + ArgumentWords(pattern)) {
      case 1: script.CallFunction1(n, object); return;
      case 2: script.CallFunction3(n, object, words[0], 0); return;
      case 4: script.CallFunction4(n, object, words[0], words[1], words[2]); return;
      default:
        script.CallFunction6(n, object, words[0], words[1], words[2], words[3], words[4]);
        return;
    }
  }
  static int RowOf(const char* name) {
    for (int k = 0; k < kCommandNativeCount; ++k) {
      if (std::string(CommandNatives()[std::size_t(k)].name) == name) return k;
    }
    for (int j = 0; j < kRecordNativeCount; ++j) {
      if (std::string(RecordNatives()[std::size_t(j)].name) == name) return kCommandNativeCount + j;
    }
    ADD_FAILURE() << name;
    return 0;
  }
  // The script calls native n with the object and up to four more words.
  u32 CallNative(int n, u32 object, std::vector<u32> words = {}) {
    words.resize(4, 0);
    const u32 f = u32(NativeFunction(n));
    const int count = NativeRows()[std::size_t(n)].ArgumentCount();
    if (count == 0) return Script().CallFunction1(f, object);
    if (count == 1) return Script().CallFunction3(f, object, words[0], 0);
    return Script().CallFunction5(f, object, words[0], words[1], words[2], words[3]);
  }
  static std::string Line(const char* name, u32 object, const std::string& rest) {
    char line[160];
    std::snprintf(line, sizeof line, "\nError in script -> (%08X)->%s", object, name);
    return line + rest;
  }
  static std::string Hex(u32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "(%08X)", value);
    return text;
  }

  // Text in the calling script's data, from word 2 on (at most 23 characters); its guest
  // address.
  u32 Text(const std::string& text) {
    std::vector<u8> bytes(text.begin(), text.end());
    bytes.resize(24, 0);
    for (u32 w = 0; w < 6; ++w) {
      u32 word = 0;
      std::memcpy(&word, bytes.data() + 4 * w, 4);
      Script().WriteDataWord(2 + w, word);
    }
    return Script().DataAddress() + 8;
  }

  static u32 HandleOf(CObjectBase* object) { return ScriptObjectHandle(ScriptMachine(), object); }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Collect(const char* line) { Lines().push_back(line); }

  std::unique_ptr<script_testing::ScriptArchive> archive;
  CUnit* caller = nullptr;
};

}  // namespace natives_testing
