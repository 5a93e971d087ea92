// A whole world ticking with 1,000 and 10,000 owned units of two players facing each other:
// vehicles with guns driving towards the enemy, squads, depots and scenery, the tick flags of
// the game (sight scans every 19th tick), 400 ticks after a warm-up. Both sizes are the same
// battle, the larger with a front ten times as long, so the per-unit cost compares like with
// like. Each sight period the idle guns are ordered onto the nearest living enemy across, as
// a player would; the units hold fire, and a second run of the same battle lets every gun
// search targets of its own as well. It prints the time per tick and per unit per tick, the growth of the
// per-unit cost from 1,000 to 10,000, the share of movement, sight and weapons (with their
// target search) measured alone over the same world, the rest being the players' walk over
// their units, and how many units moved, fired and died. The reference is a flat loop over
// the same objects asking each whether it lives.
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
#include "objects/free_objects.h"
#include "objects/owned_object.h"
#include "projectiles/weapon_shot_service.h"
#include "subobjects/weapon_shots.h"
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
constexpr i32 kColumnsPerSide = 21;
constexpr i32 kFrontGap = 4;  // cells between the two front columns, within a gun's range
constexpr i32 kGunRangeValue = 17;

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
  World(i32 unitCount, bool firingAtWill) : atWill(firingAtWill) {
    BuildMathTables();
    BuildCircleSpanTable();
    ParRecord gun = WeaponRecord("Gun", 2, 1000, "Shell", 0);
    gun.fields[30] = Num(1);
    gun.fields[32] = Num(6);
    gun.fields[37] = Num(20);  // reload ticks
    // Four blocks, 16 cells: across the front and a few columns deep. The stand-in record's
    // reach, clamped to 31 blocks, would have every search walk most of the map.
    gun.fields[kGunRangeValue] = Num(4);
    // A shell that strikes where it is aimed (flight type 1), without impact effect.
    ParRecord shell = ProjectileRecord("Shell", 3, 1);
    for (const auto& [field, value] : {std::pair{39, 1u}, {47, 60u}, {54, 0xFFFFFFFFu}})
      shell.fields[size_t(field)] = Num(value);
    ParRecord depot = VehicleRecord("Depot", kClassOwnedObject);
    depot.fields[kValueSightRange] = Num(5);
    ParRecord rock = ObjectRecord("Rock", kClassPassive, 45);
    for (u32 value : {10u, 12u, 14u, 16u, u32(kValuePassiveAttachedEffect)}) rock.fields[value] = Num(0xFFFFFFFF);
    ParFile file;
    file.groups.push_back(ParGroup{0, kClassOwnedObject,
                                   {Mover("Tank", kClassUnit), Mover("Squad", kClassHumanSquad), depot, gun,
                                    shell}});
    file.groups.push_back(ParGroup{0, 1, {rock}});
    LoadBenchRecords(source, file);
    meshSource.Install(&meshes);
    RegisterWeaponShotService();
    RegisterClassOf<CUnit>(unitClass, kClassUnit);
    RegisterClassOf<TSquad>(squadClass, kClassHumanSquad);
    OpenBenchWorld(level);
    worlds[0] = &level;
    rowsPerColumn = (unitCount / 2 + kColumnsPerSide - 1) / kColumnsPerSide;
    for (i32 n = 0; n < unitCount; ++n) AddUnit(n);
    for (i32 n = 0; n < unitCount / 20; ++n) AddScenery(n);
    OrderIdleGuns();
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
    weaponShots.Install(nullptr);
    meshSource.Install(nullptr);
    UnloadBenchRecords();
  }

  // One tick of the game: the budgets, the start of a sight period, each player's walk, then
  // the world's own objects (shells, scenery).
  void Tick() {
    ++tick;
    const u32 flags = ComputeTickFlags(tick, false, 0);
    movementBudgets->AdvanceMovementBudgets();
    if (flags & kTickFlagSightScan) {
      for (CGeneric* object : ticked) object->UpdateVisibility(0);
      OrderIdleGuns();
    }
    for (CGeneric* object : ticked)
      if (object->IsInitialized()) object->Tick(flags);
    NoteShooters();
    ForEachFreeObject(level, [&](CGeneric& object) {
      if (!IsOfClass(object.GetClassId(), kClassOwnedObject)) object.Tick(flags);
    });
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
    for (bool shot : hasFired) fired += shot;
    return fired;
  }
  i32 Dead() const {
    i32 dead = 0;
    for (CGeneric* object : ticked) dead += !IsAlive(object);
    return dead;
  }
  i32 Count() const { return i32(ticked.size()); }
  // A gun that fired this tick is reloading.
  void NoteShooters() {
    for (size_t n = 0; n < guns.size(); ++n) hasFired[n] = hasFired[n] || guns[n]->reloadTimer > 0;
  }

 private:
  static constexpr i32 kFullAmmo = 1000;

  // Player n % 2: vehicles with a gun, every fifth a squad, every fiftieth a depot, in columns
  // two cells apart on their half, each ordered 48 cells across towards the other side. Unit
  // n and n ^ 1 face each other on one row.
  void AddUnit(i32 n) {
    TSide& side = n % 2 ? east : west;
    const i32 k = n / 2;
    const i32 column = k / rowsPerColumn;
    const i32 x = n % 2 ? kMapCells / 2 + kFrontGap / 2 + column * 2 : kMapCells / 2 - kFrontGap / 2 - column * 2;
    const i32 y = 8 + k % rowsPerColumn;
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
    // Held fire: the guns shoot what they are ordered onto and search nothing on their own.
    unit->SetHoldFire(atWill ? 0 : 1);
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
    hasFired.push_back(false);
  }
  // An idle gun is ordered onto the first living enemy of its row, counted from the enemy's
  // front column. Orders rather than fire at will, so who fires at whom is the set-up's and
  // not the target search's.
  void OrderIdleGuns() {
    const i32 count = i32(ticked.size());
    for (i32 n = 0; n < count; ++n) {
      auto* shooter = dynamic_cast<COwnedObject*>(ticked[size_t(n)]);
      auto* gun = shooter && IsAlive(shooter) ? dynamic_cast<CWeapon*>(shooter->weapons[0].Get()) : nullptr;
      if (!gun || gun->GetFireState() != 0) continue;
      const i32 row = (n / 2) % rowsPerColumn;
      for (i32 enemy = 2 * row + (n % 2 ^ 1); enemy < count; enemy += 2 * rowsPerColumn) {
        if (!IsAlive(ticked[size_t(enemy)])) continue;
        gun->SetTarget(ticked[size_t(enemy)], -1, 0);
        break;
      }
    }
  }
  // Rocks across the rows the armies hold, so both sizes meet them equally often.
  void AddScenery(i32 n) {
    auto* rock = new CPassive;
    rock->InitFromRecord(GetRecordIdByName("Rock"));
    rock->PlaceAtCell(4 + (n * 37) % (kMapCells - 8), 8 + (n * 91) % rowsPerColumn, 0, 0, 1);
    scenery.push_back(rock);
  }

  COneFileSource source;
  CBlankMeshes meshes;
  CClassRecord unitClass;
  CClassRecord squadClass;
  CLevel level;
  TSide west{0};
  TSide east{1};
  bool atWill = false;
  u32 tick = 0;
  i32 rowsPerColumn = 1;
  std::vector<CGeneric*> ticked;
  std::vector<CUnit*> units;
  std::vector<CWeapon*> guns;
  std::vector<bool> hasFired;
  std::vector<CPassive*> scenery;
  std::vector<u16> startX, startY;
};

struct TickFigures {
  double msPerTick = 0;
  double usPerUnitTick = 0;
};

TickFigures RunWorld(benchmark::State& state, i32 unitCount, bool atWill) {
  World world(unitCount, atWill);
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

// The 1,000-unit figures of each battle, the base of its growth.
TickFigures smallWorld[2];

void RunBattle(benchmark::State& state, bool atWill) {
  const i32 unitCount = i32(state.range(0));
  const TickFigures figures = RunWorld(state, unitCount, atWill);
  TickFigures& small = smallWorld[atWill];
  if (unitCount == 1000) small = figures;
  state.counters["budget_ms"] = unitCount <= 1000 ? 2 : 25;
  if (unitCount > 1000 && small.usPerUnitTick > 0)
    state.counters["per_unit_growth"] = figures.usPerUnitTick / small.usPerUnitTick;
}

// The guns fire on their orders only.
void BM_WorldTick(benchmark::State& state) { RunBattle(state, false); }
// The same battle with every gun also searching targets on its own, as units do unless told
// to hold fire: what the target search adds.
void BM_WorldTickFiringAtWill(benchmark::State& state) { RunBattle(state, true); }

BENCHMARK(BM_WorldTick)->ArgName("units")->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldTickFiringAtWill)
    ->ArgName("units")
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
