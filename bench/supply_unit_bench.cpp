// Supply units and miners: a tick of 500 of each at work (a supply unit looking over its route
// for requesters in reach, a miner stepping its area pattern), against a tick of as many plain
// units (ratio; goal 5 us a unit); saving and loading 10,000 with routes and lines, against
// plain units (ratio; goal 30 ms each way); the miner's mine-count getter through the native
// table, against the direct call (ratio; goal 100 ns).
#include <benchmark/benchmark.h>

#include <chrono>
#include <span>
#include <vector>

#include "bench_archives.h"
#include "bench_objects.h"
#include "bench_records.h"
#include "core/class_registry.h"
#include "gamedata/parameter_database.h"
#include "script/builtin_natives.h"
#include "script/native_descriptor.h"
#include "script/native_registration.h"
#include "script/script_code.h"
#include "support/crew_records.h"
#include "support/par_records.h"
#include "units/miner.h"
#include "units/supply_unit.h"
#include "units/unit_record.h"

namespace {

using namespace testing_support;

// Times supply units and miners against plain units in three ways: ticking, saving and loading,
// then times a script native against the method it stands for. The first three benchmarks build a
// Setup, which loads three unit records and registers their classes, and then make objects by
// record name. They release those objects before Setup is torn down. Results go out as counters
// next to a goal figure and a ratio, timed separately from the benchmark loop except in the native
// benchmark, which sums its own clock readings.
constexpr i32 kWorkingUnits = 500;
constexpr i32 kSavedUnits = 10000;
constexpr i32 kRounds = 5;
constexpr i32 kRouteStops = 4;

class Setup {
 public:
  Setup() {
    ParRecord truck = VehicleRecord("Truck", kClassSupplyUnit);
    // Brings the record to 116 fields, any added ones zero, before the supply values are written
    // by index, since indexing does not extend the list.
    truck.fields.resize(116, Num(0));
    truck.fields[kValueSupplyCapacity] = Num(100);
    truck.fields[kValueSupplyReach] = Num(4);
    ParRecord layer = VehicleRecord("Layer", kClassMiner);
    layer.fields[kMinerValueMaxMines] = Num(8);
    ParRecord tank = VehicleRecord("Tank", kClassUnit);
    ParFile file;
    file.groups.push_back(ParGroup{0, kClassOwnedObject, {truck, layer, tank}});
    LoadBenchRecords(source, file);
    meshSource.Install(&meshes);
    RegisterClassOf<CSupplyUnit>(supplyClass, kClassSupplyUnit);
    RegisterClassOf<CMiner>(minerClass, kClassMiner);
    RegisterClassOf<CUnit>(unitClass, kClassUnit);
  }
  // Undoes the constructor in reverse order. The source, the meshes and the class records are
  // members, so they are still alive while this body unregisters them.
  ~Setup() {
    UnregisterClass(unitClass);
    UnregisterClass(minerClass);
    UnregisterClass(supplyClass);
    meshSource.Install(nullptr);
    UnloadBenchRecords();
  }
  COneFileSource source;
  CBlankMeshes meshes;
  CClassRecord supplyClass;
  CClassRecord minerClass;
  CClassRecord unitClass;
};

// Gives a truck kRouteStops consecutive requesters starting at first, wrapping at the end of the
// list: with 1,000 requesters, first = 998 takes 998, 999, 0 and 1.
void AddStops(CSupplyUnit& truck, std::vector<CUnit*>& requesters, i32 first) {
  for (i32 n = 0; n < kRouteStops; ++n) {
    CSupplyRouteEntry entry;
    entry.requester.Reset(requesters[size_t((first + n) % i32(requesters.size()))]);
    entry.items.Add({2 * n, -1, 3});
    i32 remaining = 0;
    truck.AddRouteEntry(entry, 3, remaining, 1);
  }
}

void BM_SupplyUnitsAndMinersTick(benchmark::State& state) {
  Setup setup;
  std::vector<CSupplyUnit*> trucks = MakeObjects<CSupplyUnit>(kWorkingUnits, GetRecordIdByName("Truck"));
  std::vector<CMiner*> miners = MakeObjects<CMiner>(kWorkingUnits, GetRecordIdByName("Layer"));
  std::vector<CUnit*> plain = MakeObjects<CUnit>(2 * kWorkingUnits, GetRecordIdByName("Tank"));
  for (i32 n = 0; n < kWorkingUnits; ++n) {
    CSupplyUnit& truck = *trucks[size_t(n)];
    // A cell is 256 position units and 128 is its middle. Truck n stands in row n / 200, and its
    // stops, plain units n to n + 3, stand one row further on: truck 5 at cell (5, 0) has stops at
    // (5, 1) to (8, 1). From column 197 on, some stops wrap to the start of the following row.
    truck.position = {u16((n % 200) * 256 + 128), u16((n / 200) * 256 + 128), 0};
    AddStops(truck, plain, n);
    truck.routeIndex = 0;
    CMiner& miner = *miners[size_t(n)];
    // The column repeats after 100, so the 500 miners stand five to a cell along row 200.
    miner.position = {u16((n % 100) * 256 + 128), u16(200 * 256 + 128), 0};
  }
  for (i32 n = 0; n < 2 * kWorkingUnits; ++n) {
    plain[size_t(n)]->position = {u16((n % 200) * 256 + 128), u16((n / 200 + 1) * 256 + 128), 0};
    // The plain units serve twice, as the trucks' requesters and as the reference that plainTick
    // runs.
    plain[size_t(n)]->flags |= kFlagActive | kUnitOnMap;
  }
  auto tick = [&] {
    for (CSupplyUnit* truck : trucks) {
      // State, timer and served index are set again before each Behave, so a truck starts each
      // tick from the same values whatever the last tick left in them.
      truck->SetState(kSupplySupplying);
      truck->supplyTicks = 30;
      truck->servedIndex = -1;
      truck->Behave();
    }
    for (CMiner* miner : miners) {
      // The area is set only when the miner has no next target, so most of its pattern is not
      // restarted midway. The pattern field is written only if SetMineArea succeeds.
      if (!miner->NextMineTarget() && miner->SetMineArea(10, 210, 0, 19, 219, 0, kMinePatternDense))
        miner->minePattern = kMinePatternDense;
      miner->SetState(kMinerFold);
      miner->Behave();
    }
  };
  auto plainTick = [&] {
    for (CUnit* unit : plain) unit->Behave();
  };
  for (auto _ : state) tick();
  // One tick runs 500 trucks and 500 miners, so a tick of 5,000 us comes out as 5 us a unit. The
  // plain tick also covers 1,000 units and shares the divisor.
  const double tickUs = TimePer<std::micro>(tick, 200) / (2 * kWorkingUnits);
  const double plainUs = TimePer<std::micro>(plainTick, 200) / (2 * kWorkingUnits);
  state.counters["us_per_unit"] = tickUs;
  state.counters["goal_us"] = 5;
  state.counters["plain_us_per_unit"] = plainUs;
  state.counters["ratio"] = tickUs / plainUs;
  // The route entries refer to units in plain, so the trucks drop their links before anything is
  // released.
  for (CSupplyUnit* truck : trucks) truck->ReleaseLinks(0);
  ReleaseAll(trucks);
  ReleaseAll(miners);
  ReleaseAll(plain);
}
BENCHMARK(BM_SupplyUnitsAndMinersTick)->Unit(benchmark::kMillisecond);

// Half supply units with four stops, half miners with an eight-cell line.
std::vector<CUnit*> WorkingUnits() {
  std::vector<CUnit*> units;
  for (CSupplyUnit* truck : MakeObjects<CSupplyUnit>(kSavedUnits / 2, GetRecordIdByName("Truck"))) {
    for (i32 n = 0; n < kRouteStops; ++n) {
      CSupplyRouteEntry entry;
      // Unlike in AddStops, no requester is set, so these routes refer to no other unit.
      entry.items.Add({2 * n, -1, 3});
      i32 remaining = 0;
      truck->AddRouteEntry(entry, 3, remaining, 1);
    }
    units.push_back(truck);
  }
  for (CMiner* miner : MakeObjects<CMiner>(kSavedUnits / 2, GetRecordIdByName("Layer"))) {
    miner->minePattern = kMinePatternLine;
    for (i32 n = 0; n < 8; ++n) miner->mineLine.Add({u16(10 + n), 20, 0});
    units.push_back(miner);
  }
  return units;
}

void BM_SaveSupplyUnitsAndMiners(benchmark::State& state) {
  Setup setup;
  std::vector<CUnit*> units = WorkingUnits();
  std::vector<CUnit*> plain = MakeObjects<CUnit>(kSavedUnits, GetRecordIdByName("Tank"));
  const double referenceMs = TimePer<std::milli>([&] { benchmark::DoNotOptimize(SaveAll(plain)); }, kRounds);
  for (auto _ : state) benchmark::DoNotOptimize(SaveAll(units));
  const double unitsMs = TimePer<std::milli>([&] { benchmark::DoNotOptimize(SaveAll(units)); }, kRounds);
  state.counters["kinds_ms"] = unitsMs;
  state.counters["goal_ms"] = 30;
  state.counters["plain_ms"] = referenceMs;
  state.counters["ratio"] = unitsMs / referenceMs;
  ReleaseAll(units);
  ReleaseAll(plain);
}
BENCHMARK(BM_SaveSupplyUnitsAndMiners)->Unit(benchmark::kMillisecond);

void BM_LoadSupplyUnitsAndMiners(benchmark::State& state) {
  Setup setup;
  std::vector<CUnit*> units = WorkingUnits();
  std::vector<CUnit*> plain = MakeObjects<CUnit>(kSavedUnits, GetRecordIdByName("Tank"));
  const std::vector<std::vector<u8>> unitBytes = SaveAll(units);
  const std::vector<std::vector<u8>> plainBytes = SaveAll(plain);
  // The bytes are taken before the originals go. Setup stays in scope, so the records and classes
  // are still registered while the loads run.
  ReleaseAll(units);
  ReleaseAll(plain);
  const double referenceMs = TimePer<std::milli>([&] { LoadAll(plainBytes); }, kRounds);
  i32 loaded = 0;
  for (auto _ : state) loaded = LoadAll(unitBytes);
  const double unitsMs = TimePer<std::milli>([&] { LoadAll(unitBytes); }, kRounds);
  state.counters["loaded"] = loaded;
  state.counters["kinds_ms"] = unitsMs;
  state.counters["goal_ms"] = 30;
  state.counters["plain_ms"] = referenceMs;
  state.counters["ratio"] = unitsMs / referenceMs;
}
BENCHMARK(BM_LoadSupplyUnitsAndMiners)->Unit(benchmark::kMillisecond);

void BM_MineCountNative(benchmark::State& state) {
  // The miner natives are installed only once the table has been built; if either step fails, the
  // benchmark ends before a miner exists.
  if (!BuildNativeTable() || !InstallMinerNatives()) {
    state.SkipWithError("the native table could not be built");
    return;
  }
  auto* miner = new CMiner;
  miner->mineCount = 3;
  sandbox::Machine& machine = ScriptMachine();
  const u32 words[] = {ScriptObjectHandle(machine, miner)};
  const std::span<const u32> args(words);
  // Fetched once outside the loop, so the timing covers the call through the pointer but not the
  // table lookup.
  const NativeBody body = NativeTable[221];
  constexpr i32 kCalls = 20000;
  using Clock = std::chrono::steady_clock;
  double nativeSeconds = 0;
  double directSeconds = 0;
  for (auto _ : state) {
    u32 sum = 0;
    Clock::time_point begin = Clock::now();
    for (i32 n = 0; n < kCalls; ++n) sum += body(machine, args);
    nativeSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
    begin = Clock::now();
    for (i32 n = 0; n < kCalls; ++n) {
      // Makes the compiler treat miner as possibly changed on each turn, so it cannot work out the
      // direct call once and reuse the result.
      benchmark::DoNotOptimize(miner);
      sum += u32(miner->GetMineCountForScript());
    }
    directSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
    benchmark::DoNotOptimize(sum);
  }
  const double calls = double(state.iterations()) * kCalls;
  // One iteration taking 0.001 s for its 20,000 calls gives 50 ns a call.
  state.counters["ns_per_native"] = nativeSeconds * 1e9 / calls;
  state.counters["goal_ns"] = 100;
  state.counters["ns_per_direct_call"] = directSeconds * 1e9 / calls;
  state.counters["ratio_to_direct_calls"] = nativeSeconds / directSeconds;
  UninstallMinerNatives();
  miner->Release();
}
BENCHMARK(BM_MineCountNative)->Unit(benchmark::kMillisecond);

}  // namespace
