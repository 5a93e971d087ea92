// Reads arbitrary bytes as a saved script state (arrays of every type, single references and
// the units they name, with their saved counts), then runs a fixed script over what loaded:
// sizes, reads, sorts, growth and release. No count in the bytes may make a release free an
// object twice or early, and whatever loaded goes again without a trace.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "saved_script_state.h"
#include "support/stream_buffers.h"

namespace {

using fuzz_support::CallStateNative;
using fuzz_support::StateArrayNative;

// The sorts are quadratic, and coverage makes each comparison dear: longer arrays are only
// read, grown and released.
constexpr i32 kMostSorted = 64;
constexpr u32 kMostRead = 64;

void Ignore(const char*) {}

struct StateBox {
  sandbox::Limits limits;
  std::unique_ptr<sandbox::Machine> machine;
  u32 variables = 0;

  StateBox() {
    limits.stackSize = 64u << 10;
    limits.memoryCap = 1u << 20;
    limits.textHeapSize = 16u << 10;
    limits.hostMemoryShare = 1u << 20;
    limits.hostMemoryCap = 2u << 20;
    machine = std::make_unique<sandbox::Machine>(limits);
    machine->SetReportHook(&Ignore);
    variables = machine->Memory().Map(sandbox::kPageSize, sandbox::kRead | sandbox::kWrite);
  }
};

u32 Word(sandbox::Machine& machine, u32 address) {
  u32 value = 0;
  machine.Memory().Read32(address, value);
  return value;
}

void RunFixedScript(sandbox::Machine& machine, u32 variables) {
  const u32 keys = Word(machine, variables);  // slot 0 holds an int array
  for (u32 slot = 0; slot < fuzz_support::kStateArraySlots; ++slot) {
    const u32 variable = variables + 4 * slot;
    const u32 array = Word(machine, variable);
    auto call = [&](ArrayNative k, std::initializer_list<u32> rest) {
      std::vector<u32> args{array};
      args.insert(args.end(), rest.begin(), rest.end());
      return NativeTable[StateArrayNative(slot, k)](machine, std::span<const u32>(args));
    };
    if (!call(kIsValid, {})) continue;
    const u32 size = call(kGetSize, {});
    u32 first = 0;
    for (u32 i = 0; i < size && i < kMostRead; ++i) {
      const u32 element = call(kGetAt, {i});
      if (i == 0) first = element;
    }
    if (size <= u32(kMostSorted)) {
      call(kSort, {1});
      call(kSortWithKeys, {keys, 0, slot == 0 ? 0u : 1u});
    }
    if (size < u32(kMostSorted)) call(kAppend, {array});
    call(kSetAtGrow, {size + 1, first});
    call(kInsertAt, {0, first});
    if (size > 0) call(kRemoveAt, {size / 2});
    if (slot != 0) CallStateNative(machine, StateArrayNative(slot, kReleaseArray), {variable});
  }
  for (u32 slot = fuzz_support::kStateArraySlots; slot < fuzz_support::kStateSlots; ++slot) {
    const u32 variable = variables + 4 * slot;
    CallStateNative(machine, fuzz_support::kReleaseReferenceNative, {Word(machine, variable)});
    machine.Memory().Write32(variable, 0);
  }
  CallStateNative(machine, StateArrayNative(0, kReleaseArray), {variables});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_support::StateNativesReady()) return 0;
  static StateBox box;
  if (!box.variables) return 0;
  sandbox::Machine& machine = *box.machine;
  static const std::vector<u8> zeros(sandbox::kPageSize, 0);
  machine.Memory().HostWrite(box.variables, zeros.data(), sandbox::kPageSize);
  {
    testing_support::OwnedBuffer buffer(std::vector<u8>(data, data + size));
    CArchiveStream reader(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    CScriptStreamScope scope(reader);
    fuzz_support::SerializeScriptState(machine, box.variables);
  }
  RunFixedScript(machine, box.variables);
  // What the saved counts keep beyond the script's references is the host's to free.
  std::vector<const void*> left(testing_support::LiveUnits().begin(),
                                testing_support::LiveUnits().end());
  for (const void* unit : left) {
    auto* object = static_cast<testing_support::TUnit*>(const_cast<void*>(unit));
    machine.Handles().Unregister(static_cast<CSerializable*>(object));
    delete object;
  }
  if (machine.HostMemoryUsed() != 0) __builtin_trap();  // storage counted for no array
  if (machine.Handles().Count() != 0) __builtin_trap();  // a handle outlived its object
  return 0;
}
