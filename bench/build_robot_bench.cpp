// The construction unit: one trench work tick with the rebuild of its 8 x 8 work area, against
// a plain rebuild of the area that remakes every path sector it touches (ratio; goal 50 us),
// and saving and loading 10,000 units with 19-cell plans, against plain units of the same
// record (ratio; goal 30 ms each way).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_archives.h"
#include "bench_objects.h"
#include "bench_records.h"
#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "gamedata/cell_map_services.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"
#include "support/crew_records.h"
#include "support/par_records.h"
#include "support/saved_bytes.h"
#include "support/stream_buffers.h"
#include "terrain_analysis/terrain_recompute.h"
#include "units/build_robot.h"
#include "units/construction_placement.h"
#include "units/unit_record.h"

namespace {

using namespace testing_support;

// A multiple of kObjectsPerArchive, so SaveAll writes 100 full archives and LoadAll's inner loop
// ends on its own count, without a read past the last object.
constexpr i32 kSavedRobots = 10000;
constexpr i32 kPlanCells = 19;
constexpr i32 kRounds = 5;
// Used twice: as the record's trench ticks and as the workTicks that replan sets, so the two stay
// equal.
constexpr i32 kTicks = 2000;

// Holds what the global parameter source and mesh source point at, so it has to stay in place and
// outlive every object made from its records. Each benchmark declares it first, which makes it the
// last local destroyed.
class Setup {
 public:
  Setup() {
    ParRecord robot = VehicleRecord("Robot", kClassBuildRobot);
    robot.fields.resize(kBuildRobotValues, Num(0));
    // The resize pads with zeros; these fields refer to other records, so they take the no-record
    // value instead.
    for (i32 id : {kBuildRobotValueWallPiece, kBuildRobotValueBridgePiece, kBuildRobotValueWorkEffect})
      robot.fields[id] = Num(testing_support::kNoRecord);
    robot.fields[kBuildRobotValueTrenchTicks] = Num(kTicks);
    ParRecord tank = VehicleRecord("Tank", kClassUnit);
    ParFile file;
    file.groups.push_back(ParGroup{0, kClassOwnedObject, {robot, tank}});
    LoadBenchRecords(source, file);
    meshSource.Install(&meshes);
    RegisterClassOf<CBuildRobot>(robotClass, kClassBuildRobot);
    RegisterClassOf<CUnit>(unitClass, kClassUnit);
  }
  // Takes things down in reverse order, in the body, while the members the globals refer to still
  // exist.
  ~Setup() {
    UnregisterClass(unitClass);
    UnregisterClass(robotClass);
    meshSource.Install(nullptr);
    UnloadBenchRecords();
  }
  COneFileSource source;
  CBlankMeshes meshes;
  CClassRecord robotClass;
  CClassRecord unitClass;
};

void BM_TrenchWorkTick(benchmark::State& state) {
  Setup setup;
  CLevel level;
  level.SetRectangle(0, 0, 64, 64);
  level.levelFlags = 0;
  currentWorld = &level;
  RegisterTerrainAnalysis();
  // A slope along x with bumps of 0 to 16 on top: cell (30, 30) gets 1000 + 240 + 900 % 17 = 1256.
  for (i32 y = 0; y < kMapSize; ++y)
    for (i32 x = 0; x < kMapSize; ++x)
      cellMaps.altitude[CellIndex(x, y)] = u16(1000 + 8 * x + (x * y) % 17);
  std::vector<CBuildRobot*> robots = MakeObjects<CBuildRobot>(1, GetRecordIdByName("Robot"));
  CBuildRobot& robot = *robots[0];
  // The middle of cell (30, 34), at 256 units a cell; the trench cells below are (30, 30) to (30,
  // 32).
  robot.position = {u16(30 * 256 + 128), u16(34 * 256 + 128), 0};
  robot.buildKind = kJobTrench;
  for (i32 y = 30; y < 33; ++y) robot.workCells.Add({30, u16(y), 1});
  // A fresh profile whenever the corners have reached their targets.
  auto replan = [&] {
    // Keeps the present plan while more than one tick is left and it has terrain cells. Both timed
    // lambdas pay for this check and for the occasional replanning.
    if (robot.workTicks > 1 && !robot.terrainCells.IsEmpty()) return;
    robot.workTicks = kTicks;
    robot.PlanTrenchProfile();
    robot.ComputeTerrainTargets();
  };
  // The upper bounds are exclusive: 35 - 27 gives the 8 cells a side, with the trench cells well
  // inside.
  const CCellRect area{27, 27, 35, 35};
  auto rebuild = [&] { level.UpdateCellMapsInRect(area, 0, 0); };
  auto tick = [&] {
    replan();
    robot.WorkTick();
    robot.RebuildArea(area);
  };
  auto workOnly = [&] {
    replan();
    robot.WorkTick();
  };
  // Measured before any work tick, so the reference rebuilds ground the robot has not yet changed.
  const double referenceUs = TimePer<std::micro>(rebuild, 200);
  const double workOnlyUs = TimePer<std::micro>(workOnly, 2000);
  for (auto _ : state) tick();
  // Timed again by TimePer, so that both sides of the ratio are measured the same way; the loop
  // above only feeds the framework's own figure.
  const double tickUs = TimePer<std::micro>(tick, 200);
  state.counters["tick_us"] = tickUs;
  // Goals are only reported beside the measured figures; missing one fails nothing.
  state.counters["goal_us"] = 50;
  state.counters["rebuild_only_us"] = referenceUs;
  state.counters["tick_without_rebuild_us"] = workOnlyUs;
  state.counters["ratio"] = tickUs / referenceUs;
  ReleaseAll(robots);
  terrainAnalysis.Install(nullptr);
  // The level is a local, so the global pointer must be cleared before it goes.
  currentWorld = nullptr;
}
BENCHMARK(BM_TrenchWorkTick)->Unit(benchmark::kMicrosecond);

// Needs a live Setup for the record lookup. Each robot's plan is the row (10, 20) to (28, 20), and
// the caller has to release the robots.
std::vector<CBuildRobot*> PlannedRobots() {
  std::vector<CBuildRobot*> robots = MakeObjects<CBuildRobot>(kSavedRobots, GetRecordIdByName("Robot"));
  for (CBuildRobot* robot : robots) {
    robot->buildKind = kJobWall;
    for (i32 n = 0; n < kPlanCells; ++n) robot->workCells.Add({u16(10 + n), 20, 1});
  }
  return robots;
}

void BM_SaveBuildRobots(benchmark::State& state) {
  Setup setup;
  std::vector<CBuildRobot*> robots = PlannedRobots();
  std::vector<CUnit*> plain = MakeObjects<CUnit>(kSavedRobots, GetRecordIdByName("Tank"));
  // The archives are temporaries, so freeing them counts in the time, for plain units and robots
  // alike.
  const double referenceMs = TimePer<std::milli>([&] { benchmark::DoNotOptimize(SaveAll(plain)); }, kRounds);
  for (auto _ : state) benchmark::DoNotOptimize(SaveAll(robots));
  const double robotMs = TimePer<std::milli>([&] { benchmark::DoNotOptimize(SaveAll(robots)); }, kRounds);
  state.counters["robots_ms"] = robotMs;
  state.counters["goal_ms"] = 30;
  state.counters["units_ms"] = referenceMs;
  state.counters["ratio"] = robotMs / referenceMs;
  ReleaseAll(robots);
  ReleaseAll(plain);
}
BENCHMARK(BM_SaveBuildRobots)->Unit(benchmark::kMillisecond);

void BM_LoadBuildRobots(benchmark::State& state) {
  Setup setup;
  std::vector<CBuildRobot*> robots = PlannedRobots();
  std::vector<CUnit*> plain = MakeObjects<CUnit>(kSavedRobots, GetRecordIdByName("Tank"));
  const std::vector<std::vector<u8>> robotBytes = SaveAll(robots);
  const std::vector<std::vector<u8>> plainBytes = SaveAll(plain);
  // Loading makes new objects from the bytes alone, so the originals can go before the timing
  // starts.
  ReleaseAll(robots);
  ReleaseAll(plain);
  const double referenceMs = TimePer<std::milli>([&] { LoadAll(plainBytes); }, kRounds);
  i32 loaded = 0;
  for (auto _ : state) loaded = LoadAll(robotBytes);
  const double robotMs = TimePer<std::milli>([&] { LoadAll(robotBytes); }, kRounds);
  // Should read 10000; less means LoadAll met a null object and left an archive early.
  state.counters["loaded"] = loaded;
  state.counters["robots_ms"] = robotMs;
  state.counters["goal_ms"] = 30;
  state.counters["units_ms"] = referenceMs;
  state.counters["ratio"] = robotMs / referenceMs;
}
BENCHMARK(BM_LoadBuildRobots)->Unit(benchmark::kMillisecond);

}  // namespace
