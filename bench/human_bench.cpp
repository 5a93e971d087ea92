// 300 squads of nine walking to and fro through the unit movement for 1,000 ticks: route,
// segments, the squad's step with its members carried, turned and put on the ground, and the
// members' bodies; against 300 plain units walking the same routes (ratio). Then 300 squads
// of nine boarding a jeep beside them, getting out and merging back, dividing and merging
// back, against the walking squads of the same run (ratio). Each prints the time of one squad
// step and of one tick of all squads.
// 200 platoons of ten units led by an assembled platoon script that sends every member to its
// own place (mode 4) each tick: the script step, the native, ten move orders received and
// begun by the members' own ticks; against the walking squads of the same run (ratio).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_records.h"
#include "bench_world.h"
#include "core/class_registry.h"
#include "core/file_system.h"
#include "core/random.h"
#include "gamedata/record_types.h"
#include "objects/object_creation.h"
#include "objects/owned_object.h"
#include "humans/human.h"
#include "humans/human_squad.h"
#include "humans/human_type_cache.h"
#include "humans/platoon.h"
#include "humans/platoon_natives.h"
#include "players/player.h"
#include "script/native_registration.h"
#include "script/script_code.h"
#include "script/script_instance.h"
#include "script_pack/script_assembly.h"
#include "subobjects/weapon.h"
#include "support/soldier_records.h"
#include "support/wd_archive_writer.h"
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

// Records, classes and an open 256 x 256 world of one run; every object is player 0's.
class Setup {
 public:
  Setup() {
    owner.iffNumber = 0;
    BuildMathTables();
    ParRecord walker = VehicleRecord("Walker", kClassUnit);
    for (i32 groundClass = 0; groundClass < 8; ++groundClass)
      walker.fields[kValueTerrainAccess + groundClass] = Num(20);
    walker.fields[kValueMineDetectionRadius] = Num(u32(-1));
    ParRecord squad = SquadRecord("Squad", std::vector<std::string>(kCrewSeats, "Soldier"));
    squad.fields[kValueMineDetectionRadius] = Num(u32(-1));
    ParRecord soldier = SoldierRecord("Soldier");
    soldier.fields[64] = Num(20);
    Link(soldier, 45, "Squad");
    ParRecord jeep = VehicleRecord("Jeep", kClassOwnedObject, {Seat(20), Seat(20)});
    ParFile file;
    file.groups.push_back(ParGroup{0, kClassOwnedObject, {walker, squad, soldier, jeep}});
    file.groups.push_back(ParGroup{0, kGroupKindNamedData, {AnimationRecord("Moves")}});
    LoadBenchRecords(source, file);
    meshSource.Install(&meshes);
    RegisterClassOf<COwnedObject>(ownedClass, kClassOwnedObject);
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
    for (COwnedObject* jeep : jeeps) {
      jeep->Remove(1, nullptr);
      jeep->Release();
    }
    ClearHumanTypeCache();
    CloseBenchWorld();
    UnregisterClass(weaponClass);
    UnregisterClass(humanClass);
    UnregisterClass(squadClass);
    UnregisterClass(unitClass);
    UnregisterClass(ownedClass);
    meshSource.Install(nullptr);
    UnloadBenchRecords();
  }
  // Walkers of the record on every start cell, facing east.
  void PlaceAll(const char* record) {
    for (i32 n = 0; n < kSquads; ++n) {
      CUnit* unit = AsUnit(CreateObjectFromRecord(GetRecordIdByName(record), &owner, 1));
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
  // A jeep of two seats east of every squad.
  void PlaceJeeps() {
    for (i32 n = 0; n < kSquads; ++n) {
      auto* jeep = AsOwnedObject(CreateObjectFromRecord(GetRecordIdByName("Jeep"), &owner, 1));
      jeep->PlaceAtCell(StartX(n) + 1, RowY(n), 0, 0, 1);
      jeeps.push_back(jeep);
    }
  }
  // One tick of every squad and the next step of its cycle: board the jeep, get out into the
  // squad again, divide off half and merge it back.
  void TickCycles() {
    movementBudgets->AdvanceMovementBudgets();
    for (i32 n = 0; n < kSquads; ++n) {
      auto* squad = static_cast<CHumanSquad*>(units[n]);
      COwnedObject* jeep = jeeps[n];
      squad->Tick(0);
      ++steps;
      const i32 state = squad->GetState();
      if (state == kSquadStateBoarding || state == kSquadStateBoarded) continue;
      if (jeep->GetCrewCount() > 0) {
        // The crew gets out one by one into the squad beside the jeep, as the exit command does.
        if (jeep->ExitCrew(1) == 0) ++exits;
      } else if (squad->crewCount == kCrewSeats && boarded[n]) {
        boarded[n] = false;
        if (CHumanSquad* half = squad->DivideOff(-1, 0, 0)) {
          half->MergeInto(squad, 0);
          half->Remove(0, nullptr);
          ++divisions;
        }
      } else if (squad->crewCount == kCrewSeats) {
        squad->SetCommandOnObjectWithArg(23, jeep, 0);
        boarded[n] = true;
        ++boardings;
      }
    }
  }
  CObjectOwner owner;
  COneFileSource source;
  CBlankMeshes meshes;
  CClassRecord ownedClass;
  CClassRecord unitClass;
  CClassRecord squadClass;
  CClassRecord humanClass;
  CClassRecord weaponClass;
  CLevel level;
  std::vector<CUnit*> units;
  std::vector<COwnedObject*> jeeps;
  bool boarded[kSquads] = {};
  i64 walks = 0;
  i64 steps = 0;
  i64 boardings = 0;
  i64 divisions = 0;
  i64 exits = 0;
};

// The reference of the squad benchmarks: 300 squads of nine walking, in ms a tick.
double WalkingSquadsMsPerTick(i64* walks) {
  Setup setup;
  setup.PlaceAll("Squad");
  const double ms = TimePer<std::milli>([&] { setup.Tick(); }, kTicks);
  if (walks) *walks = setup.walks;
  return ms;
}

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

void BM_SquadsBoardingDividingMerging(benchmark::State& state) {
  const double referenceMs = WalkingSquadsMsPerTick(nullptr);
  Setup setup;
  setup.PlaceAll("Squad");
  setup.PlaceJeeps();
  auto run = [&] {
    for (i32 t = 0; t < kTicks; ++t) setup.TickCycles();
  };
  for (auto _ : state) run();
  const i64 before = setup.steps;
  const double runMs = TimePer<std::milli>(run, 1);
  const double steps = double(setup.steps - before);
  state.counters["ms_per_tick"] = runMs / kTicks;
  state.counters["us_per_squad_step"] = runMs * 1000.0 / steps;
  state.counters["walking_squads_ms_per_tick"] = referenceMs;
  state.counters["ratio"] = runMs / kTicks / referenceMs;
  // Both cycles really run: boardings and divisions begun per squad.
  state.counters["boardings_per_squad"] = double(setup.boardings) / kSquads;
  state.counters["divisions_per_squad"] = double(setup.divisions) / kSquads;
  state.counters["exits_per_squad"] = double(setup.exits) / kSquads;
}
BENCHMARK(BM_SquadsBoardingDividingMerging)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr i32 kPlatoons = 200;
constexpr i32 kPlatoonMembers = 10;
constexpr i32 kPlatoonTicks = 200;

// Each step sends the members to their places about the point of words 4 (x) and 3 (y), two
// cells east on every other step.
constexpr const char* kPlatoonScript = R"(
  .set instance_size, 32
  .text
  nop
state_0:
  movl 4(%esp), %ecx
  xorl $2, 8(%ecx)
  pushl $0
  pushl $4
  pushl $0
  pushl 12(%ecx)
  movl 8(%ecx), %eax
  addl 16(%ecx), %eax
  pushl %eax
  pushl -12(%ecx)
  call native_476
  xorl %eax, %eax
  ret $4
)";

// The script as a platoon script file of the file system, for the run.
class PlatoonScriptFile {
 public:
  PlatoonScriptFile() {
    const ScriptAssembly script = AssembleScript(kPlatoonScript);
    fixture::WdArchiveWriter archive;
    archive.Stamp(fixture::FileTimeFromUnix(1600000000));
    const std::vector<u8> bytes = script.ToUbxBytes();
    archive.Raw("Scripts\\Units\\March.ubx", std::string(bytes.begin(), bytes.end()));
    archive.Last().tag = 12;
    archive.Last().guid = fixture::MakeGuid(9);
    fixture::WriteHostFile(folder.HostOf("Scripts.wd"), archive.Build(),
                           fixture::FileTimeFromUnix(1600000000));
    FileSystem().AddPath(folder.Game().c_str(), "*.wd");
    id = CInt4::FromBytes(fixture::MakeGuid(9).data());
  }
  ~PlatoonScriptFile() { ResetVirtualFileSystem(); }
  fixture::TempFolder folder;
  CInt4 id;
};

// A walker that counts the orders it begins.
class MarchingUnit : public CUnit {
 public:
  explicit MarchingUnit(i64& counter) : begun(counter) {}
  i32 BeginOrder(COrder* order) override {
    ++begun;
    return CUnit::BeginOrder(order);
  }
  i64& begun;
};

// 200 platoons of ten walkers each, in rows of their own.
class Platoons {
 public:
  explicit Platoons(Setup& world) {
    BuildNativeTable();
    RegisterScriptCodeClass();
    InstallPlatoonNatives();
    BindScriptNatives();
    owner.iffNumber = 1;
    for (i32 p = 0; p < kPlatoons; ++p) {
      auto* platoon = new CPlatoon;
      platoon->InitFromRecord(-1);
      platoon->SetPlayer(&owner);
      if (!platoon->SetScript(file.id)) ok = false;
      const i32 x = 8 + (p % 10) * 24;
      const i32 y = 8 + (p / 10) * 12;
      for (i32 m = 0; m < kPlatoonMembers; ++m) {
        auto* unit = new MarchingUnit(ordered);
        unit->InitFromRecord(GetRecordIdByName("Walker"));
        unit->CreateParts(1);
        unit->FinishCreation();
        unit->PlaceAtCellEx(x + m % 5, y + m / 5, 0, 64, 1, 1, 0, 0);
        unit->SetPlatoon(platoon, 1);
        world.units.push_back(unit);
        members.push_back(unit);
      }
      if (CScriptInstance* script = platoon->GetScriptInstance()) {
        script->WriteDataWord(3, u32(y));
        script->WriteDataWord(4, u32(x));
      }
      platoons.push_back(platoon);
    }
  }
  ~Platoons() {
    for (CPlatoon* platoon : platoons) platoon->Release();
    UninstallPlatoonNatives();
  }
  void Tick() {
    for (CPlatoon* platoon : platoons) platoon->Tick(0);
    for (CUnit* unit : members) unit->Tick(0);
  }
  // The move orders the members began, over all ticks.
  i64 ordered = 0;
  PlatoonScriptFile file;
  CPlayer owner;
  std::vector<CPlatoon*> platoons;
  std::vector<CUnit*> members;
  bool ok = true;
};

void BM_PlatoonsMarching(benchmark::State& state) {
  const double referenceMs = WalkingSquadsMsPerTick(nullptr);
  Setup world;
  Platoons platoons(world);
  if (!platoons.ok) {
    state.SkipWithError("the platoon script could not be had");
    return;
  }
  auto march = [&] {
    for (i32 t = 0; t < kPlatoonTicks; ++t) platoons.Tick();
  };
  for (auto _ : state) march();
  const double marchMs = TimePer<std::milli>(march, 1);
  state.counters["ms_per_tick"] = marchMs / kPlatoonTicks;
  state.counters["us_per_platoon_step"] = marchMs * 1000.0 / (double(kPlatoonTicks) * kPlatoons);
  state.counters["walking_squads_ms_per_tick"] = referenceMs;
  state.counters["ratio"] = marchMs / kPlatoonTicks / referenceMs;
  // Every member is sent once a tick: the marching really happens.
  state.counters["orders_per_member_tick"] =
      double(platoons.ordered) / (double(platoons.members.size()) * kPlatoonTicks * 2);
}
BENCHMARK(BM_PlatoonsMarching)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
