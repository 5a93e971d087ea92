// The trains' costs: a tick of 40 running trains of 8 wagons each (goal: at most 0.5 ms), and
// FindRailroadAt on a cell without rails (goal: at most 30 ns) and on a rail cell, which walks
// its block (goal: at most 300 ns), each against a plain walk of the same block list (ratio).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_records.h"
#include "buildings/passives/passive.h"
#include "core/class_registry.h"
#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/record_values.h"
#include "gamedata/worlds.h"
#include "projectiles/train.h"
#include "projectiles/train_records.h"

namespace {

using namespace testing_support;

constexpr i32 kTrains = 40;
constexpr i32 kWagons = 8;
constexpr i32 kFirstRow = 4;
constexpr i32 kRowStep = 6;
constexpr i32 kRailFrom = 2;
constexpr i32 kRailTo = 253;
constexpr i32 kTicks = 200;
constexpr i32 kLookups = 200000;

// Rails, locomotives and wagons share one layout and differ just in name, class, flags and speed.
// The locomotive alone gets a speed above zero.
ParRecord BenchRecord(const std::string& name, u32 classId, u32 passiveFlags, u32 speed) {
  ParRecord record = ObjectRecord(name, classId, 48);
  SetNameField(record, 4, "Piece");
  for (u32 value : {10u, 12u, 14u, 16u, u32(kValuePassiveAttachedEffect), u32(kValuePassiveTrainEffect)})
    record.fields[value] = Num(0xFFFFFFFF);
  record.fields[17] = Num(500);
  record.fields[kValuePassiveFlags] = Num(passiveFlags);
  record.fields[kValuePassiveTrainSpeed] = Num(speed);
  return record;
}

// The world both benchmarks run in: 40 rows of rails, on which trains are placed and removed as
// needed. Records and classes are set up before the first object is made, because Make looks its
// record up by name.
class Setup {
 public:
  Setup() {
    BuildMathTables();
    ParFile file;
    file.groups.push_back(ParGroup{0, 1, {BenchRecord("Rail", kClassPassive, kPassiveTrack | kPassiveNotSolid, 0),
                                          BenchRecord("Loco", kClassPassiveTrain, kTrainLocomotive, 20),
                                          BenchRecord("Car", kClassPassiveTrain, 0, 0)}});
    LoadBenchRecords(source, file);
    meshSource.Install(&meshes);
    RegisterClassOf<CPassive>(passiveClass, kClassPassive);
    RegisterClassOf<CPassiveTrain>(trainClass, kClassPassiveTrain);
    level.SetRectangle(0, 0, kMapSize, kMapSize);
    currentWorld = &level;
    // The level is reachable through both globals, so the destructor has to clear both before this
    // member goes away.
    worlds[0] = &level;
    // Each row takes x = 2 to 253, which is 252 rails, so the 40 rows hold 10,080 of them.
    for (i32 t = 0; t < kTrains; ++t)
      for (i32 x = kRailFrom; x <= kRailTo; ++x) {
        CPassive* rail = Make<CPassive>("Rail");
        rail->PlaceRailroad(x, Row(t), 0, 1000, 64, 0, 0);
      }
  }
  ~Setup() {
    // The grid is emptied while the level, the classes and the records are still in place; the
    // rest is then taken down in reverse order of setup.
    ClearBlockGrid();
    worlds[0] = nullptr;
    currentWorld = nullptr;
    UnregisterClass(trainClass);
    UnregisterClass(passiveClass);
    meshSource.Install(nullptr);
    UnloadBenchRecords();
  }
  // Rows run from 4 for train 0 to 4 + 6 * 39 = 238 for train 39, leaving five rows without rails
  // between two tracks.
  static i32 Row(i32 train) { return kFirstRow + kRowStep * train; }

  template <class T>
  T* Make(const char* name) {
    T* object = new T;
    object->InitFromRecord(GetRecordIdByName(name));
    held.push_back(object);
    return object;
  }

  // Places every train at the west end of its row and starts it.
  void PlaceTrains() {
    wagons.clear();
    for (i32 t = 0; t < kTrains; ++t) {
      for (i32 w = 0; w < kWagons; ++w) {
        // The eight pieces fill x = 3 to 10 from west to east, and the last one, at x = 10, is the
        // locomotive.
        CPassiveTrain* wagon = Make<CPassiveTrain>(w == kWagons - 1 ? "Loco" : "Car");
        wagon->PlaceAtCell(kRailFrom + 1 + w, Row(t), 0, 64, 1);
        wagons.push_back(wagon);
      }
      // The locomotive was pushed last, so back() is the one of the train just placed. Starting
      // must therefore stay inside the loop over trains, after the inner loop.
      wagons.back()->Start(-1, -1, kRouteToTarget, 0);
    }
  }
  void RemoveTrains() {
    // Wagons are taken off the map before the list is cleared, so that the next PlaceTrains finds
    // the same cells free again.
    for (CPassiveTrain* wagon : wagons) wagon->Remove(0, nullptr);
    wagons.clear();
  }
  void TickTrains() {
    // Ticks all 320 pieces in placement order, so within a train the locomotive comes last.
    for (CPassiveTrain* wagon : wagons) wagon->Tick(0);
  }

  CLevel level;
  COneFileSource source;
  CBlankMeshes meshes;
  CClassRecord passiveClass;
  CClassRecord trainClass;
  std::vector<CGeneric*> held;
  std::vector<CPassiveTrain*> wagons;
};

Setup& World() {
  // Built on the first call and kept until the process ends, so the rails are laid once. Both
  // benchmarks call it before their loop, which keeps the setup out of the timings.
  static Setup setup;
  return setup;
}

void Report(benchmark::State& state, const char* name, double measured, double reference) {
  state.counters[name] = measured;
  state.counters["reference"] = reference;
  // A reference of zero would divide by zero, so a tiny divisor takes its place.
  state.counters["ratio"] = measured / (reference > 0 ? reference : 1e-9);
}

// Entries of the block list holding the cell, walked as FindRailroadAt walks it.
i32 CountBlockEntries(i32 x, i32 y) {
  i32 count = 0;
  // Blocks are four cells wide and high: cell (100, 22) lies in block (25, 5). Returning false
  // keeps the walk going, so the count covers the whole list.
  WalkBlockList(BlockIndex(x >> 2, y >> 2), [&](CObjectBase* entry) {
    count += entry != nullptr;
    return false;
  });
  return count;
}

void BM_FortyTrainsOfEightWagons(benchmark::State& state) {
  Setup& world = World();
  double tickMs = 0, walkMs = 0;
  i32 moving = 0;
  for (auto _ : state) {
    // Trains start afresh in each iteration, so the 200 ticks always cover the same stretch of
    // track. The figures of the last iteration are the ones reported.
    world.PlaceTrains();
    tickMs = TimePer<std::milli>([&] { world.TickTrains(); }, kTicks);
    moving = 0;
    // Counted after the ticks and before the removal. A value below 320 shows that some pieces had
    // stopped, and then the tick time covers less movement.
    for (CPassiveTrain* wagon : world.wagons) moving += wagon->IsMoving();
    // Reference: one plain walk of every wagon's block list per wagon and tick.
    walkMs = TimePer<std::milli>([&] {
      i32 entries = 0;
      // Uses the cells the wagons reached after the last tick, so this must run before
      // RemoveTrains clears the list.
      for (CPassiveTrain* wagon : world.wagons)
        entries += CountBlockEntries(wagon->position.CellX(), wagon->position.CellY());
      benchmark::DoNotOptimize(entries);
    }, kTicks);
    world.RemoveTrains();
  }
  state.counters["moving_wagons"] = moving;
  Report(state, "tick_ms", tickMs, walkMs);
}
BENCHMARK(BM_FortyTrainsOfEightWagons)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FindRailroadAt(benchmark::State& state) {
  World();
  double offRails = 0, onRails = 0, walk = 0;
  for (auto _ : state) {
    // Row(3) is 22, and the bare row is 24. They fall in different blocks, 22 >> 2 = 5 and 24 >> 2
    // = 6, and block row 6 covers rows 24 to 27, none of which has a track (the next is row 28).
    const i32 railRow = Setup::Row(3), bareRow = railRow + 2;
    offRails = TimePer<std::nano>([&] {
      benchmark::DoNotOptimize(CTrainController::FindRailroadAt(100, bareRow, 0, 64));
    }, kLookups);
    onRails = TimePer<std::nano>([&] {
      benchmark::DoNotOptimize(CTrainController::FindRailroadAt(100, railRow, 0, 64));
    }, kLookups);
    walk = TimePer<std::nano>([&] { benchmark::DoNotOptimize(CountBlockEntries(100, railRow)); },
                              kLookups);
  }
  state.counters["off_rails_ns"] = offRails;
  // The ratio sets the lookup on a rail cell against the plain walk of that same block. The lookup
  // off the rails is reported as a bare time.
  Report(state, "block_walk_ns", onRails, walk);
}
BENCHMARK(BM_FindRailroadAt)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
