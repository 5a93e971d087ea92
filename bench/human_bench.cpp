// 300 squads of nine walking to and fro through the unit movement for 1,000 ticks: route,
// segments, the squad's step with its members carried, turned and put on the ground, and the
// members' bodies; against 300 plain units walking the same routes (ratio). Prints the time of
// one squad step and of one tick of all squads.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_records.h"
#include "bench_world.h"
#include "core/class_registry.h"
#include "core/random.h"
#include "gamedata/record_types.h"
#include "objects/object_creation.h"
#include "humans/human.h"
#include "humans/human_squad.h"
#include "humans/human_type_cache.h"
#include "subobjects/weapon.h"
#include "support/soldier_records.h"
#include "units/unit_queries.h"
#include "units/unit_record.h"

namespace {

using namespace testing_support;

constexpr i32 kSquads = 300;
constexpr i32 kTicks = 1000;
constexpr i32 kColumns = 15;
constexpr i32 kWalk = 12;

i32 StartX(i32 n) { return 8 + (n % kColumns) * 16; }
i32 RowY(i32 n) { return 8 + (n / kColumns) * 6; }

// Records, classes and an open 256 x 256 world of one run.
class Setup {
 public:
  Setup() {
    BuildMathTables();
    ParRecord walker = VehicleRecord("Walker", kClassUnit);
    for (i32 groundClass = 0; groundClass < 8; ++groundClass)
      walker.fields[kValueTerrainAccess + groundClass] = Num(20);
    walker.fields[kValueMineDetectionRadius] = Num(u32(-1));
    ParRecord squad = SquadRecord("Squad", std::vector<std::string>(kCrewSeats, "Soldier"));
    squad.fields[kValueMineDetectionRadius] = Num(u32(-1));
    ParRecord soldier = SoldierRecord("Soldier");
    soldier.fields[64] = Num(20);
    ParFile file;
    file.groups.push_back(ParGroup{0, kClassOwnedObject, {walker, squad, soldier}});
    file.groups.push_back(ParGroup{0, kGroupKindNamedData, {AnimationRecord("Moves")}});
    LoadBenchRecords(source, file);
    meshSource.Install(&meshes);
    RegisterClassOf<CUnit>(unitClass, kClassUnit);
    RegisterClassOf<CHumanSquad>(squadClass, kClassHumanSquad);
    RegisterClassOf<CHuman>(humanClass, kClassHuman);
    RegisterClassOf<CWeapon>(weaponClass, kClassWeapon);
    OpenBenchWorld(level);
    RegisterUnitServices();
    ClearHumanTypeCache();
  }
  ~Setup() {
    for (CUnit* unit : units) {
      unit->Remove(1, nullptr);
      unit->Release();
    }
    ClearHumanTypeCache();
    CloseBenchWorld();
    UnregisterClass(weaponClass);
    UnregisterClass(humanClass);
    UnregisterClass(squadClass);
    UnregisterClass(unitClass);
    meshSource.Install(nullptr);
    UnloadBenchRecords();
  }
  // Walkers of the record on every start cell, facing east.
  void PlaceAll(const char* record) {
    for (i32 n = 0; n < kSquads; ++n) {
      CUnit* unit = AsUnit(CreateObjectFromRecord(GetRecordIdByName(record), nullptr, 1));
      unit->PlaceAtCellEx(StartX(n), RowY(n), 0, 64, 1, 1, 0, 0);
      units.push_back(unit);
    }
  }
  // One tick of all walkers; one that stands is sent to the other end of its walk.
  void Tick() {
    movementBudgets->AdvanceMovementBudgets();
    for (i32 n = 0; n < kSquads; ++n) {
      CUnit* unit = units[n];
      unit->Tick(0);
      if (unit->GetState() == kUnitStateMoving || (unit->flags & kUnitMoving)) continue;
      const i32 x = unit->GetCellX() == StartX(n) ? StartX(n) + kWalk : StartX(n);
      unit->SetGoal(x, RowY(n), 0, 0xFF, 0xFF, -1);
      ++walks;
      unit->SetState(kUnitStateMoving);
    }
  }
  COneFileSource source;
  CBlankMeshes meshes;
  CClassRecord unitClass;
  CClassRecord squadClass;
  CClassRecord humanClass;
  CClassRecord weaponClass;
  CLevel level;
  std::vector<CUnit*> units;
  i64 walks = 0;
};

void BM_SquadsWalking(benchmark::State& state) {
  double referenceMs = 0;
  double referenceWalks = 0;
  {
    Setup plain;
    plain.PlaceAll("Walker");
    referenceMs = TimePer<std::milli>([&] { plain.Tick(); }, kTicks);
    referenceWalks = double(plain.walks) / kSquads;
  }
  Setup setup;
  setup.PlaceAll("Squad");
  auto walk = [&] {
    for (i32 t = 0; t < kTicks; ++t) setup.Tick();
  };
  for (auto _ : state) walk();
  const double walkMs = TimePer<std::milli>(walk, 1);
  state.counters["ms_per_tick"] = walkMs / kTicks;
  state.counters["us_per_squad_step"] = walkMs * 1000.0 / (double(kTicks) * kSquads);
  state.counters["reference_ms_per_tick"] = referenceMs;
  state.counters["ratio"] = walkMs / kTicks / referenceMs;
  // Walks of 12 cells begun per walker over all the runs: both sides really walk.
  state.counters["walks_per_squad"] = double(setup.walks) / kSquads;
  state.counters["reference_walks_per_unit"] = referenceWalks;
}
BENCHMARK(BM_SquadsWalking)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
