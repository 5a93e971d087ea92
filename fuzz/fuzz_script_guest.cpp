// Runs arbitrary bytes as guest code in the sandbox with the real built-in natives bound,
// the array natives among them: no instruction and no native call may reach the host.
// A fixed prologue points EBX at a table of native entries, so "call *d8(%ebx)" reaches
// them, and ESI and EDI at a page of variables.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "script/builtin_natives.h"
#include "script/native_descriptor.h"
#include "script/native_registration.h"
#include "script/native_slots.h"
#include "sandbox/machine.h"
#include "script/script_arrays.h"
#include "script/script_stream.h"

namespace {

constexpr u32 kPage = sandbox::kPageSize;
// movl 4(%esp),%ebx; movl 8(%esp),%esi; movl %esi,%edi
constexpr u8 kPrologue[] = {0x8B, 0x5C, 0x24, 0x04, 0x8B, 0x74, 0x24, 0x08, 0x89, 0xF7};
// The runtime's own natives besides the arrays: Sqrt, Rand, SerializeInt, PrintInt,
// PrintString, the reference natives of the first counted class and the silent natives of
// two and four words.
constexpr i32 kOwnNatives[] = {0, 7, 8, 10, 12, 170, 171, 172, 1265, 1278};
constexpr i32 kTableWords = 64;

u32 TableNative(i32 word) {
  constexpr i32 kOwn = i32(sizeof(kOwnNatives) / sizeof(kOwnNatives[0]));
  if (word % 4 == 3) return u32(kOwnNatives[(word / 4) % kOwn]);
  return u32(kFirstScriptArrayNative + (word * 7) % (kScriptArrayTypes * kScriptArrayNativesPerType));
}

// Every array a run makes is recorded by a wrapper around the real Create, so the run's
// leftovers can be freed however the code lost their handles.
NativeBody realCreate[kScriptArrayTypes] = {};
std::vector<u32> created;

constexpr i32 CreateIndex(i32 type) {
  return kFirstScriptArrayNative + type * kScriptArrayNativesPerType + kCreate;
}

template <i32 Type>
u32 RecordingCreate(sandbox::Machine& machine, std::span<const u32> args) {
  const u32 result = realCreate[Type](machine, args);
  u32 handle = 0;
  if (!args.empty() && machine.Memory().Read32(args[0], handle) && handle) created.push_back(handle);
  return result;
}

template <i32... Types>
bool WrapCreates(std::integer_sequence<i32, Types...>) {
  ((realCreate[Types] = NativeTable[CreateIndex(Types)]), ...);
  return (SetNativeBody(CreateIndex(Types), &RecordingCreate<Types>) && ...);
}

bool Ready() {
  static const bool ready = BuildNativeTable() && InstallBuiltinNatives(&CurrentScriptStream) &&
                            WrapCreates(std::make_integer_sequence<i32, kScriptArrayTypes>());
  return ready;
}

void Ignore(const char*) {}

void ReleaseCreated(sandbox::Machine& machine, u32 scratch) {
  for (u32 handle : created) {
    if (!machine.Handles().Resolve(handle)) continue;
    for (i32 type = 0; type < kScriptArrayTypes; ++type) {
      machine.Memory().Write32(scratch, handle);
      const u32 args[] = {scratch};
      NativeTable[CreateIndex(type) - kCreate + kReleaseArray](machine, std::span<const u32>(args));
    }
  }
  created.clear();
}

// One machine for every run: a fresh one costs more than the run (its page table). Each run
// starts from cleared variables and stack top and leaves no array behind.
struct Sandbox {
  sandbox::Limits limits;
  std::unique_ptr<sandbox::Machine> machine;
  u32 code = 0, variables = 0, scratch = 0, table = 0;

  Sandbox() {
    limits.instructionBudget = 200'000;
    limits.stackSize = 64u << 10;
    limits.memoryCap = 1u << 20;
    limits.textHeapSize = 16u << 10;
    limits.hostMemoryCap = 1u << 20;
    machine = std::make_unique<sandbox::Machine>(limits);
    machine->SetReportHook(&Ignore);
    sandbox::GuestMemory& memory = machine->Memory();
    code = memory.Map(kPage, sandbox::kRead | sandbox::kExecute);
    variables = memory.Map(kPage, sandbox::kRead | sandbox::kWrite);
    scratch = memory.Map(kPage, sandbox::kRead | sandbox::kWrite);
    table = memory.Map(kPage, sandbox::kRead);
    for (i32 word = 0; word < kTableWords; ++word) {
      const u32 entry = sandbox::Machine::NativeEntry(TableNative(word));
      memory.HostWrite(table + 4 * u32(word), &entry, 4);
    }
  }
  bool Usable() { return code && variables && scratch && table && BindNativeTable(*machine); }
};

}  // namespace

// Inputs grow only slowly past the longest seed, and a program that sets up an array and works
// on it needs more bytes than that: a length of its own, unless the command line gives one.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args(*argv, *argv + *argc);
  for (char* arg : args) {
    if (std::strncmp(arg, "-max_len=", 9) == 0) return 0;
  }
  static char maxLen[] = "-max_len=1024";
  args.insert(args.begin() + 1, maxLen);
  args.push_back(nullptr);
  *argc = int(args.size()) - 1;
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kPage - sizeof(kPrologue) || !Ready()) return 0;
  static Sandbox box;
  static const bool usable = box.Usable();
  if (!usable) return 0;
  sandbox::Machine& machine = *box.machine;
  sandbox::GuestMemory& memory = machine.Memory();
  // Host writes go byte by byte: only what runs usually touch is cleared.
  static const std::vector<u8> zeros(kPage, 0);
  memory.HostWrite(box.variables, zeros.data(), kPage);
  memory.HostWrite(machine.StackTop() - kPage, zeros.data(), kPage);
  memory.HostWrite(box.code, zeros.data(), kPage);
  memory.HostWrite(box.code, kPrologue, sizeof(kPrologue));
  memory.HostWrite(box.code + sizeof(kPrologue), data, u32(size));
  const u32 args[] = {box.table, box.variables};
  machine.Call(box.code, args, "fuzz");

  ReleaseCreated(machine, box.scratch);
  if (machine.HostMemoryUsed() != 0) __builtin_trap();  // storage counted for no array
  return 0;
}
