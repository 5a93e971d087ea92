// Native slots: the stand-in bodies and their error line, installing a subsystem's body, and
// assembled scripts calling natives by index through the sandbox's native bridge.
#include "script/native_slots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "registered_natives.h"
#include "script/native_table.h"
#include "sandbox/machine.h"
#include "script_pack/script_assembly.h"

namespace {

std::vector<std::string> reported;

void Capture(const char* line) { reported.emplace_back(line); }

std::vector<u32> received;
u32 calls = 0;

u32 Record(sandbox::Machine&, std::span<const u32> args) {
  received.assign(args.begin(), args.end());
  ++calls;
  return 0x5A5A5A5A;
}

class NativeSlotsTest : public testing::Test {
 protected:
  void SetUp() override {
    natives_testing::EnsureBuilt();
    reported.clear();
    received.clear();
    calls = 0;
    platform::SetProblemReporter(&Capture);
    machine.SetReportHook(&Capture);
  }
  void TearDown() override {
    platform::SetProblemReporter(nullptr);
    for (i32 index : installed) SetNativeBody(index, UnbuiltNativeBody(index));
  }

  void Install(i32 index, NativeBody body) {
    ASSERT_TRUE(SetNativeBody(index, body));
    installed.push_back(index);
  }

  // Assembles the text, binds its native calls to the sandbox's entries and calls function_2.
  u32 Run(const std::string& text) {
    const ScriptAssembly script = AssembleScript(text);
    if (!script.Ok()) {
      ADD_FAILURE() << script.error;
      return 0;
    }
    if (!BindNativeTable(machine)) {
      ADD_FAILURE() << "the sandbox refused the native table";
      return 0;
    }
    std::vector<u8> code = script.code;
    const u32 base = machine.Memory().Map(u32(code.size()), sandbox::kRead | sandbox::kExecute);
    for (const CNativeCallSite& site : script.callSites) {
      const u32 rel =
          sandbox::Machine::NativeEntry(site.nativeIndex) - (base + site.codeOffset + 4);
      for (u32 b = 0; b < 4; ++b) code[site.codeOffset + b] = u8(rel >> (8 * b));
    }
    machine.Memory().HostWrite(base, code.data(), u32(code.size()));
    return machine.Call(base + script.CodeOffset("function_2"), {});
  }

  sandbox::Machine machine;
  std::vector<i32> installed;
};

TEST_F(NativeSlotsTest, StandInReportsTheNativeAndAnswersZero) {
  ASSERT_FALSE(HasOwnBody(1353));
  const u32 object[] = {0};
  EXPECT_EQ(UnbuiltNativeBody(1353)(machine, std::span<const u32>(object)), 0u);
  const u32 moved[] = {0x00ABCDEF, 1, 2, 3};
  EXPECT_EQ(UnbuiltNativeBody(1322)(machine, std::span<const u32>(moved)), 0u);
  EXPECT_EQ(UnbuiltNativeBody(2318)(machine, std::span<const u32>(moved)), 0u);
  EXPECT_EQ(reported, (std::vector<std::string>{
                          "\nError in script -> (00000000)->GetMoney()",
                          "\nError in script -> (00ABCDEF)->GetNumberOfBuildings()",
                          "\nError in script -> (00000000)->ShowMissionScreen()",
                      }));
}

TEST_F(NativeSlotsTest, InstalledBodiesStopCountingAsUnbuilt) {
  const i32 before = CountUnbuiltNatives();
  EXPECT_EQ(before, kNativeCount);
  Install(7, &Record);
  EXPECT_TRUE(HasOwnBody(7));
  EXPECT_EQ(NativeTable[7], &Record);
  EXPECT_EQ(CountUnbuiltNatives(), before - 1);
  EXPECT_FALSE(SetNativeBody(kNativeCount, &Record));
  EXPECT_FALSE(SetNativeBody(-1, &Record));
  EXPECT_FALSE(SetNativeBody(8, nullptr));
  EXPECT_EQ(UnbuiltNativeBody(kNativeCount), nullptr);
}

// Pushes the native's words (the first one last), calls it and answers how far the stack
// moved across the call: 0 when the native popped exactly what was pushed.
std::string CallScript(i32 index, i32 words) {
  std::string text = "  .text\n  nop\nfunction_2:\n  pushl %ebx\n  movl %esp, %ebx\n";
  for (i32 i = words - 1; i >= 0; --i) text += "  pushl $" + std::to_string(100 + i) + "\n";
  text += "  call native_" + std::to_string(index) + "\n";
  text += "  movl %ebx, %eax\n  subl %esp, %eax\n  popl %ebx\n  ret\n";
  return text;
}

TEST_F(NativeSlotsTest, BridgePopsEachNativesWords) {
  struct Case {
    i32 index;
    u32 words;
  };
  const Case cases[] = {
      {2318, 17},             // static, the most arguments
      {2489, 10},             // static
      {1201, 11},             // method: the player and ten arguments
      {550, 9},               // method with eight arguments
      {2783, 2},              // an array's variable and the size
      {170, 1},               // a reference native: its one argument alone
      {1357, 1},  {2497, 1},  // a method without arguments: the object
      {9, 0},                 // static without arguments
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(NativeRows()[std::size_t(c.index)].pops, c.words);
    Install(c.index, &Record);
    calls = 0;
    EXPECT_EQ(Run(CallScript(c.index, i32(c.words))), 0u);
    EXPECT_EQ(machine.LastFault().kind, sandbox::FaultKind::kNone);
    ASSERT_EQ(calls, 1u);
    std::vector<u32> expected;
    for (u32 i = 0; i < c.words; ++i) expected.push_back(100 + i);
    EXPECT_EQ(received, expected);
  }
}

TEST_F(NativeSlotsTest, ScriptGetsTheStandInsZeroAndTheLine) {
  const char* text = R"(
  .text
  nop
function_2:
  movl $-1, %eax
  pushl $0x1234
  call native_1353
  ret
)";
  EXPECT_EQ(Run(text), 0u);
  EXPECT_EQ(machine.LastFault().kind, sandbox::FaultKind::kNone);
  EXPECT_EQ(reported, (std::vector<std::string>{"\nError in script -> (00001234)->GetMoney()"}));
}

}  // namespace
