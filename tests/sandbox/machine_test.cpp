// The sandbox machine with assembled scripts: stdcall calls in, natives out through patched
// calls, nesting, handles and texts, and the faults that end one call with one report line.
#include "sandbox/machine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "script_pack/script_assembly.h"

namespace {

using sandbox::FaultKind;
using sandbox::Machine;
using sandbox::NativeDescriptor;

// Runs small assembled scripts on the sandbox machine and compares results, registers and faults
// with values worked out on the host. Load assembles a text, maps and patches it, and returns the
// addresses that Call takes; a script leaves the machine through a patched call to an entry of the
// table given to SetNatives, and a native may call back in. Natives get no test context, so they
// share file-level variables with the tests, which must be set or cleared before the call that
// uses them.
std::vector<std::string> reports;
void CollectReport(const char* line) { reports.push_back(line); }

// Maps an assembled script as the loader will: data read-write, code read-execute, with
// relocations and native call sites patched through the host path.
struct LoadedScript {
  // Guest base addresses of the two regions. The data base stays 0 for a script without data.
  u32 code = 0;
  u32 data = 0;
  ScriptAssembly assembly;

  u32 Entry(const std::string& label) const { return code + assembly.CodeOffset(label); }
  u32 Data(const std::string& label) const { return data + assembly.DataOffset(label); }
};

// Stores the word low byte first, whatever the host's byte order; at + 3 must lie inside bytes.
void PutWord(std::vector<u8>& bytes, u32 at, u32 value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = u8(value >> (8 * i));
}

// The casts come before the shifts because a u8 would promote to int, where a shift by 24 can
// reach the sign bit.
u32 WordOf(const std::vector<u8>& bytes, u32 at) {
  return u32(bytes[at]) | u32(bytes[at + 1]) << 8 | u32(bytes[at + 2]) << 16 | u32(bytes[at + 3]) << 24;
}

// Patches a host-side copy of the code and writes it to the guest in one go at the end. When the
// text does not assemble, the test is marked failed and both bases stay 0.
LoadedScript Load(Machine& machine, const std::string& text) {
  LoadedScript script;
  script.assembly = AssembleScript(text);
  EXPECT_TRUE(script.assembly.Ok()) << script.assembly.error;
  if (!script.assembly.Ok()) return script;
  sandbox::GuestMemory& memory = machine.Memory();
  std::vector<u8> code = script.assembly.code;
  // Mapping comes before patching because the call distances and data addresses depend on where
  // the regions land.
  script.code = memory.Map(u32(code.size()), sandbox::kRead | sandbox::kExecute);
  if (!script.assembly.data.empty()) {
    script.data = memory.Map(u32(script.assembly.data.size()), sandbox::kRead | sandbox::kWrite);
    memory.HostWrite(script.data, script.assembly.data.data(), u32(script.assembly.data.size()));
  }
  for (const CNativeCallSite& site : script.assembly.callSites) {
    // A near call's distance counts from the end of its 4-byte field. With the code at 0x1000 and
    // a field at offset 1, that end is 0x1005, so the stored word is the entry address minus
    // 0x1005.
    PutWord(code, site.codeOffset,
            Machine::NativeEntry(site.nativeIndex) - (script.code + site.codeOffset + 4));
  }
  // The word in the code already holds an offset into the data, to which the region's base is
  // added. Code addresses get no such treatment, so scripts that need one take it from a call
  // followed by a pop.
  for (u32 offset : script.assembly.relocations) PutWord(code, offset, WordOf(code, offset) + script.data);
  // The region is not writable for the guest, so the bytes have to go in through the host path.
  memory.HostWrite(script.code, code.data(), u32(code.size()));
  return script;
}

// GoogleTest builds a new fixture for each test, so the machine starts fresh; the reports are
// file-level and have to be cleared by hand.
class MachineTest : public testing::Test {
 protected:
  void SetUp() override {
    reports.clear();
    machine_.SetReportHook(&CollectReport);
  }
  Machine machine_;
};

// The root is cut to a whole number, and a negative argument gives 0 before std::sqrt could return
// NaN.
u32 SqrtNative(Machine&, std::span<const u32> args) {
  const i32 n = i32(args[0]);
  return n < 0 ? 0 : u32(std::sqrt(double(n)));
}

u32 randState = 1;
// The result comes from bits 16 to 30 of the new state. From state 1 and n = 100 the state becomes
// 2745024, whose upper part is 41, so the result is 41. An n below 1 returns 0 without moving the
// state and keeps the remainder from dividing by zero.
u32 RandNative(Machine&, std::span<const u32> args) {
  const i32 n = i32(args[0]);
  if (n < 1) return 0;
  randState = randState * 214013u + 2531011u;
  return ((randState >> 16) & 0x7FFF) % u32(n);
}

// Fills table slots that must not be reached; its odd result would show up in the script's answer.
u32 Unused(Machine&, std::span<const u32>) { return 0xDEAD; }

// Keeps the arguments after the native has returned, so that the test can compare them.
std::vector<u32> received;
u32 Record17(Machine&, std::span<const u32> args) {
  received.assign(args.begin(), args.end());
  return 0x1717;
}

TEST_F(MachineTest, FourArgumentCallComputesAndBalancesTheStack) {
  // With %ebp pushed, the arguments start at 8(%ebp), above the saved register and the return
  // address. The cltd widens the dividend into %edx for idivl, and ret $16 removes the four
  // arguments.
  const LoadedScript script = Load(machine_, R"(
compute:
  pushl %ebp
  movl %esp,%ebp
  pushl %ebx
  movl 8(%ebp),%eax
  imull 12(%ebp),%eax
  addl 16(%ebp),%eax
  cltd
  movl 20(%ebp),%ebx
  idivl %ebx
  popl %ebx
  popl %ebp
  ret $16
)");
  struct Case {
    i32 a, b, c, d;
  };
  // The negative cases pin rounding toward zero, which C++ shares with idivl: -6 * 7 + 1 is -41,
  // and divided by 4 gives -10.
  const Case cases[] = {{6, 7, 8, 5}, {-6, 7, 1, 4}, {100000, 3000, 12345, -7}, {0, 0, 9, 3}};
  for (const Case& c : cases) {
    const u32 args[] = {u32(c.a), u32(c.b), u32(c.c), u32(c.d)};
    const u32 result = machine_.Call(script.Entry("compute"), args, "Compute");
    EXPECT_EQ(i32(result), (c.a * c.b + c.c) / c.d);
    // The stack pointer is back at the top only if the return address and all four arguments were
    // removed.
    EXPECT_EQ(machine_.State().r[sandbox::kEsp], machine_.StackTop());
    EXPECT_EQ(machine_.LastFault().kind, FaultKind::kNone);
  }
  EXPECT_TRUE(reports.empty());
}

TEST_F(MachineTest, PatchedCallsReachNativesByIndex) {
  // The fillers put Rand at index 7, so a call that ignored or misread its index would meet the
  // wrong function.
  const NativeDescriptor table[] = {{SqrtNative, 1, "Sqrt"}, {Unused, 0, "One"}, {Unused, 0, "Two"},
                                    {Unused, 0, "Three"},    {Unused, 0, "Four"}, {Unused, 0, "Five"},
                                    {Unused, 0, "Six"},      {RandNative, 1, "Rand"}};
  ASSERT_TRUE(machine_.SetNatives(table));
  // Nothing here pops the pushed arguments after a native call: the machine removes as many as the
  // descriptor states. A wrong count would make popl %esi and the return use the wrong words.
  const LoadedScript script = Load(machine_, R"(
entry:
  pushl %esi
  pushl 8(%esp)
  call native_0
  imull $1000,%eax,%esi
  pushl $100
  call native_7
  addl %esi,%eax
  popl %esi
  ret $4
)");
  randState = 1;
  const u32 arg[] = {1000000};
  const u32 result = machine_.Call(script.Entry("entry"), arg);
  // The script's call moved the generator on, so it is set back before the host draws the same
  // number. Expected is 1000 * 1000 + 41.
  randState = 1;
  const u32 hundred[] = {100};
  const u32 expected = 1000 * 1000 + RandNative(machine_, hundred);
  EXPECT_EQ(result, expected);
  EXPECT_EQ(machine_.State().r[sandbox::kEsp], machine_.StackTop());
  EXPECT_TRUE(reports.empty());
}

TEST_F(MachineTest, NativeWithSeventeenArgumentsReceivesThemInOrder) {
  // Four fillers put the wide native at index 4.
  std::vector<NativeDescriptor> table(4, NativeDescriptor{Unused, 0, "Unused"});
  table.push_back({Record17, 17, "Seventeen"});
  ASSERT_TRUE(machine_.SetNatives(table));
  std::string text = "entry:\n";
  // Pushing from the last argument to the first leaves the first nearest the stack top, where
  // stdcall expects it. The values run from 11 to 187, so a swapped or missing argument is
  // noticed.
  for (int i = 17; i >= 1; --i) text += "  pushl $" + std::to_string(i * 11) + "\n";
  text += "  call native_4\n  ret\n";
  const LoadedScript script = Load(machine_, text);
  received.clear();
  EXPECT_EQ(machine_.Call(script.Entry("entry"), {}), 0x1717u);
  ASSERT_EQ(received.size(), 17u);
  for (u32 i = 0; i < 17; ++i) EXPECT_EQ(received[i], (i + 1) * 11);
  EXPECT_EQ(machine_.State().r[sandbox::kEsp], machine_.StackTop());
}

// One script that must fault. Its text has to define the label bad, and what is a piece of the
// expected report.
struct FaultCase {
  const char* name;
  const char* text;
  FaultKind kind;
  const char* what;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultTest, EndsOnlyItsOwnCallWithOneReport) {
  reports.clear();
  // The two limits are tuned to each other. The stack_overflow case uses 8 bytes and 2
  // instructions a round, so 256 KiB are gone after about 65536 instructions, before the budget.
  // The rep_budget case starts 0x30000 (196608) bytes below the stack pointer, so 100000
  // instructions run out before the copy can leave the stack.
  Machine machine(sandbox::Limits{.instructionBudget = 100000, .stackSize = 256 << 10});
  machine.SetReportHook(&CollectReport);
  // Every case gets the same tail: good shows that the machine still works after the fault, and
  // value is the data address that jump_outside_code jumps to.
  const std::string text = std::string(GetParam().text) +
                           "\ngood:\n  movl 4(%esp),%eax\n  addl $1,%eax\n  ret $4\n"
                           "  .data\nvalue: .long 5\n";
  const LoadedScript script = Load(machine, text);
  const u32 arg[] = {41};
  EXPECT_EQ(machine.Call(script.Entry("bad"), arg, "Bad"), 0u);
  EXPECT_EQ(machine.LastFault().kind, GetParam().kind);
  ASSERT_EQ(reports.size(), 1u);
  char expectedStart[64];
  // A report opens with a line break, then the entry address in eight hex digits and the name
  // passed to Call.
  std::snprintf(expectedStart, sizeof expectedStart, "\nError in script -> (%08X)->Bad() fault: ",
                script.Entry("bad"));
  // Searching backwards from position 0 can only match at the start, so this tests the prefix.
  EXPECT_EQ(reports[0].rfind(expectedStart, 0), 0u) << reports[0];
  EXPECT_NE(reports[0].find(GetParam().what), std::string::npos) << reports[0];
  // The search skips the leading line break; another one would mean a report of more than one
  // line.
  EXPECT_EQ(reports[0].find('\n', 1), std::string::npos);

  EXPECT_EQ(machine.Call(script.Entry("good"), arg), 42u);
  EXPECT_EQ(machine.LastFault().kind, FaultKind::kNone);
  EXPECT_EQ(reports.size(), 1u);
}

// Most of the expected texts name the faulting address or opcode bytes. For native_not_in_table
// the address follows from the index: entries are 4 bytes apart from 7F000000, and 99 * 4 is
// 0x18C. The lambda turns each case's name into the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    testing::Values(
        FaultCase{"wild_write", "bad:\n  movl $1,0x10\n  ret $4", FaultKind::kWrite, "write to 00000010"},
        FaultCase{"write_to_code", "bad:\n  call 1f\n1: popl %eax\n  movl $0,(%eax)\n  ret $4",
                  FaultKind::kWrite, "write to"},
        FaultCase{"jump_outside_code", "bad:\n  movl $value,%eax\n  jmp *%eax", FaultKind::kExecute,
                  "fetch outside the code from"},
        FaultCase{"return_to_nowhere", "bad:\n  pushl $0x123456\n  ret", FaultKind::kExecute,
                  "fetch outside the code from 00123456"},
        FaultCase{"idiv_by_zero", "bad:\n  xorl %ecx,%ecx\n  cltd\n  idivl %ecx\n  ret $4",
                  FaultKind::kDivide, "divide error"},
        FaultCase{"budget", "bad:\n1: jmp 1b", FaultKind::kBudget, "instruction budget exhausted"},
        FaultCase{"rep_budget", "bad:\n  movl $-1,%ecx\n  leal -0x30000(%esp),%esi\n"
                                "  movl %esi,%edi\n  rep movsb", FaultKind::kBudget, "instruction budget exhausted"},
        FaultCase{"stack_overflow", "bad:\n  pushl %eax\n  call bad", FaultKind::kStackOverflow,
                  "stack overflow"},
        FaultCase{"unknown_opcode", "bad:\n  nop\n  ud2", FaultKind::kUnknownOpcode,
                  "unknown opcode 0F 0B"},
        FaultCase{"x87", "bad:\n  fld1\n  ret $4", FaultKind::kUnsupportedOpcode,
                  "unsupported opcode D9"},
        FaultCase{"interrupt", "bad:\n  int $0x80", FaultKind::kUnsupportedOpcode,
                  "unsupported opcode CD"},
        FaultCase{"cpuid", "bad:\n  cpuid", FaultKind::kUnsupportedOpcode, "unsupported opcode 0F A2"},
        FaultCase{"segment_override", "bad:\n  movl %fs:0,%eax", FaultKind::kUnsupportedOpcode,
                  "unsupported opcode 64"},
        FaultCase{"lock_on_register", "bad:\n  .byte 0xf0, 0x01, 0xc0", FaultKind::kUnknownOpcode,
                  "unknown opcode 01"},
        FaultCase{"native_not_in_table", "bad:\n  call native_99\n  ret $4", FaultKind::kNativeEntry,
                  "no native at 7F00018C at "}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Loops whose blocks are linked and run one after another, and one more instruction for the
// return to the host: a budget pays for exactly that many instructions, and the first unpaid one
// is where the fault is, also inside the ops that run as one. The first loop runs 1 + 4 * 1000
// + 1 (the copy and the add, the DEC and its branch); the second 1 + 4 * 1000 + 500 + 1, its
// ADD jumped over on even counts (the TEST, its branch and the op jumped over).
TEST(MachineFaultTest, BudgetPaysForExactlyItsInstructions) {
  const char* const copyLoop = "count:\n  movl $1000,%ecx\ncopy:\n  movl %ecx,%edx\nadd:\n  addl %edx,%eax\n"
                               "dec:\n  decl %ecx\nbranch:\n  jnz copy\nend:\n  ret\n";
  const char* const skipLoop = "count:\n  movl $1000,%ecx\ntop:\n  testl $1,%ecx\nbranch:\n  jz join\n"
                               "skipped:\n  addl %ecx,%eax\njoin:\n  decl %ecx\nloop:\n  jnz top\nend:\n  ret\n";
  struct Case {
    const char* text;
    u64 budget;
    const char* faultAt;  // null: the call returns
    u32 eax, ecx;
  };
  // Budget 2000 in the copy loop pays for the first move, 499 full rounds (1996) and three
  // instructions of round 500, so the branch is unpaid. By then %ecx is 500 and %eax holds 1000 +
  // 999 + ... + 501 = 375250. In the skip loop two rounds cost 4 + 5: after 1 + 222 * 9 = 1999 the
  // TEST is the last one paid, with %ecx at 1000 - 444 = 556.
  const Case cases[] = {{copyLoop, 4003, nullptr, 500500, 0},   {copyLoop, 4001, "end", 500500, 0},
                        {copyLoop, 2000, "branch", 375250, 500}, {copyLoop, 1999, "dec", 375250, 501},
                        {copyLoop, 1998, "add", 374749, 501},    {copyLoop, 1, "copy", 0, 1000},
                        {skipLoop, 4503, nullptr, 250000, 0},    {skipLoop, 4501, "end", 250000, 0},
                        {skipLoop, 6, "branch", 0, 999},         {skipLoop, 7, "skipped", 0, 999},
                        {skipLoop, 8, "join", 999, 999},         {skipLoop, 9, "loop", 999, 998},
                        {skipLoop, 2000, "branch", 172716, 556}};
  for (const Case& c : cases) {
    Machine machine(sandbox::Limits{.instructionBudget = c.budget});
    // Most of these cases fault on purpose, so their reports are dropped.
    machine.SetReportHook([](const char*) {});
    const LoadedScript script = Load(machine, c.text);
    const u32 result = machine.Call(script.Entry("count"), {});
    if (!c.faultAt) {
      EXPECT_EQ(result, c.eax) << c.budget;
      EXPECT_EQ(machine.LastFault().kind, FaultKind::kNone) << c.budget;
      // A budget that just suffices must end at exactly 0; anything left would mean an instruction
      // was not charged.
      EXPECT_EQ(machine.State().budget, 0) << c.budget;
    } else {
      EXPECT_EQ(machine.LastFault().kind, FaultKind::kBudget) << c.budget;
      EXPECT_EQ(machine.LastFault().eip, script.Entry(c.faultAt)) << c.budget;
      // The registers stay readable after a fault and must show the paid instructions and nothing
      // beyond them.
      EXPECT_EQ(machine.State().r[sandbox::kEax], c.eax) << c.budget;
    }
    EXPECT_EQ(machine.State().r[sandbox::kEcx], c.ecx) << c.budget;
  }
}

TEST(MachineFaultTest, ReportPointsAtTheFaultingInstruction) {
  reports.clear();
  Machine machine;
  machine.SetReportHook(&CollectReport);
  // The two nops keep the faulting address apart from the entry address, as the report shows both.
  // %eax is 0 at the start of an outermost call, hence the read from 00000000.
  const LoadedScript script = Load(machine, "bad:\n  nop\n  nop\nat:\n  movl (%eax),%eax\n  ret");
  machine.Call(script.Entry("bad"), {});
  ASSERT_EQ(reports.size(), 1u);
  char expected[160];
  // Without a name argument to Call, the report says script.
  std::snprintf(expected, sizeof expected,
                "\nError in script -> (%08X)->script() fault: read from 00000000 at %08X",
                script.Entry("bad"), script.Entry("at"));
  EXPECT_EQ(reports[0], expected);
  EXPECT_EQ(machine.LastFault().eip, script.Entry("at"));
}

TEST(MachineFaultTest, NativeFaultsNameTheCallSite) {
  reports.clear();
  Machine machine;
  machine.SetReportHook(&CollectReport);
  const NativeDescriptor table[] = {{Record17, 17, "Seventeen"}};
  ASSERT_TRUE(machine.SetNatives(table));
  const LoadedScript script = Load(machine, "unknown:\n  call native_3\n  ret\n"
                                            "short:\n  nop\nsite:\n  call native_0\n  ret\n");
  EXPECT_EQ(machine.Call(script.Entry("unknown"), {}), 0u);
  EXPECT_EQ(machine.LastFault().kind, FaultKind::kNativeEntry);
  // The fault is placed at the call instruction in the script, not at the native entry address it
  // jumped to.
  EXPECT_EQ(machine.LastFault().eip, script.Entry("unknown"));
  // Seventeen arguments above an empty stack run past its end.
  EXPECT_EQ(machine.Call(script.Entry("short"), {}), 0u);
  EXPECT_EQ(machine.LastFault().kind, FaultKind::kStackArguments);
  EXPECT_EQ(machine.LastFault().eip, script.Entry("site"));
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[1].find("arguments of Seventeen unreadable at "), std::string::npos) << reports[1];
}

// Natives that call back into the script, as the engine's natives will.
struct Callback {
  // Guest address the native calls. The test fills it in after Load, since it is not known
  // earlier.
  u32 entry = 0;
  u32 nestedResult = 0;
};
Callback callback;

// Enters the machine again while the outer call is still running. Doubling the result shows that
// it passed through the native and was not simply left in %eax by the inner call.
u32 CallBack(Machine& machine, std::span<const u32> args) {
  const u32 forward[] = {args[0]};
  callback.nestedResult = machine.Call(callback.entry, forward, "Nested");
  return callback.nestedResult * 2;
}

TEST_F(MachineTest, NestedCallsKeepTheCallersRegisters) {
  const NativeDescriptor table[] = {{CallBack, 1, "CallBack"}};
  ASSERT_TRUE(machine_.SetNatives(table));
  // 12(%esp) reaches the argument past two saved registers and the return address. The inner
  // function overwrites %ebx, %esi and %ecx without saving them, so the machine itself has to
  // restore them; losing one skips the add and gives 162.
  const LoadedScript script = Load(machine_, R"(
outer:
  pushl %ebx
  pushl %esi
  movl $0x1111,%ebx
  movl $0x2222,%esi
  movl $0x3333,%ecx
  pushl 12(%esp)
  call native_0
  cmpl $0x1111,%ebx
  jne 1f
  cmpl $0x2222,%esi
  jne 1f
  cmpl $0x3333,%ecx
  jne 1f
  addl $1,%eax
1:
  popl %esi
  popl %ebx
  ret $4
inner:
  movl $-1,%ebx
  movl $-1,%esi
  movl $-1,%ecx
  movl 4(%esp),%eax
  imull %eax,%eax
  ret $4
)");
  callback.entry = script.Entry("inner");
  const u32 arg[] = {9};
  EXPECT_EQ(machine_.Call(script.Entry("outer"), arg), 163u);  // 81 * 2, + 1 for kept registers
  EXPECT_EQ(callback.nestedResult, 81u);
  EXPECT_EQ(machine_.State().r[sandbox::kEsp], machine_.StackTop());
  EXPECT_TRUE(reports.empty());
}

TEST_F(MachineTest, FaultInANestedCallEndsTheOutermostCall) {
  const NativeDescriptor table[] = {{CallBack, 1, "CallBack"}};
  ASSERT_TRUE(machine_.SetNatives(table));
  const LoadedScript script = Load(machine_, R"(
outer:
  pushl 4(%esp)
  call native_0
  movl $77,%eax
  ret $4
inner:
  movl $1,0x20
  ret $4
good:
  movl $5,%eax
  ret
)");
  callback.entry = script.Entry("inner");
  // A value that cannot come from the call, so the later 0 proves that the native got control back
  // with a result of 0.
  callback.nestedResult = 1234;
  const u32 arg[] = {1};
  // Had the outer script gone on after the native returned, the result would be 77.
  EXPECT_EQ(machine_.Call(script.Entry("outer"), arg), 0u);
  EXPECT_EQ(callback.nestedResult, 0u);
  ASSERT_EQ(reports.size(), 1u);
  // The single report carries the name of the nested call, where the fault happened, not that of
  // the outermost one.
  EXPECT_NE(reports[0].find("->Nested() fault: write to 00000020"), std::string::npos) << reports[0];
  EXPECT_EQ(machine_.Call(script.Entry("good"), {}), 5u);
}

TEST_F(MachineTest, RunawayNestingIsStopped) {
  const NativeDescriptor table[] = {{CallBack, 1, "CallBack"}};
  ASSERT_TRUE(machine_.SetNatives(table));
  // Script and native call each other without end, so only the nesting limit or another limit can
  // stop them.
  const LoadedScript script = Load(machine_, "again:\n  pushl 4(%esp)\n  call native_0\n  ret $4\n");
  callback.entry = script.Entry("again");
  const u32 arg[] = {1};
  EXPECT_EQ(machine_.Call(script.Entry("again"), arg), 0u);
  EXPECT_EQ(machine_.LastFault().kind, FaultKind::kNesting);
  // Many levels unwind, yet the fault is reported once.
  EXPECT_EQ(reports.size(), 1u);
}

// Depth of natives now running and the deepest seen. Deeper changes both; a test resets
// depthReached, while depthNow has to return to 0 by itself.
u32 depthNow = 0;
u32 depthReached = 0;
// Records the depth before going further down. The decrement is reached after a fault too, because
// Call then returns to the native normally.
u32 Deeper(Machine& machine, std::span<const u32> args) {
  depthReached = ++depthNow > depthReached ? depthNow : depthReached;
  const u32 forward[] = {args[0]};
  const u32 result = machine.Call(callback.entry, forward, "Deeper");
  --depthNow;
  return result;
}

TEST(MachineLimitsTest, NestingDepthIsClampedToWhatTheHostStackHolds) {
  reports.clear();
  // The first request equals the clamp and the other two exceed it; all three must end with the
  // same limit.
  for (const u32 asked : {sandbox::kMaxCallDepth, 20'000u, 0xFFFFFFFFu}) {
    sandbox::Limits limits;
    limits.callDepth = asked;
    Machine machine(limits);
    machine.SetReportHook(&CollectReport);
    EXPECT_EQ(machine.GetLimits().callDepth, sandbox::kMaxCallDepth) << asked;
    const NativeDescriptor table[] = {{Deeper, 1, "Deeper"}};
    ASSERT_TRUE(machine.SetNatives(table));
    const LoadedScript script = Load(machine, "again:\n  pushl 4(%esp)\n  call native_0\n  ret $4\n");
    callback.entry = script.Entry("again");
    // The maximum would otherwise carry over from the previous machine and hide a smaller depth.
    depthReached = 0;
    const u32 arg[] = {1};
    EXPECT_EQ(machine.Call(script.Entry("again"), arg), 0u);
    EXPECT_EQ(machine.LastFault().kind, FaultKind::kNesting) << asked;
    // The outermost call and every nested one up to the clamp ran.
    EXPECT_EQ(depthReached, sandbox::kMaxCallDepth) << asked;
    EXPECT_EQ(depthNow, 0u);
  }
  // One report for each of the three machines.
  EXPECT_EQ(reports.size(), 3u);
}

struct GameObject {
  int value;
};
// Starts as a pointer that is neither null nor an object, so a null seen later must have been
// stored by the native.
void* seenObject = reinterpret_cast<void*>(1);

// Returns the object's value, or 0 when the handle no longer leads to an object.
u32 TakeObject(Machine& machine, std::span<const u32> args) {
  seenObject = machine.Handles().Resolve(args[0]);
  return seenObject ? u32(static_cast<GameObject*>(seenObject)->value) : 0;
}

TEST_F(MachineTest, HandleOfADestroyedObjectArrivesAsNull) {
  const NativeDescriptor table[] = {{TakeObject, 1, "TakeObject"}};
  ASSERT_TRUE(machine_.SetNatives(table));
  const LoadedScript script = Load(machine_, "entry:\n  pushl 4(%esp)\n  call native_0\n  ret $4\n");
  GameObject unit{31};
  const u32 handle[] = {machine_.Handles().Register(&unit)};
  EXPECT_EQ(machine_.Call(script.Entry("entry"), handle), 31u);
  EXPECT_EQ(seenObject, &unit);
  machine_.Handles().Unregister(&unit);
  // The new object may take the slot just given up, which is when an old handle could be mistaken
  // for it.
  GameObject successor{32};
  const u32 reused = machine_.Handles().Register(&successor);
  EXPECT_NE(reused, handle[0]);
  // A stale handle is no fault: the native runs, sees null and decides what to return.
  EXPECT_EQ(machine_.Call(script.Entry("entry"), handle), 0u);
  EXPECT_EQ(seenObject, nullptr);
  EXPECT_TRUE(reports.empty());
}

// Sixteen bytes, so a longer text is cut to 15 characters and its terminator.
char textSeen[16];
// Copies the script's text out of guest memory and answers with the guest address of a new text,
// or 0 if reading failed.
u32 TakeText(Machine& machine, std::span<const u32> args) {
  const bool ok = machine.ReadText(args[0], textSeen, sizeof textSeen);
  return ok ? machine.NewText("reply") : 0;
}

TEST_F(MachineTest, TextsCrossAsGuestAddresses) {
  const NativeDescriptor table[] = {{TakeText, 1, "TakeText"}};
  ASSERT_TRUE(machine_.SetNatives(table));
  const LoadedScript script = Load(machine_, R"(
entry:
  pushl $message
  call native_0
  ret
  .section .rodata
message:
  .asciz "a message longer than the cap"
)");
  // The result is an address in the guest, not a host pointer, so it has to be read back through
  // ReadText and given back with FreeText.
  const u32 reply = machine_.Call(script.Entry("entry"), {});
  EXPECT_STREQ(textSeen, "a message longe");
  ASSERT_NE(reply, 0u);
  char back[8];
  ASSERT_TRUE(machine_.ReadText(reply, back, sizeof back));
  EXPECT_STREQ(back, "reply");
  EXPECT_TRUE(machine_.FreeText(reply));
  // Nothing is mapped at 0x10. A failed read must still leave an empty string, not the earlier
  // reply.
  EXPECT_FALSE(machine_.ReadText(0x10, back, sizeof back));
  EXPECT_STREQ(back, "");
}

TEST_F(MachineTest, HostPatchedCodeRunsTheNewInstructions) {
  const LoadedScript script = Load(machine_, "entry:\n  movl $1,%eax\n  ret\n");
  // The first run matters: it lets the machine decode the old instruction, which the later write
  // has to make invalid.
  EXPECT_EQ(machine_.Call(script.Entry("entry"), {}), 1u);
  // The patch is movl $2,%eax, as long as the instruction it replaces, so the ret behind it stays
  // in place.
  const u8 patch[] = {0xB8, 2, 0, 0, 0};
  ASSERT_TRUE(machine_.Memory().HostWrite(script.Entry("entry"), patch, sizeof patch));
  EXPECT_EQ(machine_.Call(script.Entry("entry"), {}), 2u);
}

// A native that loads code while the script that called it runs, then calls the new code.
u32 LoadAndCall(Machine& machine, std::span<const u32> args) {
  const u8 code[] = {0x8B, 0x44, 0x24, 0x04, 0x40, 0xC2, 0x04, 0x00};  // eax = arg + 1; ret 4
  // Each call maps another executable region, which announces a code change while the calling
  // script is still in its loop.
  const u32 at = machine.Memory().Map(sizeof code, sandbox::kRead | sandbox::kExecute);
  machine.Memory().HostWrite(at, code, sizeof code);
  const u32 forward[] = {args[0]};
  return machine.Call(at, forward);
}

TEST_F(MachineTest, CodeLoadedDuringACallLeavesTheCallerRunning) {
  const NativeDescriptor table[] = {{LoadAndCall, 1, "LoadAndCall"}};
  ASSERT_TRUE(machine_.SetNatives(table));
  // The loop passes 3, 2 and 1 and adds up 4 + 3 + 2. %edi is never set here; it relies on
  // registers being cleared for an outermost call.
  const LoadedScript script = Load(machine_, R"(
entry:
  movl $3,%esi
1:
  pushl %esi
  call native_0
  addl %eax,%edi
  decl %esi
  jnz 1b
  movl %edi,%eax
  ret
)");
  EXPECT_EQ(machine_.Call(script.Entry("entry"), {}), 4u + 3u + 2u);
  EXPECT_TRUE(reports.empty());
}

// Calls into every byte of a sled of one-byte instructions with a return every 32 bytes:
// tens of thousands of overlapping blocks, more than the decoded-code cache keeps.
TEST_F(MachineTest, JumpsIntoEveryByteStayBounded) {
  // The call and pop give the script its own address, from which it finds the sled. %esi then
  // walks through all 0x10000 entry points, 2048 groups of 32 bytes, while the sled counts in
  // %ecx.
  std::string text = R"(
entry:
  xorl %ecx,%ecx
  call 1f
1:
  popl %ebx
  addl $sled-1b,%ebx
  xorl %esi,%esi
2:
  leal (%ebx,%esi),%eax
  call *%eax
  incl %esi
  cmpl $0x10000,%esi
  jb 2b
  movl %ecx,%eax
  ret
sled:
  .rept 2048
  .fill 31,1,0x41
  ret
  .endr
)";
  const LoadedScript script = Load(machine_, text);
  u64 expected = 0;
  for (u32 offset = 0; offset < 0x10000; ++offset) {
    // Entering at offset 0 of a group runs 31 increments, at offset 30 one, and at offset 31 only
    // the return. A group adds 496, so the total is 2048 * 496 = 1015808.
    expected += (offset % 32 == 31) ? 0 : 31 - offset % 32;
  }
  EXPECT_EQ(machine_.Call(script.Entry("entry"), {}), u32(expected));
  EXPECT_EQ(machine_.LastFault().kind, FaultKind::kNone);
}

TEST_F(MachineTest, StatesStartClearedForEveryOutermostCall) {
  // 0x400 is the direction flag, which std sets. The second function merges it with %ebx and %edi,
  // so any leftover from the first call makes the result nonzero.
  const LoadedScript script = Load(machine_, R"(
dirty:
  movl $-1,%ebx
  movl $-1,%edi
  std
  ret
look:
  pushfl
  popl %eax
  andl $0x400,%eax
  orl %ebx,%eax
  orl %edi,%eax
  ret
)");
  machine_.Call(script.Entry("dirty"), {});
  EXPECT_EQ(machine_.Call(script.Entry("look"), {}), 0u);
}

TEST(MachineLimitsTest, TheMemoryCapBoundsEveryRegion) {
  Machine machine(sandbox::Limits{.stackSize = 64 << 10, .memoryCap = 1 << 20, .textHeapSize = 64 << 10});
  // The stack and the text heap, 64 KiB each, already count against the cap.
  EXPECT_EQ(machine.Memory().MappedBytes(), 128u << 10);
  EXPECT_NE(machine.Memory().Map(512 << 10, sandbox::kRead), 0u);
  // 640 KiB are in use, so another 512 would pass 1024 and is refused. The refusal takes nothing,
  // and 384 KiB then fill the cap exactly.
  EXPECT_EQ(machine.Memory().Map(512 << 10, sandbox::kRead), 0u);
  EXPECT_NE(machine.Memory().Map(384 << 10, sandbox::kRead), 0u);
  EXPECT_EQ(machine.Memory().MappedBytes(), 1u << 20);
}

// A table is refused as a whole when an entry takes more arguments than allowed or has no
// function.
TEST(MachineLimitsTest, NativeTablesAreChecked) {
  Machine machine;
  const NativeDescriptor tooMany[] = {{Unused, sandbox::kMaxNativeArguments + 1, "Wide"}};
  EXPECT_FALSE(machine.SetNatives(tooMany));
  const NativeDescriptor missing[] = {{nullptr, 0, "Missing"}};
  EXPECT_FALSE(machine.SetNatives(missing));
}

}  // namespace
