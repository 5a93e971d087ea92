// Twenty getter natives of a unit per script step, called host side through the native table
// (handle lookup, budget and forwarding included), against the same twenty operations called
// on the unit directly in the same run (ratio). The goal is about 100 ns a call.
// CommandMove through the native table (handle lookup, class test, budget, a pooled order)
// against building the same order and handing it to ReceiveOrder directly. The goal is at
// most 200 ns a call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <span>

#include "natives/unit_command_natives.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "script/builtin_natives.h"
#include "script/native_descriptor.h"
#include "script/native_registration.h"
#include "script/script_code.h"
#include "units/unit.h"
#include "units/unit_script_natives.h"

namespace {

using Clock = std::chrono::steady_clock;

// Indices into NativeTable. Each one has its direct counterpart in kOperations, and the
// static_assert compares only the lengths, so changing an index here means changing the matching
// member there by hand.
constexpr i32 kGetters[] = {18, 20, 21, 22, 40, 41, 43, 44, 45, 47,
                            49, 50, 51, 77, 78, 79, 80, 81, 82, 83};
constexpr i32 kCalls = i32(std::size(kGetters));
using Getter = i32 (CGeneric::*)();
// Pointers to members of CGeneric, called through a CGeneric pointer to the unit, so the direct
// side runs the same kind of loop over an array of twenty as the native side.
constexpr Getter kOperations[] = {
    &CGeneric::GetArmamentLevels, &CGeneric::GetAssemblyPointLevel, &CGeneric::GetAssemblyPointY,
    &CGeneric::GetAssemblyPointX, &CGeneric::GetSupplyPointLevel,   &CGeneric::GetSupplyPointY,
    &CGeneric::GetDockPointLevel, &CGeneric::GetDockPointY,         &CGeneric::GetDockPointX,
    &CGeneric::IsAvailable,       &CGeneric::GetArtefactLevel,      &CGeneric::GetArtefactY,
    &CGeneric::GetArtefactX,      &CGeneric::GetDestinationLevel,   &CGeneric::GetDestinationY,
    &CGeneric::GetDestinationX,   &CGeneric::GetLocationDirection,  &CGeneric::GetLocationLevel,
    &CGeneric::GetLocationY,      &CGeneric::GetLocationX};
static_assert(std::size(kOperations) == std::size(kGetters));

double SecondsSince(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Both times must cover the same number of calls, summed over all iterations. For example 0.002 s
// over 20,000 calls gives 0.002 * 1e9 / 20,000 = 100 ns a call. The ratio needs no call count,
// because it cancels out.
void ReportAgainstDirectCalls(benchmark::State& state, double calls, double nativeSeconds,
                              double directSeconds) {
  state.counters["ns_per_native"] = nativeSeconds * 1e9 / calls;
  state.counters["ns_per_direct_call"] = directSeconds * 1e9 / calls;
  state.counters["ratio_to_direct_calls"] = nativeSeconds / directSeconds;
}

// Native and direct calls alternate within every iteration and are summed on separate clocks, so a
// change in the machine's speed during the run touches both sides. The time column of the
// benchmark itself holds both together; the counters tell them apart.
void BM_UnitGetterNatives(benchmark::State& state) {
  // The table is built before the unit natives are installed, and the short circuit skips the
  // install when the build fails. Entries may be read from NativeTable only after both.
  if (!BuildNativeTable() || !InstallUnitScriptNatives()) {
    state.SkipWithError("the native table could not be built");
    return;
  }
  CUnit* unit = new CUnit;
  // The shift binds tighter than the or, so x is 5 * 256 + 128 = 1408, the middle of cell 5, and y
  // is 2432, the middle of cell 9.
  unit->position = {5 << 8 | 128, 9 << 8 | 128, 0};
  sandbox::Machine& machine = ScriptMachine();
  // All twenty natives take the same single argument, the unit's handle, so one span serves every
  // call.
  const u32 words[] = {ScriptObjectHandle(machine, unit)};
  const std::span<const u32> args(words);
  NativeBody bodies[kCalls] = {};
  // The bodies are copied out before the clock starts, which keeps the table indexing out of the
  // native time.
  for (i32 i = 0; i < kCalls; ++i) bodies[i] = NativeTable[kGetters[i]];
  CGeneric* object = unit;
  double nativeSeconds = 0;
  double directSeconds = 0;
  constexpr i32 kSteps = 1000;
  for (auto _ : state) {
    // The results of both loops go into one sum that DoNotOptimize consumes, so the compiler
    // cannot drop the getters as unused. Being unsigned, the sum may wrap without harm.
    u32 sum = 0;
    Clock::time_point begin = Clock::now();
    for (i32 step = 0; step < kSteps; ++step)
      for (NativeBody body : bodies) sum += body(machine, args);
    nativeSeconds += SecondsSince(begin);
    begin = Clock::now();
    for (i32 step = 0; step < kSteps; ++step)
      for (Getter op : kOperations) sum += u32((object->*op)());
    directSeconds += SecondsSince(begin);
    benchmark::DoNotOptimize(sum);
  }
  // Each iteration makes 1000 * 20 = 20,000 calls on each side.
  ReportAgainstDirectCalls(state, double(state.iterations()) * kSteps * kCalls, nativeSeconds,
                           directSeconds);
  UninstallUnitScriptNatives();
  unit->Release();
}
BENCHMARK(BM_UnitGetterNatives)->Unit(benchmark::kMillisecond);

// The index of the CommandMove entry in NativeTable, valid once InstallUnitCommandNatives has run.
constexpr i32 kCommandMoveNative = 2606;

void BM_CommandMoveNative(benchmark::State& state) {
  if (!BuildNativeTable() || !InstallUnitCommandNatives()) {
    state.SkipWithError("the native table could not be built");
    return;
  }
  COwnedObject* object = new COwnedObject;
  sandbox::Machine& machine = ScriptMachine();
  // The handle comes first, then the three numbers that the direct loop writes to firstPoint.
  const u32 words[] = {ScriptObjectHandle(machine, object), 10, 20, 1};
  const std::span<const u32> args(words);
  const NativeBody body = NativeTable[kCommandMoveNative];
  double nativeSeconds = 0;
  double directSeconds = 0;
  // Hides the file's kCalls of twenty: here it counts the orders given per side in each iteration.
  constexpr i32 kCalls = 10000;
  for (auto _ : state) {
    Clock::time_point begin = Clock::now();
    for (i32 i = 0; i < kCalls; ++i) body(machine, args);
    nativeSeconds += SecondsSince(begin);
    begin = Clock::now();
    for (i32 i = 0; i < kCalls; ++i) {
      // The order is built inside the clock from the same words as the native's, so both sides pay
      // for making it. The casts keep one byte, which 10, 20 and 1 fit.
      COrder* order = new COrder(kCommandMove);
      order->firstPoint[0] = u8(words[1]);
      order->firstPoint[1] = u8(words[2]);
      order->firstPoint[2] = u8(words[3]);
      object->ReceiveOrder(order, 0);
      // Pairs with the new above on each pass, after the object has received the order.
      order->Release();
    }
    directSeconds += SecondsSince(begin);
  }
  ReportAgainstDirectCalls(state, double(state.iterations()) * kCalls, nativeSeconds,
                           directSeconds);
  UninstallUnitCommandNatives();
  object->Release();
}
BENCHMARK(BM_CommandMoveNative)->Unit(benchmark::kMillisecond);

}  // namespace
