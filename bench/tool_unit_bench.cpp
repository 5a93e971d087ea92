// Tool units and the editor's tunnel dig: a tick of 1,000 tool units in their work state, each
// repairing a damaged unit next to it, against a tick of as many plain units (ratio; goal 5 us
// a unit); a 19-cell narrow tunnel dig with its map updates, against the plain updates of the
// same cells (ratio; goal 50 us a cell).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench_archives.h"
#include "bench_objects.h"
#include "bench_records.h"
#include "core/class_registry.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"
#include "support/crew_records.h"
#include "support/par_records.h"
#include "terrain_analysis/terrain_recompute.h"
#include "units/editor_tunnels.h"
#include "units/tool_animation.h"
#include "units/tool_unit.h"

namespace {

using namespace testing_support;

// The count serves as the number of fixers, of targets and of tools, and as the divisor of both
// per-unit figures, so changing it keeps the ratio comparable.
constexpr i32 kToolUnits = 1000;
constexpr i32 kTunnelCells = 19;

// Holds the records, meshes and class registrations one benchmark needs. The destructor undoes the
// constructor's steps in reverse order. Declare it before the objects made from its records, so
// that it is destroyed after their vectors.
class ToolSetup {
 public:
  ToolSetup() {
    ParRecord fixer = VehicleRecord("Fixer", kClassToolUnit);
    ParRecord tank = VehicleRecord("Tank", kClassUnit);
    ParRecord wrench = ObjectRecord("Wrench", kClassTool, 33);
    wrench.fields[kToolValueAbilities] = Num(kToolAbility1 | kToolNeedsNoAim);
    wrench.fields[kToolValueRepairAmount] = Num(1);
    wrench.fields[kToolValueWorkInterval] = Num(1);
    ParFile file;
    file.groups.push_back(ParGroup{0, kClassOwnedObject, {fixer, tank, wrench}});
    LoadBenchRecords(source, file);
    meshSource.Install(&meshes);
    RegisterClassOf<CToolUnit>(toolUnitClass, kClassToolUnit);
    RegisterClassOf<CUnit>(unitClass, kClassUnit);
  }
  ~ToolSetup() {
    UnregisterClass(unitClass);
    UnregisterClass(toolUnitClass);
    meshSource.Install(nullptr);
    UnloadBenchRecords();
  }
  COneFileSource source;
  CBlankMeshes meshes;
  CClassRecord toolUnitClass;
  CClassRecord unitClass;
};

void BM_WorkingToolUnitsTick(benchmark::State& state) {
  ToolSetup setup;
  std::vector<CToolUnit*> fixers = MakeObjects<CToolUnit>(kToolUnits, GetRecordIdByName("Fixer"));
  std::vector<CUnit*> targets = MakeObjects<CUnit>(kToolUnits, GetRecordIdByName("Tank"));
  std::vector<CTool*> tools = MakeObjects<CTool>(kToolUnits, GetRecordIdByName("Wrench"));
  for (i32 n = 0; n < kToolUnits; ++n) {
    CToolUnit& fixer = *fixers[size_t(n)];
    // Fixers stand 100 to a row, 512 apart in x and 256 in y. Number 123 gets x = 23 * 512 + 128 =
    // 11904 and y = 1 * 256 + 128 = 384; the last one, 999, gets x = 50816, which still fits the
    // u16.
    fixer.position = {u16((n % 100) * 512 + 128), u16((n / 100) * 256 + 128), 0};
    fixer.flags |= kFlagActive | kUnitOnMap;
    // The tool goes into the first weapon slot before FindTool is called, so that the search has a
    // tool to find.
    fixer.weapons[0].Reset(tools[size_t(n)]);
    fixer.FindTool();
    CUnit& target = *targets[size_t(n)];
    // The target stands 256 to the right, halfway to the next fixer of the row.
    target.position = {u16(fixer.position.x + 256), fixer.position.y, 0};
    target.flags |= kFlagActive | kUnitOnMap;
  }
  auto tick = [&] {
    for (i32 n = 0; n < kToolUnits; ++n) {
      CToolUnit& fixer = *fixers[size_t(n)];
      CUnit& target = *targets[size_t(n)];
      // Every pass puts target and fixer back to the same starting point. Without this, repairs
      // and countdowns of earlier ticks would carry over and later ticks would measure other work.
      // The resets are timed together with Behave.
      target.SetHitPoints(0);
      fixer.workTarget.Reset(&target);
      fixer.workEngaged = 1;
      fixer.workCountdown = 1;
      fixer.SetState(kToolWorking);
      fixer.Behave();
    }
  };
  auto plainTick = [&] {
    // The reference ticks the targets, which are plain CUnit objects and as many as the fixers.
    for (CUnit* unit : targets) unit->Behave();
  };
  for (auto _ : state) tick();
  // The counters come from these separate timings, not from the loop above. A tick of 5,000 us
  // over 1,000 units gives 5 us, exactly the goal.
  const double tickUs = TimePer<std::micro>(tick, 200) / kToolUnits;
  const double plainUs = TimePer<std::micro>(plainTick, 200) / kToolUnits;
  state.counters["us_per_unit"] = tickUs;
  state.counters["goal_us"] = 5;
  state.counters["plain_us_per_unit"] = plainUs;
  state.counters["ratio"] = tickUs / plainUs;
  // Fixers still refer to their targets and tools through workTarget and weapons[0], so the links
  // go before any of the three groups is released.
  for (CToolUnit* fixer : fixers) fixer->ReleaseLinks(0);
  ReleaseAll(fixers);
  ReleaseAll(targets);
  ReleaseAll(tools);
}
BENCHMARK(BM_WorkingToolUnitsTick)->Unit(benchmark::kMillisecond);

// Walks the whole map and takes layer 1 back to undug ground, leaving the other bits of each cell
// word alone. Both timed lambdas call it first, so its cost is in both sides of the ratio.
void ClearTunnels() {
  for (i32 i = 0; i < kMapCells; ++i) {
    cellMaps.cellWords[i] &= ~kCellLayer1Floor;
    cellMaps.tile[i] = kTunnelTileNone;
    cellMaps.floor[1][i] = kUndugFloor;
  }
}

void BM_NarrowTunnelDig(benchmark::State& state) {
  CLevel level;
  level.SetRectangle(0, 0, 64, 64);
  level.levelFlags = 0;
  // The global points at a local object, so it has to be cleared before the function returns.
  currentWorld = &level;
  RegisterTerrainAnalysis();
  constexpr i32 y = 20, x0 = 20;
  auto dig = [&] {
    ClearTunnels();
    // The end cell is included: 20 + 19 - 1 = 38, so the line covers x = 20 to 38 on row 20.
    benchmark::DoNotOptimize(DigNarrowTunnelLine(x0, y, x0 + kTunnelCells - 1, y, 0x10));
  };
  auto plain = [&] {
    ClearTunnels();
    // One update per cell, with a rectangle around it: x = 20 gives {19, 19, 22, 22}. Neighbouring
    // rectangles overlap, so cells are updated more than once.
    for (i32 x = x0; x < x0 + kTunnelCells; ++x)
      level.UpdateCellMapsInRect({x - 1, y - 1, x + 2, y + 2}, 1, 0);
  };
  for (auto _ : state) dig();
  const double digUs = TimePer<std::micro>(dig, 50) / kTunnelCells;
  const double plainUs = TimePer<std::micro>(plain, 50) / kTunnelCells;
  state.counters["us_per_cell"] = digUs;
  state.counters["goal_us"] = 50;
  state.counters["plain_us_per_cell"] = plainUs;
  state.counters["ratio"] = digUs / plainUs;
  ClearTunnels();
  terrainAnalysis.Install(nullptr);
  currentWorld = nullptr;
}
BENCHMARK(BM_NarrowTunnelDig)->Unit(benchmark::kMillisecond);

}  // namespace
