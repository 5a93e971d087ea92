// A whole world ticking with 1,000 and 10,000 owned units of two players facing each other:
// vehicles with guns driving towards the enemy and ordered onto the unit across, squads,
// depots and scenery, the tick flags of the game (sight scans every 19th tick), 400 ticks
// after a warm-up. It prints the time per
// tick and per unit per tick, the growth of the per-unit cost from 1,000 to 10,000, the share
// of movement, sight and weapons (with their target search) measured alone over the same
// world, the rest being the players' walk over their units, and how many units moved, fired
// and died. The reference is a flat loop over the same objects asking each whether it lives.
#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>
#include <vector>

#include "app/game_tick.h"
#include "bench_records.h"
#include "bench_world.h"
#include "buildings/passives/passive.h"
#include "core/class_registry.h"
#include "core/random.h"
#include "gamedata/circle_spans.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "objects/owned_object.h"
#include "subobjects/weapon.h"
#include "support/crew_records.h"
#include "support/par_records.h"
#include "units/movement_budgets.h"
#include "units/unit.h"
#include "units/unit_record.h"

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;

constexpr i32 kTicks = 400;
constexpr i32 kWarmUpTicks = 40;
constexpr i32 kPartTicks = 2 * kSightScanPeriod;
constexpr i32 kMapCells = 256;

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

class TSide : public CObjectOwner {
 public:
  explicit TSide(u32 number) {
    iffNumber = number;
    friendMask = u16(1u << number);
  }
  u16 GetEnemyMask() const override { return u16(~friendMask); }
};

class TSquad : public CUnit {
 public:
  u32 GetClassId() const override { return kClassHumanSquad; }
  i32 IsSquad() override { return 1; }
};

// Buildings stand where they were put: an owned object of the building class that sees and
// can be shot at.
class TDepot : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassBuilding; }
};

ParRecord Mover(const char* name, u32 classId) {
  ParRecord record = VehicleRecord(name, classId);
  for (i32 groundClass = 0; groundClass < 8; ++groundClass)
    record.fields[kValueTerrainAccess + groundClass] = Num(4);
  record.fields[kValueMineDetectionRadius] = Num(u32(-1));
  record.fields[kValueSightRange] = Num(5);
  return record;
}

// Two armies in bands facing each other across the middle of the map; what the set-up of a
// given size holds and the figures a run leaves.
class World {
 public:
  explicit World(i32 unitCount) {
    BuildMathTables();
    BuildCircleSpanTable();
    ParRecord gun = WeaponRecord("Gun", 2, 1000, "Shell", 0);
    gun.fields[30] = Num(1);
    gun.fields[32] = Num(6);
    ParRecord depot = VehicleRecord("Depot", kClassOwnedObject);
    depot.fields[kValueSightRange] = Num(5);
    ParRecord rock = ObjectRecord("Rock", kClassPassive, 45);
    for (u32 value : {10u, 12u, 14u, 16u, u32(kValuePassiveAttachedEffect)}) rock.fields[value] = Num(0xFFFFFFFF);
    ParFile file;
    file.groups.push_back(ParGroup{0, kClassOwnedObject,
                                   {Mover("Tank", kClassUnit), Mover("Squad", kClassHumanSquad), depot, gun,
                                    ProjectileRecord("Shell", 30, 10)}});
    file.groups.push_back(ParGroup{0, 1, {rock}});
    LoadBenchRecords(source, file);
    meshSource.Install(&meshes);
    RegisterClassOf<CUnit>(unitClass, kClassUnit);
    RegisterClassOf<TSquad>(squadClass, kClassHumanSquad);
    OpenBenchWorld(level);
    worlds[0] = &level;
    for (i32 n = 0; n < unitCount; ++n) AddUnit(n);
    for (i32 n = 0; n < unitCount / 20; ++n) AddScenery(n);
    EngageAcross();
  }
  ~World() {
    for (CGeneric* object : ticked) {
      if (auto* unit = dynamic_cast<CUnit*>(object)) unit->Remove(1, nullptr);
      if (auto* owned = dynamic_cast<COwnedObject*>(object))
        for (CRefPtr<CGeneric>& weapon : owned->weapons)
          if (auto* gun = dynamic_cast<CWeapon*>(weapon.Get())) gun->ReleaseLinks(0);
      object->Release();
    }
    for (CPassive* rock : scenery) {
      rock->Remove(0, nullptr);
      rock->Release();
    }
    worlds[0] = nullptr;
    CloseBenchWorld();
    UnregisterClass(squadClass);
    UnregisterClass(unitClass);
    meshSource.Install(nullptr);
    UnloadBenchRecords();
  }

  // One tick of the game: the budgets, the start of a sight period, each player's walk.
  void Tick() {
    ++tick;
    const u32 flags = ComputeTickFlags(tick, false, 0);
    movementBudgets->AdvanceMovementBudgets();
    if (flags & kTickFlagSightScan)
      for (CGeneric* object : ticked) object->UpdateVisibility(0);
    for (CGeneric* object : ticked)
      if (object->IsInitialized()) object->Tick(flags);
  }

  // The parts alone over the same world, each over the same number of ticks.
  double SightMs() {
    const Clock::time_point start = Clock::now();
    for (i32 round = 0; round < kPartTicks / i32(kSightScanPeriod); ++round) {
      for (CGeneric* object : ticked) object->UpdateVisibility(0);
      for (CGeneric* object : ticked)
        if (auto* owned = dynamic_cast<COwnedObject*>(object)) owned->UpdateSight();
    }
    return Milliseconds(start);
  }
  double WeaponsMs() {
    const Clock::time_point start = Clock::now();
    for (i32 round = 0; round < kPartTicks; ++round)
      for (CWeapon* gun : guns) gun->Tick(0);
    return Milliseconds(start);
  }
  double MovementMs() {
    const Clock::time_point start = Clock::now();
    for (i32 round = 0; round < kPartTicks; ++round) {
      movementBudgets->AdvanceMovementBudgets();
      for (CUnit* unit : units)
        if (unit->IsInitialized()) unit->Behave();
    }
    return Milliseconds(start);
  }
  double FlatLoopMs() {
    const Clock::time_point start = Clock::now();
    for (i32 round = 0; round < kPartTicks; ++round)
      for (CGeneric* object : ticked) benchmark::DoNotOptimize(object->IsInitialized());
    return Milliseconds(start);
  }

  i32 Moved() const {
    i32 moved = 0;
    for (size_t n = 0; n < units.size(); ++n)
      moved += units[n]->position.x != startX[n] || units[n]->position.y != startY[n];
    return moved;
  }
  i32 Fired() const {
    i32 fired = 0;
    for (CWeapon* gun : guns) fired += gun->ammo < kFullAmmo;
    return fired;
  }
  i32 Dead() const {
    i32 dead = 0;
    for (CGeneric* object : ticked) dead += !IsAlive(object);
    return dead;
  }
  i32 Count() const { return i32(ticked.size()); }

 private:
  static constexpr i32 kFullAmmo = 1000;

  // Player n % 2: vehicles with a gun, every fifth a squad, every fiftieth a depot, in columns
  // two cells apart on their half, each ordered 48 cells across towards the other side.
  void AddUnit(i32 n) {
    TSide& side = n % 2 ? east : west;
    const i32 k = n / 2;
    const i32 perColumn = kMapCells - 16;
    const i32 column = k / perColumn;
    const i32 x = n % 2 ? kMapCells / 2 + 8 + column * 2 : kMapCells / 2 - 8 - column * 2;
    const i32 y = 8 + k % perColumn;
    if (n % 50 == 49) {
      auto* depot = new TDepot;
      depot->InitFromRecord(GetRecordIdByName("Depot"));
      depot->SetPlayer(&side);
      depot->PlaceAtCell(x, y, 0, 0, 1);
      ticked.push_back(depot);
      return;
    }
    const bool squad = n % 5 == 4;
    CUnit* unit = squad ? new TSquad : new CUnit;
    unit->InitFromRecord(GetRecordIdByName(squad ? "Squad" : "Tank"));
    unit->SetPlayer(&side);
    unit->PlaceAtCellEx(x, y, 0, n % 2 ? 192 : 64, 1, 1, 0, 0);
    unit->crewFlags |= kCrewCanDrive;
    if (!squad) Arm(*unit);
    const i32 goalX = n % 2 ? x - 48 : x + 48;
    unit->SetGoal(goalX, y, 0, 0xFF, 0xFF, -1);
    unit->SetState(kUnitStateMoving);
    units.push_back(unit);
    startX.push_back(unit->position.x);
    startY.push_back(unit->position.y);
    ticked.push_back(unit);
  }
  void Arm(CUnit& unit) {
    auto* gun = new CWeapon;
    gun->InitFromRecord(GetRecordIdByName("Gun"));
    gun->ownerObject = &unit;
    gun->container = &unit;
    gun->projectileRecord = GetRecordIdByName("Shell");
    gun->ammo = kFullAmmo;
    gun->fullCircle = 1;
    gun->turnRate = 8;
    gun->elevationRate = 4;
    gun->upperElevation = 40;
    unit.weapons[0].Reset(gun);
    gun->Release();
    unit.crewFlags |= kCrewFirstWeaponManned;
    guns.push_back(gun);
  }
  // Each gun is ordered onto the unit facing it on the other side, which it reaches as the
  // bands close in.
  void EngageAcross() {
    for (size_t n = 0; n + 1 < ticked.size(); n += 2)
      for (const auto& [from, to] : {std::pair{n, n + 1}, std::pair{n + 1, n}}) {
        auto* shooter = dynamic_cast<COwnedObject*>(ticked[from]);
        auto* gun = shooter ? dynamic_cast<CWeapon*>(shooter->weapons[0].Get()) : nullptr;
        if (gun) gun->SetTarget(ticked[to], -1, 0);
      }
  }
  void AddScenery(i32 n) {
    auto* rock = new CPassive;
    rock->InitFromRecord(GetRecordIdByName("Rock"));
    rock->PlaceAtCell(4 + (n * 37) % (kMapCells - 8), 4 + (n * 91) % (kMapCells - 8), 0, 0, 1);
    scenery.push_back(rock);
  }

  COneFileSource source;
  CBlankMeshes meshes;
  CClassRecord unitClass;
  CClassRecord squadClass;
  CLevel level;
  TSide west{0};
  TSide east{1};
  u32 tick = 0;
  std::vector<CGeneric*> ticked;
  std::vector<CUnit*> units;
  std::vector<CWeapon*> guns;
  std::vector<CPassive*> scenery;
  std::vector<u16> startX, startY;
};

struct TickFigures {
  double msPerTick = 0;
  double usPerUnitTick = 0;
};

TickFigures RunWorld(benchmark::State& state, i32 unitCount) {
  World world(unitCount);
  for (i32 n = 0; n < kWarmUpTicks; ++n) world.Tick();
  double ms = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (i32 n = 0; n < kTicks; ++n) world.Tick();
    ms += Milliseconds(start);
  }
  TickFigures figures;
  figures.msPerTick = ms / double(state.iterations() * kTicks);
  figures.usPerUnitTick = figures.msPerTick * 1000.0 / unitCount;
  const double partTick = 1.0 / kPartTicks;
  const double sight = world.SightMs() * partTick, weapons = world.WeaponsMs() * partTick;
  const double movement = world.MovementMs() * partTick, flat = world.FlatLoopMs() * partTick;
  state.counters["units"] = unitCount;
  state.counters["ms_per_tick"] = figures.msPerTick;
  state.counters["us_per_unit_tick"] = figures.usPerUnitTick;
  state.counters["ratio_to_flat_loop"] = figures.msPerTick / flat;
  state.counters["share_movement"] = movement / figures.msPerTick;
  state.counters["share_sight"] = sight / figures.msPerTick;
  state.counters["share_weapons"] = weapons / figures.msPerTick;
  state.counters["share_players_rest"] = 1.0 - (movement + sight + weapons) / figures.msPerTick;
  state.counters["moved"] = world.Moved();
  state.counters["fired"] = world.Fired();
  state.counters["dead"] = world.Dead();
  state.counters["objects"] = world.Count();
  return figures;
}

TickFigures smallWorld;

void BM_WorldTick(benchmark::State& state) {
  const i32 unitCount = i32(state.range(0));
  const TickFigures figures = RunWorld(state, unitCount);
  if (unitCount == 1000) smallWorld = figures;
  state.counters["budget_ms"] = unitCount <= 1000 ? 2 : 25;
  if (unitCount > 1000 && smallWorld.usPerUnitTick > 0)
    state.counters["per_unit_growth"] = figures.usPerUnitTick / smallWorld.usPerUnitTick;
}
BENCHMARK(BM_WorldTick)->ArgName("units")->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
