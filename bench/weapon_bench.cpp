// The weapons' hot paths, each against a reference timed in the same run: 2,000 weapons on
// 300 targets for one tick against the base tick of the same parts, idle weapons per weapon,
// the path test at 20 cells cold against the bare probes of its walk and cached against cold,
// and a building's search over 64 candidates against collecting and sorting them alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_records.h"
#include "gamedata/parameter_database.h"
#include "objects/owned_object.h"
#include "objects/owned_object_target_search.h"
#include "subobjects/weapon.h"
#include "subobjects/weapon_shots.h"
#include "support/crew_records.h"
#include "support/par_records.h"

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

class TOwner : public CObjectOwner {
 public:
  // Each owner's mask holds only its own bit: red gets 1 and blue gets 2, so neither counts the
  // other as a friend. The number must stay below 16, or the cast to u16 drops the bit.
  explicit TOwner(u32 number) {
    iffNumber = number;
    friendMask = u16(1u << number);
  }
};

class TTarget : public COwnedObject {
 public:
  TTarget() { flags |= 6; }
};

// A building that lists the candidates it was given.
class TBuilding : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassBuilding; }
  // Ignores the area asked for and refills the list from candidates, clearing it first so that
  // repeated calls do not pile up entries.
  void CollectTargetsAround(u32, u32, u8, u32, i32) override {
    targetList.Clear();
    for (size_t n = 0; n < candidates.size(); ++n) {
      CTargetEntry entry;
      entry.object.Reset(candidates[n]);
      // Scatters the scores so that sorting has work to do: n = 0, 1, 2, 3 give 0, 940, 883, 826.
      // As 997 is prime and does not divide 7919, no two of the first 997 candidates share a
      // score.
      entry.score = i32((n * 7919) % 997);
      targetList.Add(std::move(entry));
    }
  }
  // Plain pointers, so the objects must stay in place while the building can still be searched.
  std::vector<CGeneric*> candidates;
};

// Loads the weapon records for its lifetime and holds the two opposing owners. Each benchmark
// declares it first, so it is destroyed last, after the objects and weapons that refer to its
// owners and records.
class Setup {
 public:
  Setup() {
    ParRecord gun = WeaponRecord("Gun", 2, 100, "Shell", 0);
    gun.fields[30] = Num(1);
    gun.fields[32] = Num(10);
    ParRecord line = WeaponRecord("Line", 1, 100, "Shell", 0);
    line.fields[30] = Num(1);
    line.fields[32] = Num(30);
    ParFile file;
    // Shell sits in the same group as the guns because Mount looks it up by name.
    file.groups.push_back(ParGroup{0, kClassOwnedObject, {gun, line, ProjectileRecord("Shell", 30, 10)}});
    LoadBenchRecords(source, file);
  }
  ~Setup() {
    ClearTargetList();
    UnloadBenchRecords();
  }
  // The weapon is given the carrier's address, so the carrier must neither move nor die before it.
  // The benchmarks therefore size their carrier vectors fully before mounting anything.
  CRefPtr<CWeapon> Mount(const char* record, COwnedObject& carrier) {
    CRefPtr<CWeapon> weapon;
    weapon.Attach(new CWeapon);
    weapon->InitFromRecord(GetRecordIdByName(record));
    weapon->ownerObject = &carrier;
    weapon->container = &carrier;
    // These values are set after InitFromRecord so that they stand over whatever it took from the
    // record.
    weapon->projectileRecord = GetRecordIdByName("Shell");
    weapon->ammo = 100;
    weapon->fullCircle = 1;
    weapon->turnRate = 8;
    weapon->elevationRate = 4;
    weapon->upperElevation = 40;
    return weapon;
  }
  COneFileSource source;
  TOwner red{0};
  TOwner blue{1};
};

// One tick of the sub-object root alone over the same weapons: the reference.
double BaseTickSeconds(std::vector<CRefPtr<CWeapon>>& weapons) {
  constexpr int kPasses = 100;
  const auto begin = Clock::now();
  // The qualified call bypasses CWeapon's own Tick and runs only the base class's, so the quotient
  // against it shows what the weapon logic adds.
  for (int i = 0; i < kPasses; ++i)
    for (CRefPtr<CWeapon>& weapon : weapons) benchmark::DoNotOptimize(weapon->CSubObjectOf<CObjectWeapon>::Tick(0));
  // The mean time of one pass over all the weapons, comparable with one timed tick.
  return Seconds(begin) / kPasses;
}

// A cell is 256 units wide and 128 puts the point in its middle, so cell 50 becomes 12,928. Cells
// 0 to 255 fit the u16; 256 would wrap round to cell 0.
CMapPos Cell(i32 x, i32 y) { return CMapPos{u16(x * 256 + 128), u16(y * 256 + 128), 0}; }

void BM_Tick2000WeaponsOn300Targets(benchmark::State& state) {
  Setup setup;
  std::vector<TTarget> targets(300);
  for (size_t n = 0; n < targets.size(); ++n) {
    targets[n].player = &setup.blue;
    // Twenty columns by fifteen rows: cells 100 to 119 across and 100 to 114 down.
    targets[n].position = Cell(100 + i32(n % 20), 100 + i32(n / 20));
  }
  std::vector<COwnedObject> carriers(2000);
  std::vector<CRefPtr<CWeapon>> weapons;
  for (size_t n = 0; n < carriers.size(); ++n) {
    carriers[n].player = &setup.red;
    // The carriers fill a block of 30 x 30 cells around the targets, then start over: number 900
    // shares cell 95, 95 with number 0.
    carriers[n].position = Cell(95 + i32(n % 30), 95 + i32(n / 30 % 30));
    weapons.push_back(setup.Mount("Gun", carriers[n]));
    // Every fourth weapon stays without a target, which leaves 1,500 engaged and 500 idle. Because
    // 300 is divisible by 4, targets whose index is a multiple of 4 are not assigned to a weapon
    // here.
    if (n % 4 != 0) weapons.back()->SetTarget(&targets[n % targets.size()], -1, 0);
  }
  double tickSeconds = 0;
  for (auto _ : state) {
    // Odd targets move 3 units one way and even ones 3 the other before each tick, outside the
    // clock, so the weapons do not aim at the same positions again. It takes about 85 iterations
    // to cross a cell.
    for (size_t n = 0; n < targets.size(); ++n) targets[n].position.x = u16(targets[n].position.x + (n & 1 ? 3 : -3));
    const auto begin = Clock::now();
    for (CRefPtr<CWeapon>& weapon : weapons) weapon->Tick(0);
    tickSeconds += Seconds(begin);
  }
  const double perTick = tickSeconds / double(state.iterations());
  state.counters["ms_per_tick"] = perTick * 1e3;
  // The reference is measured after the loop on the same weapons, in the state the ticks left
  // them.
  state.counters["times_the_base_tick"] = perTick / BaseTickSeconds(weapons);
  // The links are let go while the targets and carriers still exist.
  for (CRefPtr<CWeapon>& weapon : weapons) weapon->ReleaseLinks(0);
}
BENCHMARK(BM_Tick2000WeaponsOn300Targets)->Unit(benchmark::kMillisecond);

// No weapon is given a target, and the tick time is divided by the 2,000 weapons: 20 us a tick
// would be 10 ns a weapon.
void BM_IdleWeaponTick(benchmark::State& state) {
  Setup setup;
  std::vector<COwnedObject> carriers(2000);
  std::vector<CRefPtr<CWeapon>> weapons;
  for (COwnedObject& carrier : carriers) {
    carrier.player = &setup.red;
    weapons.push_back(setup.Mount("Gun", carrier));
  }
  double tickSeconds = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    for (CRefPtr<CWeapon>& weapon : weapons) weapon->Tick(0);
    tickSeconds += Seconds(begin);
  }
  const double perTick = tickSeconds / double(state.iterations());
  state.counters["ns_per_weapon"] = perTick / double(weapons.size()) * 1e9;
  state.counters["times_the_base_tick"] = perTick / BaseTickSeconds(weapons);
}
BENCHMARK(BM_IdleWeaponTick)->Unit(benchmark::kMicrosecond);

void BM_TestFireAt20Cells(benchmark::State& state) {
  Setup setup;
  COwnedObject carrier;
  carrier.player = &setup.red;
  carrier.position = Cell(50, 50);
  TTarget target;
  target.player = &setup.blue;
  target.position = Cell(70, 50);
  CRefPtr<CWeapon> weapon = setup.Mount("Line", carrier);
  const bool cold = state.range(0) == 0;
  i32 result = 0;
  double testSeconds = 0;
  for (auto _ : state) {
    // Forgetting the cached target makes the next CanFireAt walk the path again. It happens before
    // the clock starts, so only the test itself is timed.
    if (cold) weapon->pathCacheTarget.Reset(nullptr);
    const auto begin = Clock::now();
    result = weapon->CanFireAt(&target);
    testSeconds += Seconds(begin);
  }
  // A blocked path could end the walk early and make the time meaningless, so the run is reported
  // as an error unless the last result was clear.
  if (result != kPathClear) state.SkipWithError("the line should be clear");
  // The reference: the probes a 20-cell walk makes, without the walk around them.
  constexpr int kPasses = 2000;
  // One probe per 64 units over 20 cells and one cell more: 5,376 / 64 = 84. With four probes to a
  // cell, p / 4 runs from 0 to 20 and the probes go from cell 50 to cell 70.
  const i32 probes = (20 * 256 + 256) / 64;
  CRefPtr<CGeneric> hit;
  const auto begin = Clock::now();
  for (int i = 0; i < kPasses; ++i)
    for (i32 p = 0; p < probes; ++p)
      benchmark::DoNotOptimize(weaponShots->TraceShotPath(Cell(50 + p / 4, 50), hit, &carrier));
  state.counters["ns_per_test"] = testSeconds / double(state.iterations()) * 1e9;
  // The reference clock is read within this expression, so slow work must not be put between the
  // probe loop and here.
  state.counters["times_the_bare_probes"] = testSeconds / double(state.iterations()) / (Seconds(begin) / kPasses);
  weapon->ReleaseLinks(0);
}
// Argument 0 is the cold case and 1 the cached one, as the name cached says in the output.
BENCHMARK(BM_TestFireAt20Cells)->Arg(0)->Arg(1)->ArgNames({"cached"})->Unit(benchmark::kNanosecond);

void BM_BuildingSearchOver64(benchmark::State& state) {
  Setup setup;
  TBuilding building;
  building.player = &setup.red;
  building.position = Cell(50, 50);
  std::vector<TTarget> targets(64);
  // Candidates 0 to 62 stand at least 20 cells away, number 0 in cell 70, 50 and number 62 in cell
  // 76, 57. Number 63 is 5 cells away.
  for (size_t n = 0; n < targets.size(); ++n) {
    targets[n].player = &setup.blue;
    // Only the last lies within range, so every candidate is tested.
    targets[n].position = n + 1 == targets.size() ? Cell(55, 50) : Cell(50 + 20 + i32(n % 8), 50 + i32(n / 8));
    building.candidates.push_back(&targets[n]);
  }
  CRefPtr<CWeapon> weapon = setup.Mount("Gun", building);
  weapon->weaponFlags |= kWeaponOnBuilding;
  double searchSeconds = 0;
  for (auto _ : state) {
    // Undoes what the previous search left behind, outside the clock: the engagement, the timer
    // and the cached path. Otherwise later iterations would not start from the same state as the
    // first.
    weapon->Disengage();
    weapon->stateTimer = 0;
    weapon->pathCacheTarget.Reset(nullptr);
    const auto begin = Clock::now();
    weapon->SearchTarget();
    searchSeconds += Seconds(begin);
  }
  // Guards the measurement: a search that ended on another candidate, or on none, would not have
  // done the work being timed.
  if (weapon->target.Get() != &targets.back()) state.SkipWithError("the search missed the one in range");
  constexpr int kPasses = 500;
  const auto begin = Clock::now();
  for (int i = 0; i < kPasses; ++i) {
    // The zeros do not matter, since TBuilding ignores its arguments and lists the same 64
    // candidates.
    building.CollectTargetsAround(0, 0, 0, 0, 0);
    building.SortTargets();
    building.ClearTargets();
  }
  state.counters["us_per_search"] = searchSeconds / double(state.iterations()) * 1e6;
  state.counters["times_collect_and_sort"] = searchSeconds / double(state.iterations()) / (Seconds(begin) / kPasses);
  weapon->ReleaseLinks(0);
}
BENCHMARK(BM_BuildingSearchOver64)->Unit(benchmark::kMicrosecond);

}  // namespace
