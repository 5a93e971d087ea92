// The script sandbox: guest instructions per second on an integer loop (and against the same
// loop run natively), a host-to-guest call, and a guest-to-native-to-guest round trip.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "sandbox/machine.h"

namespace {

using sandbox::Machine;

// Four instructions make one round of the loop, so 10,000,000 instructions come to 2,500,000
// iterations.
constexpr u32 kLoopInstructions = 10'000'000;
constexpr u32 kLoopIterations = kLoopInstructions / 4;

// add eax,ecx; xor eax,edx; dec ecx; jnz back; ret
const std::vector<u8> kLoop = {0x8B, 0x4C, 0x24, 0x04, 0x31, 0xC0, 0xBA, 0x55, 0x55, 0x55, 0x55,
                               0x01, 0xC8, 0x31, 0xD0, 0x49, 0x75, 0xF9, 0xC2, 0x04, 0x00};
// These run once before the loop. With the closing ret they are added to the loop's own count when
// the rate is worked out.
constexpr u32 kLoopSetup = 3;  // mov ecx,[esp+4]; xor eax,eax; mov edx,imm

// Maps the code readable and executable but not writable by the guest, so the bytes go in through
// HostWrite. The returned guest address is what Machine::Call takes as its entry. The bytes are
// copied unchanged, so code holding a displacement to something outside itself must be patched
// first, as the native-call benchmark does.
u32 LoadCode(Machine& machine, const std::vector<u8>& code) {
  const u32 at = machine.Memory().Map(u32(code.size()), sandbox::kRead | sandbox::kExecute);
  machine.Memory().HostWrite(at, code.data(), u32(code.size()));
  return at;
}

// Runs the guest loop's four instructions on the host with the same starting values, so both
// results can be compared. The counter is decremented before it is tested, so iterations must be
// at least 1; zero would wrap and run 2^32 rounds.
u32 NativeLoop(u32 iterations) {
#if defined(__x86_64__) || defined(__i386__)
  u32 eax = 0, ecx = iterations, edx = 0x55555555;
  // The volatile asm keeps the compiler from folding the loop away. Both eax and ecx are marked as
  // read and written because the loop changes them.
  asm volatile(
      "1:\n"
      "  addl %%ecx, %%eax\n"
      "  xorl %%edx, %%eax\n"
      "  decl %%ecx\n"
      "  jnz 1b\n"
      : "+a"(eax), "+c"(ecx)
      : "d"(edx)
      : "cc");
  return eax;
#else
  (void)iterations;
  return 0;
#endif
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_GuestIntegerLoop(benchmark::State& state) {
  // The budget of 20,000,000 leaves ample room for the 10,000,004 instructions of one call.
  Machine machine(sandbox::Limits{.instructionBudget = 2 * u64(kLoopInstructions)});
  const u32 entry = LoadCode(machine, kLoop);
  const u32 args[] = {kLoopIterations};
  u32 result = 0;
  double guestSeconds = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    result = machine.Call(entry, args);
    guestSeconds += Seconds(begin);
    benchmark::DoNotOptimize(result);
  }
  if (machine.LastFault().kind != sandbox::FaultKind::kNone) state.SkipWithError("the guest faulted");
  // A rate means little if the guest computed something else, so the last result must equal the
  // native one.
  if (result != NativeLoop(kLoopIterations)) state.SkipWithError("guest and native results differ");
  // 10,000,000 in the loop, 3 before it and the ret give 10,000,004.
  const double instructions = double(kLoopInstructions + kLoopSetup + 1);
  guestSeconds /= double(state.iterations());
  state.counters["guest_instr_per_s"] = instructions / guestSeconds;
#if defined(__x86_64__) || defined(__i386__)
  // The same loop on the host, timed here so the ratio needs no second run.
  const auto begin = std::chrono::steady_clock::now();
  // Averages ten native runs, so that one disturbed run weighs less.
  for (int i = 0; i < 10; ++i) benchmark::DoNotOptimize(NativeLoop(kLoopIterations));
  const double nativeSeconds = Seconds(begin) / 10;
  state.counters["native_instr_per_s"] = instructions / nativeSeconds;
  state.counters["times_slower_than_native"] = guestSeconds / nativeSeconds;
#endif
}
BENCHMARK(BM_GuestIntegerLoop)->Unit(benchmark::kMillisecond);

// Loads and stores through scaled-index addressing: six instructions per round.
void BM_GuestMemoryLoop(benchmark::State& state) {
  Machine machine(sandbox::Limits{.instructionBudget = 2 * u64(kLoopInstructions)});
  const u32 entry = LoadCode(machine, {0x8B, 0x4C, 0x24, 0x04, 0x8B, 0x74, 0x24, 0x08, 0x31, 0xC0,
                                       0x89, 0xCA, 0x81, 0xE2, 0xFF, 0x03, 0x00, 0x00, 0x03, 0x04,
                                       0x96, 0x89, 0x04, 0x96, 0x49, 0x75, 0xEF, 0xC2, 0x08, 0x00});
  // 4096 bytes hold 1,024 values of 32 bits.
  const u32 data = machine.Memory().Map(4096, sandbox::kRead | sandbox::kWrite);
  // 10,000,000 / 6 gives 1,666,666 rounds, or 9,999,996 instructions. The rate below uses the
  // round figure, as the remainder and the few instructions outside the loop hardly count.
  const u32 args[] = {kLoopInstructions / 6, data};
  double seconds = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(machine.Call(entry, args));
    seconds += Seconds(begin);
  }
  if (machine.LastFault().kind != sandbox::FaultKind::kNone) state.SkipWithError("the guest faulted");
  // The seconds are a sum over all iterations here, so the instructions are multiplied by the
  // iteration count as well.
  state.counters["guest_instr_per_s"] = double(kLoopInstructions) * double(state.iterations()) / seconds;
}
BENCHMARK(BM_GuestMemoryLoop)->Unit(benchmark::kMillisecond);

void BM_HostToGuestCall(benchmark::State& state) {
  Machine machine;
  // mov eax,[esp+4]; ret 4
  const u32 entry = LoadCode(machine, {0x8B, 0x44, 0x24, 0x04, 0xC2, 0x04, 0x00});
  u32 args[] = {0};
  for (auto _ : state) {
    // A new argument each time keeps the calls from being identical.
    ++args[0];
    benchmark::DoNotOptimize(machine.Call(entry, args));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HostToGuestCall);

u32 Identity(Machine&, std::span<const u32> args) { return args[0]; }

// The loop around the native costs three guest instructions per call; the figure includes them.
void BM_GuestToNativeToGuest(benchmark::State& state) {
  Machine machine;
  // The position in this array is the number given to NativeEntry, so Identity is native 0.
  const sandbox::NativeDescriptor natives[] = {{Identity, 1, "Identity"}};
  machine.SetNatives(natives);
  // mov ecx,[esp+4]; back: push ecx; call native 0; dec ecx; jnz back; ret 4
  std::vector<u8> code = {0x8B, 0x4C, 0x24, 0x04, 0x51, 0xE8, 0, 0, 0, 0, 0x49, 0x75, 0xF7, 0xC2, 0x04, 0x00};
  const u32 entry = machine.Memory().Map(u32(code.size()), sandbox::kRead | sandbox::kExecute);
  // An x86 near call counts its displacement from the next instruction. The opcode is at offset 5
  // and its operand at 6 to 9, so that instruction is at entry + 10. With entry 0x1000 and a
  // native entry of 0x9000, rel is 0x7FF6, stored as F6 7F 00 00. The code must be mapped first
  // because entry is part of the sum.
  const u32 rel = Machine::NativeEntry(0) - (entry + 10);
  for (int i = 0; i < 4; ++i) code[6 + i] = u8(rel >> (8 * i));
  machine.Memory().HostWrite(entry, code.data(), u32(code.size()));
  constexpr u32 kCalls = 100000;
  const u32 args[] = {kCalls};
  double seconds = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(machine.Call(entry, args));
    seconds += Seconds(begin);
  }
  if (machine.LastFault().kind != sandbox::FaultKind::kNone) state.SkipWithError("the guest faulted");
  state.SetItemsProcessed(state.iterations() * kCalls);
  // Two iterations taking 0.004 s together make 200,000 calls, which gives 20 ns per call.
  state.counters["ns_per_native_call"] = seconds * 1e9 / (double(state.iterations()) * kCalls);
}
BENCHMARK(BM_GuestToNativeToGuest)->Unit(benchmark::kMillisecond);

}  // namespace
