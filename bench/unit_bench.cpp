// Saving and loading 10,000 units, each against the commandable objects of the same record
// measured in the same run (ratio), and mine detection by 200 sweepers of radius 3 blocks over
// 500 mines, against the bare walk over the same blocks (ratio).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <vector>

#include "bench_archives.h"
#include "bench_objects.h"
#include "bench_records.h"
#include "effects/mine.h"
#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "gamedata/block_grid.h"
#include "gamedata/circle_spans.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"
#include "objects/map_scans.h"
#include "objects/object_mesh.h"
#include "objects/top_objects.h"
#include "support/crew_records.h"
#include "support/par_records.h"
#include "support/saved_bytes.h"
#include "support/stream_buffers.h"
#include "units/unit.h"
#include "units/unit_record.h"

namespace {

using namespace testing_support;

// The sizes of the runs. kRounds is what MillisecondsPer hands to TimePer, so a measurement and
// its reference go through the same number of rounds.
constexpr i32 kSavedUnits = 10000;
constexpr i32 kSweepers = 200;
constexpr i32 kMines = 500;
constexpr i32 kRounds = 5;

// The records, classes and mesh source of one run.
class Setup {
 public:
  Setup() {
    ParRecord tank = VehicleRecord("Tank", kClassUnit);
    // Sets eight neighbouring fields, kValueTerrainAccess + 0 to + 7, to 1. This has to come
    // before the sweeper is copied from the tank, or the sweeper would lack them.
    for (i32 groundClass = 0; groundClass < 8; ++groundClass)
      tank.fields[kValueTerrainAccess + groundClass] = Num(1);
    ParRecord sweeper = tank;
    sweeper.name = "Sweeper";
    sweeper.fields[kValueUnitFlags] = Num(kUnitRecordSweepsMines);
    // The bare walk in BM_DetectMines has this radius of 3 written out as a literal. Change both
    // together, or the ratio compares circles of different sizes.
    sweeper.fields[kValueMineDetectionRadius] = Num(3);
    ParRecord mine = CrewRecord("Mine", kClassMine, 40, {});
    ParFile file;
    file.groups.push_back(ParGroup{0, kClassOwnedObject, {tank, sweeper, mine}});
    LoadBenchRecords(source, file);
    meshSource.Install(&meshes);
    RegisterClassOf<CUnit>(unitClass, kClassUnit);
    RegisterClassOf<CCommandableObject>(commandableClass, kClassCommandableObject);
    RegisterClassOf<CMine>(mineClass, kClassMine);
    BuildCircleSpanTable();
  }
  // Undoes the constructor in reverse. The body runs before the members are destroyed, so the
  // class records, meshes and source still exist while they are being detached.
  ~Setup() {
    UnregisterClass(mineClass);
    UnregisterClass(commandableClass);
    UnregisterClass(unitClass);
    meshSource.Install(nullptr);
    UnloadBenchRecords();
  }
  COneFileSource source;
  CBlankMeshes meshes;
  CClassRecord unitClass;
  CClassRecord commandableClass;
  CClassRecord mineClass;
};

template <class Work>
double MillisecondsPer(Work work) {
  return TimePer<std::milli>(work, kRounds);
}

// Both vectors are built from the same Tank record and differ only in the C++ class, so the ratio
// shows what CUnit adds to a save over CCommandableObject.
void BM_SaveUnits(benchmark::State& state) {
  Setup setup;
  const i32 tank = GetRecordIdByName("Tank");
  std::vector<CUnit*> units = MakeObjects<CUnit>(kSavedUnits, tank);
  std::vector<CCommandableObject*> plain = MakeObjects<CCommandableObject>(kSavedUnits, tank);
  const double referenceMs = MillisecondsPer([&] { benchmark::DoNotOptimize(SaveAll(plain)); });
  for (auto _ : state) benchmark::DoNotOptimize(SaveAll(units));
  // Measured again outside the benchmark loop, so that the counters compare two figures taken the
  // same way. At 30 ms against a reference of 20 ms the ratio is 1.5.
  const double unitMs = MillisecondsPer([&] { benchmark::DoNotOptimize(SaveAll(units)); });
  state.counters["units_ms"] = unitMs;
  state.counters["reference_ms"] = referenceMs;
  state.counters["ratio"] = unitMs / referenceMs;
  // The vectors hold raw pointers, so the objects are released by hand, while setup still keeps
  // their classes and records registered.
  ReleaseAll(units);
  ReleaseAll(plain);
}
BENCHMARK(BM_SaveUnits)->Unit(benchmark::kMillisecond);

void BM_LoadUnits(benchmark::State& state) {
  Setup setup;
  const i32 tank = GetRecordIdByName("Tank");
  std::vector<CUnit*> units = MakeObjects<CUnit>(kSavedUnits, tank);
  std::vector<CCommandableObject*> plain = MakeObjects<CCommandableObject>(kSavedUnits, tank);
  const std::vector<std::vector<u8>> unitBytes = SaveAll(units);
  const std::vector<std::vector<u8>> plainBytes = SaveAll(plain);
  // From here on only the saved bytes are needed. The originals go first, so they don't stay alive
  // beside the loaded copies.
  ReleaseAll(units);
  ReleaseAll(plain);
  const double referenceMs = MillisecondsPer([&] { LoadAll(plainBytes); });
  // Overwritten by each iteration, so the counter reports the last load and not a sum.
  i32 loaded = 0;
  for (auto _ : state) loaded = LoadAll(unitBytes);
  const double unitMs = MillisecondsPer([&] { LoadAll(unitBytes); });
  state.counters["loaded"] = loaded;
  state.counters["units_ms"] = unitMs;
  state.counters["reference_ms"] = referenceMs;
  state.counters["ratio"] = unitMs / referenceMs;
}
BENCHMARK(BM_LoadUnits)->Unit(benchmark::kMillisecond);

void BM_DetectMines(benchmark::State& state) {
  Setup setup;
  CLevel level;
  level.SetRectangle(0, 0, kMapSize, kMapSize);
  // The global points at a local, so it must be set back to null before this function returns.
  currentWorld = &level;
  ClearBlockGrid();
  std::vector<CMine*> mines = MakeObjects<CMine>(kMines, GetRecordIdByName("Mine"));
  // The positions repeat after 128 mines: mines 1 and 129 both land on (37, 53). The 500 mines
  // therefore share 128 cells, three or four to a cell.
  for (i32 n = 0; n < kMines; ++n) mines[size_t(n)]->PlaceAtCell((n * 37) % 128, (n * 53) % 128, 0, 0, 1);
  std::vector<CUnit*> sweepers = MakeObjects<CUnit>(kSweepers, GetRecordIdByName("Sweeper"));
  for (i32 n = 0; n < kSweepers; ++n)
    sweepers[size_t(n)]->PlaceAtCellEx((n * 11) % 128, (n * 29) % 128, 0, 0, 1, 1, 0, 0);
  // Counts each top object it is handed, mine or not. The shift by 10 turns a position into a
  // block of 1024 units, so 5000 gives block 4.
  auto bareWalk = [&] {
    i32 seen = 0;
    for (CUnit* sweeper : sweepers)
      ForEachBlockInCircle(sweeper->position.x >> 10, sweeper->position.y >> 10, 3,
                           BlocksOfWorld(level.rect), [&](i32 block, i32, i32) {
                             WalkTopObjects(block, [&](CMapObject&) {
                               ++seen;
                               return false;
                             });
                             return false;
                           });
    // Uses the count, so the compiler can't drop the walk as dead work.
    benchmark::DoNotOptimize(seen);
  };
  auto detect = [&] {
    for (CUnit* sweeper : sweepers) sweeper->DetectMines();
  };
  // Taken before the first DetectMines call. Nothing is reset between rounds, so whatever
  // detection changes on the mines or sweepers carries over into later ones.
  const double referenceMs = MillisecondsPer(bareWalk);
  for (auto _ : state) detect();
  const double detectMs = MillisecondsPer(detect);
  // Milliseconds for all sweepers turned into microseconds for one: 0.4 ms * 1000 / 200 is 2 us.
  state.counters["per_sweeper_us"] = detectMs * 1000.0 / kSweepers;
  state.counters["reference_per_sweeper_us"] = referenceMs * 1000.0 / kSweepers;
  state.counters["ratio"] = detectMs / referenceMs;
  // Unlike the units of the save and load runs, these were placed on the map, so they are removed
  // before being released, while currentWorld still points at the level.
  for (CUnit* sweeper : sweepers) sweeper->Remove(1, nullptr);
  for (CMine* mine : mines) mine->Remove(1, nullptr);
  ReleaseAll(sweepers);
  ReleaseAll(mines);
  ClearBlockGrid();
  currentWorld = nullptr;
}
BENCHMARK(BM_DetectMines)->Unit(benchmark::kMillisecond);

}  // namespace
