// Twenty getter natives of a unit per script step, called host side through the native table
// (handle lookup, budget and forwarding included), against the same twenty operations called
// on the unit directly in the same run (ratio). The goal is about 100 ns a call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <span>

#include "script/builtin_natives.h"
#include "script/native_descriptor.h"
#include "script/native_registration.h"
#include "script/script_code.h"
#include "units/unit.h"
#include "units/unit_script_natives.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr i32 kGetters[] = {18, 20, 21, 22, 40, 41, 43, 44, 45, 47,
                            49, 50, 51, 77, 78, 79, 80, 81, 82, 83};
constexpr i32 kCalls = i32(std::size(kGetters));
using Getter = i32 (CGeneric::*)();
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

void BM_UnitGetterNatives(benchmark::State& state) {
  if (!BuildNativeTable() || !InstallUnitScriptNatives()) {
    state.SkipWithError("the native table could not be built");
    return;
  }
  CUnit* unit = new CUnit;
  unit->position = {5 << 8 | 128, 9 << 8 | 128, 0};
  sandbox::Machine& machine = ScriptMachine();
  const u32 words[] = {ScriptObjectHandle(machine, unit)};
  const std::span<const u32> args(words);
  NativeBody bodies[kCalls] = {};
  for (i32 i = 0; i < kCalls; ++i) bodies[i] = NativeTable[kGetters[i]];
  CGeneric* object = unit;
  double nativeSeconds = 0;
  double directSeconds = 0;
  constexpr i32 kSteps = 1000;
  for (auto _ : state) {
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
  const double calls = double(state.iterations()) * kSteps * kCalls;
  state.counters["ns_per_native"] = nativeSeconds * 1e9 / calls;
  state.counters["ns_per_direct_call"] = directSeconds * 1e9 / calls;
  state.counters["ratio_to_direct_calls"] = nativeSeconds / directSeconds;
  UninstallUnitScriptNatives();
  unit->Release();
}
BENCHMARK(BM_UnitGetterNatives)->Unit(benchmark::kMillisecond);

}  // namespace
