// Script instances: the record in guest memory, calls with their arguments, the state machine,
// destruction, and saving and loading inside an object archive stream with the class re-linked.
#include "script/script_instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "script/builtin_natives.h"
#include "sandbox/machine.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_stream.h"
#include "script_class_fixture.h"
#include "support/stream_buffers.h"

namespace {

using script_testing::Assemble;
using script_testing::IdOf;
using script_testing::ScriptArchive;
using testing_support::OwnedBuffer;

// Word 2 counts the state routine's runs, word 3 is its result; function 0 counts the clean-ups
// in the data image.
const char* const kMachineScript = R"(
  .set instance_size, 40
  .data
cleanups:
  .long 0
  .text
state_0:
  movl 4(%esp), %ecx
  incl 8(%ecx)
  movl 12(%ecx), %eax
  ret $4
function_0:
  incl cleanups
  xorl %eax, %eax
  ret $4
function_2:
  movl 4(%esp), %ecx
  movl 8(%esp), %eax
  movl %eax, 12(%ecx)
  ret $8
function_6:
  movl 4(%esp), %ecx
  movl 8(%esp), %eax
  movl %eax, 16(%ecx)
  movl 12(%esp), %eax
  movl %eax, 20(%ecx)
  movl 16(%esp), %eax
  movl %eax, 24(%ecx)
  movl 20(%esp), %eax
  movl %eax, 28(%ecx)
  movl 24(%esp), %eax
  movl %eax, 32(%ecx)
  movl 28(%esp), %eax
  movl %eax, 36(%ecx)
  movl $66, %eax
  ret $28
event_3:
  movl 8(%esp), %eax
  subl 12(%esp), %eax
  imull 16(%esp), %eax
  ret $16
)";

// Function 1 serialises words 2 and 3; function 5 tells which version of the file this is.
std::string KeeperScript(int version) {
  // Both calls pass native_8 the address of a word, not its value, so one routine can write the
  // words when saving and fill them when loading. The instance address is read again from 4(%esp)
  // after the first call, which works because native_8 pops its own argument. The two versions a
  // test compares differ just in the constant that function 5 returns.
  return R"(
  .set instance_size, 16
  .text
  nop
function_1:
  movl 4(%esp), %ecx
  leal 8(%ecx), %eax
  pushl %eax
  call native_8
  movl 4(%esp), %ecx
  leal 12(%ecx), %eax
  pushl %eax
  call native_8
  ret $4
function_5:
  movl $)" + std::to_string(version) + R"(, %eax
  ret $4
)";
}

// The counter is the first item in the script's data section, so it sits at the data base itself.
// The caller must still hold a reference to the class, because the count lives in the class's
// image and not in an instance.
u32 CleanupCount(const CScriptCode& code) {
  u32 value = 0;
  EXPECT_TRUE(ScriptMachine().Memory().HostRead(code.DataBase(), &value, 4));
  return value;
}

class ScriptInstanceTest : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, though TearDown still runs. CurrentScriptStream is
  // passed as a function, not called, so the natives can ask for the stream that is current when a
  // script runs.
  void SetUp() override {
    script_testing::EnsureScriptRuntime();
    ASSERT_TRUE(InstallBuiltinNatives(&CurrentScriptStream));
    ASSERT_TRUE(BindScriptNatives());
  }
  void TearDown() override {
    // The registry outlives a single test, so a test must release every class it looked up and
    // delete every instance it made, or it fails here.
    EXPECT_TRUE(ScriptCodeRegistry.IsEmpty());
    EXPECT_EQ(CurrentScriptStream(), nullptr);
  }
};

TEST_F(ScriptInstanceTest, CreationLaysOutTheRecordInGuestMemory) {
  ScriptArchive archive({{"Scripts\\Units\\Machine.ubx", Assemble(kMachineScript), 0, 1}});
  CScriptCode* code = GetScriptCodeByName("Scripts\\Units\\Machine.ubx");
  ASSERT_NE(code, nullptr);
  CScriptInstance* inst = CScriptInstance::Create(code, 0xABCD);
  ASSERT_NE(inst, nullptr);
  // One reference belongs to the lookup and one to the instance.
  EXPECT_EQ(code->GetRefCount(), 2);
  EXPECT_EQ(inst->DataAddress(), inst->RecordAddress() + 12);
  u32 header[3] = {};
  ASSERT_TRUE(ScriptMachine().Memory().HostRead(inst->RecordAddress(), header, 12));
  // The three words before the data are the owner, the wait counter and the handle of the class.
  // Scripts get the address after them, so their word 0 is at record offset 12.
  EXPECT_EQ(header[0], 0xABCDu);
  EXPECT_EQ(header[1], 0u);
  EXPECT_EQ(header[2], code->GetHandle());
  EXPECT_EQ(inst->ReadDataWord(0), 0u);
  EXPECT_EQ(inst->ReadDataWord(1), 200u);
  EXPECT_EQ(CScriptInstance::FromDataAddress(inst->DataAddress()), inst);

  // Arguments arrive in order, and missing entries run nothing.
  EXPECT_EQ(inst->CallFunction6(6, 1, 2, 3, 4, 5, 6), 66u);
  // The script reads its six arguments from 8(%esp) to 28(%esp) and stores them at byte offsets 16
  // to 36, which are words 4 to 9, the last ones in the 40-byte instance.
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(inst->ReadDataWord(4 + i), i + 1);
  // The event computes (first - second) * third, so (10 - 4) * 3 = 18, and swapped arguments would
  // give another result.
  EXPECT_EQ(inst->CallEvent3(3, 10, 4, 3), 18u);
  // The script defines functions 0, 2 and 6. Numbers 1 and 3 are gaps between them, while 7 and
  // 1000 lie past the last one; both kinds must return 0.
  for (u32 missing : {1u, 3u, 7u, 1000u}) EXPECT_EQ(inst->CallFunction1(missing, 9), 0u);
  EXPECT_EQ(inst->CallEvent(0), 0u);
  // Function 2 would have stored 9 here, so a zero shows that no missing number was routed to it.
  EXPECT_EQ(inst->ReadDataWord(3), 0u);
  EXPECT_EQ(inst->ReadDataWord(2), 0u);

  // The count goes to 3 here, to 2 when the instance is deleted, then to 1 and 0 with the two
  // releases. The class has to outlive the instance so that its clean-up counter can still be
  // read.
  code->AddRef();
  const u32 dataAddress = inst->DataAddress();
  delete inst;
  // Deleting the instance runs the script's function 0 once, before the record is unmapped.
  EXPECT_EQ(CleanupCount(*code), 1u);
  EXPECT_EQ(code->GetRefCount(), 2);
  EXPECT_EQ(CScriptInstance::FromDataAddress(dataAddress), nullptr);
  EXPECT_FALSE(ScriptMachine().Memory().IsMapped(dataAddress));
  EXPECT_EQ(code->Release(), 1);
  EXPECT_EQ(code->Release(), 0);
}

struct StateCase {
  i32 result;
  // A positive result n skips the next n steps: 2 runs on steps 1, 4 and 7, and 4 runs on 1 and 6.
  // Zero and negative results skip none.
  std::vector<int> runSteps;  // 1-based steps on which the routine runs, of nine
};

TEST_F(ScriptInstanceTest, StateRoutineResultsSkipSteps) {
  ScriptArchive archive({{"Scripts\\Units\\Machine.ubx", Assemble(kMachineScript), 0, 1}});
  const StateCase cases[] = {{2, {1, 4, 7}}, {-5, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                             {0, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {4, {1, 6}}};
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.result);
    CScriptCode* code = GetScriptCodeByName("Scripts\\Units\\Machine.ubx");
    ASSERT_NE(code, nullptr);
    CScriptInstance* inst = CScriptInstance::Create(code, 0);
    // Gives back the lookup's reference, which leaves the instance as the sole holder, so deleting
    // it below also removes the class and the next case starts from a fresh load.
    code->Release();
    // Function 2 stores its argument in word 3, which the state routine returns. The cast keeps
    // the bits of a negative result.
    inst->CallFunction1(2, u32(c.result));
    std::vector<int> runs;
    for (int step = 1; step <= 9; ++step) {
      const u32 before = inst->ReadDataWord(2);
      inst->RunState();
      // The routine increments word 2 itself, so a change in it proves that it ran, whatever
      // RunState returned.
      if (inst->ReadDataWord(2) != before) runs.push_back(step);
    }
    EXPECT_EQ(runs, c.runSteps);
    // A state without a table entry runs nothing and leaves the counter.
    inst->WriteDataWord(0, 5);
    // With result 4 the run on step 6 still has one step to skip after step 9. Clearing the
    // counter makes the next call reach the state lookup instead of passing as a skipped step.
    inst->SetWaitCounter(0);
    EXPECT_EQ(inst->RunState(), 0);
    EXPECT_EQ(inst->GetWaitCounter(), 0);
    delete inst;  // the last reference: the class goes
    EXPECT_TRUE(ScriptCodeRegistry.IsEmpty());
  }
}

// Null entries are allowed and are written as four zero bytes. The archive is closed and destroyed
// before the buffer is read, so the bytes returned are complete.
std::vector<u8> SaveInstances(const std::vector<CScriptInstance*>& instances) {
  OwnedBuffer buffer;
  {
    CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    for (CScriptInstance* inst : instances) EXPECT_TRUE(CScriptInstance::Save(out, inst));
    EXPECT_TRUE(out.IsGood());
    EXPECT_TRUE(out.Close());
  }
  return buffer.Bytes();
}

TEST_F(ScriptInstanceTest, SavedGamesRunTheSavedCodeReLinked) {
  const char* name = "Scripts\\Units\\Keeper.ubx";
  const std::vector<u8> file = Assemble(KeeperScript(111));
  ScriptArchive archive({{name, file, 0, 7}});
  CScriptCode* code = GetScriptCodeByName(name);
  ASSERT_NE(code, nullptr);
  // Two instances of one class are needed to show that its image is written once and that both
  // loaded instances share it.
  CScriptInstance* a = CScriptInstance::Create(code, 1);
  CScriptInstance* b = CScriptInstance::Create(code, 2);
  code->Release();
  a->WriteDataWord(2, 1234);
  a->WriteDataWord(3, 0xFFFFFFFF);
  b->WriteDataWord(2, 42);
  a->SetWaitCounter(3);
  const std::vector<u8> saved = SaveInstances({a, nullptr, b});
  EXPECT_EQ(SaveInstances({nullptr}), std::vector<u8>(4, 0));
  // The class goes once, as the file's unlinked image.
  const auto first = std::search(saved.begin(), saved.end(), file.begin(), file.end());
  ASSERT_NE(first, saved.end());
  EXPECT_EQ(std::search(first + 1, saved.end(), file.begin(), file.end()), saved.end());
  delete a;
  delete b;
  ASSERT_TRUE(ScriptCodeRegistry.IsEmpty());

  // The file changes on disk; a class of it is also held from the file system.
  archive.Mount({{name, Assemble(KeeperScript(222)), 0, 7}});
  // Version 222 is now registered under the same name, so a load that took the class by name would
  // answer 222 instead of the saved 111.
  CScriptCode* fromFile = GetScriptCodeByName(name);
  ASSERT_NE(fromFile, nullptr);
  EXPECT_NE(fromFile->GetFunction(5), 0u);

  OwnedBuffer buffer(saved);
  CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  CScriptInstance* la = nullptr;
  CScriptInstance* lb = nullptr;
  ASSERT_TRUE(CScriptInstance::Load(in, la, 0x77));
  // Starts as a non-null pointer, so the null check below proves that Load wrote the null and did
  // not just leave the variable alone. Loads must follow the order of the saves: a, null, b.
  CScriptInstance* lnull = la;
  ASSERT_TRUE(CScriptInstance::Load(in, lnull, 0x78));
  ASSERT_TRUE(CScriptInstance::Load(in, lb, 0x79));
  EXPECT_TRUE(in.IsGood());
  ASSERT_NE(la, nullptr);
  ASSERT_NE(lb, nullptr);
  EXPECT_EQ(lnull, nullptr);
  EXPECT_EQ(la->ReadDataWord(2), 1234u);
  EXPECT_EQ(la->ReadDataWord(3), 0xFFFFFFFFu);
  // Function 1 covers words 2 and 3 alone, so this value does not depend on the script's own
  // serialising.
  EXPECT_EQ(la->ReadDataWord(1), 200u);
  EXPECT_EQ(lb->ReadDataWord(2), 42u);
  EXPECT_EQ(la->GetWaitCounter(), 3);
  // The owner comes from the argument to Load: the instances were created with owners 1 and 2.
  EXPECT_EQ(la->GetOwner(), 0x77u);
  EXPECT_EQ(lb->GetOwner(), 0x79u);

  CScriptCode* loaded = la->GetCode();
  EXPECT_EQ(lb->GetCode(), loaded);
  EXPECT_NE(loaded, fromFile);
  EXPECT_EQ(loaded->GetRefCount(), 2);  // one per holder read, whatever count was saved
  EXPECT_EQ(la->CallFunction(5), 111u);
  EXPECT_EQ(fromFile->Release(), 0);  // leaves the entry that names the loaded class alone
  CScriptCode* again = GetScriptCodeByName(name);
  EXPECT_EQ(again, loaded);
  // The lookup raised the count from 2 to 3, and this release brings it back.
  EXPECT_EQ(again->Release(), 2);
  delete la;
  delete lb;
}

TEST_F(ScriptInstanceTest, HostileSavedInstancesFailTheStream) {
  ScriptArchive archive({{"Scripts\\Units\\Keeper.ubx", Assemble(KeeperScript(1)), 0, 7}});
  CScriptCode* code = GetScriptCodeByName("Scripts\\Units\\Keeper.ubx");
  ASSERT_NE(code, nullptr);
  CScriptInstance* inst = CScriptInstance::Create(code, 1);
  code->Release();
  const std::vector<u8> saved = SaveInstances({inst});
  delete inst;

  // Every truncation and a refused size load as null or fail the stream, never crash.
  for (size_t cut = 0; cut <= saved.size(); ++cut) {
    SCOPED_TRACE(cut);
    OwnedBuffer buffer(std::vector<u8>(saved.begin(), saved.begin() + cut));
    CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    CScriptInstance* loaded = nullptr;
    // Load returns true even for cut data, so failure has to be read from the pointer and the
    // stream state. The loop includes the full length as the one case that must succeed.
    EXPECT_TRUE(CScriptInstance::Load(in, loaded, 0));
    // A cut stream may still produce an instance, provided the stream is marked bad. That is why
    // the delete below runs for every cut; deleting null does nothing.
    EXPECT_TRUE(cut == saved.size() ? loaded != nullptr : loaded == nullptr || !in.IsGood());
    delete loaded;
  }
  for (u32 size : {0u, 4u, kMaxInstanceDataSize + 1}) {
    std::vector<u8> bad = saved;
    // Bytes 4 to 7 hold the instance's data size, low byte first.
    for (u32 i = 0; i < 4; ++i) bad[4 + i] = u8(size >> (8 * i));
    OwnedBuffer buffer(bad);
    CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    CScriptInstance* loaded = nullptr;
    EXPECT_TRUE(CScriptInstance::Load(in, loaded, 0));
    EXPECT_EQ(loaded, nullptr);
    EXPECT_FALSE(in.IsGood());
  }
  // The record takes the saved size, not the class's.
  {
    std::vector<u8> bigger = saved;
    // Changes the low byte of the size, so 16 becomes 64 while the upper three bytes stay zero.
    bigger[4] = 64;
    OwnedBuffer buffer(bigger);
    CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    CScriptInstance* loaded = nullptr;
    EXPECT_TRUE(CScriptInstance::Load(in, loaded, 0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->DataSize(), 64u);
    EXPECT_EQ(loaded->GetCode()->GetInstanceDataSize(), 16u);
    delete loaded;
  }
  // Saving needs an object archive stream.
  code = GetScriptCodeByName("Scripts\\Units\\Keeper.ubx");
  inst = CScriptInstance::Create(code, 1);
  code->Release();
  OwnedBuffer plain;
  CMemoryStream out(&plain.data, &plain.size, kModeWrite);
  // Save also reports this failure through the stream and not through its return value.
  EXPECT_TRUE(CScriptInstance::Save(out, inst));
  EXPECT_FALSE(out.IsGood());
  delete inst;
}

}  // namespace
