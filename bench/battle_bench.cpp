// The whole game tick in a real battle: a game started from a setup on a 256 x 256 level, two
// computer players at war, each with N / 2 armed units of the computer players' fixture world
// (its four armed records in turn, made by the creation service with their unit scripts) and a
// tower for every fiftieth, in bands facing each other across the middle; each unit ordered to
// attack the enemy across its row, and ordered again each sight period once its order is done.
// 2,000 ticks run through GameTick after a warm-up, as the logic thread runs them: the players
// with their computer players, the world's objects (units, shells, effects, sight), its weather
// and lists.
//
// Printed per tick: mean and p99 of the tick's thread time (its own cost on a shared machine;
// the wall time beside), and the shares of the tick's wall time by part, clocked inside the same
// run: the players' own tick, the computer players' think, the visibility pass, the units (with
// their sight scans, also given apart as the excess of the sight-scan ticks), the buildings,
// the projectiles, the effects, the other objects, and what the clocks leave unattributed (the
// campaign, the movement budgets, the weather, the level's lists); beside them what the clocks'
// own reads add inside those parts. Units moved, shots fired, objects destroyed and units died
// during the timed ticks.
//
// References in the same run: the same battle at N = 100, whose per-unit cost gives the growth
// to 1,000 and 10,000; and the floor, after each tick one pass over the same objects that reads
// and writes back each one's position and state words.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <vector>

#include "bench_game.h"
#include "gamedata/class_ids.h"
#include "gamedata/level_services.h"
#include "gamedata/tick_flags.h"
#include "objects/free_objects.h"
#include "support/battle_bands.h"

namespace {

using bench_game::CBenchGame;
using bench_game::Clock;
using bench_game::SecondsSince;

constexpr i32 kLevelSize = 256;
constexpr i32 kWarmUpTicks = 60;
constexpr i32 kTimedTicks = 2000;
// 24 columns a side: deep enough that 5,000 a side stand inside the level's 16-cell border. The
// fronts 20 cells apart: the cannons reach 12, so the armies close in before they fire.
constexpr battle_bands::CBattleShape kShape{kLevelSize, 24, 20, 20, 50};
// Behind each army: the start points the computer players keep as home.
constexpr i32 kStarts[2][2] = {{40, kLevelSize / 2}, {kLevelSize - 40, kLevelSize / 2}};
static_assert(kShape.firstRow + (10000 / 2 + kShape.columnsPerSide - 1) / kShape.columnsPerSide <= kLevelSize - 16);

enum Part : i32 {
  kPartPlayers,
  kPartThink,
  kPartVisibility,
  kPartUnits,
  kPartBuildings,
  kPartProjectiles,
  kPartEffects,
  kPartOtherObjects,
  kPartCount
};
constexpr const char* kPartNames[kPartCount] = {"players",  "ai_think",    "visibility",
                                                "units",    "buildings",   "projectiles",
                                                "effects",  "other_objects"};

// The seconds charged to each part while clocking is on, and the clock reads made.
struct CPartClock {
  bool clocking = false;
  std::array<double, kPartCount> seconds{};
  double unitsOnSightTicks = 0;
  double unitsOnOtherTicks = 0;
  i64 reads = 0;
};
CPartClock partClock;

Part PartOfClass(u32 classId) {
  if (IsOfClass(classId, kClassUnit)) return kPartUnits;
  if (IsOfClass(classId, kClassBuilding)) return kPartBuildings;
  if (IsOfClass(classId, kClassProjectile)) return kPartProjectiles;
  if (IsOfClass(classId, kClassEffectObject)) return kPartEffects;
  return kPartOtherObjects;
}

// The players' tick clocked whole; the computer players' think inside it is clocked by their
// own slot and taken out of it afterwards.
class CClockedPlayerTicks final : public IGlobalPlayerTicks {
 public:
  explicit CClockedPlayerTicks(IGlobalPlayerTicks* served) : inner(served) {}
  void Tick(CGlobalPlayer& player, u32 tickFlags) override {
    const Clock::time_point start = Clock::now();
    if (inner)
      inner->Tick(player, tickFlags);
    else
      IGlobalPlayerTicks::Tick(player, tickFlags);
    if (partClock.clocking) partClock.seconds[kPartPlayers] += SecondsSince(start);
  }
  IGlobalPlayerTicks* inner;
};

// The world's objects: the object model's own walk, as it ticks them, with the clock read
// wherever the walk passes from objects of one kind to another's, so each run of objects of a
// kind is charged to it and the clock is read far fewer times than once an object. The walk is
// written here because the engine's has no seam between its objects; everything else goes to
// the object model unchanged.
class CClockedLevelObjects final : public ILevelObjects {
 public:
  explicit CClockedLevelObjects(ILevelObjects* served) : inner(served) {}
  void TickObjects(CLevel& level, u32 tickFlags) override {
    Clock::time_point last = Clock::now();
    Part current = kPartVisibility;
    auto switchTo = [&](Part part) {
      const Clock::time_point now = Clock::now();
      if (partClock.clocking) {
        const double seconds = std::chrono::duration<double>(now - last).count();
        partClock.seconds[current] += seconds;
        if (current == kPartUnits)
          (tickFlags & kTickFlagSightScan ? partClock.unitsOnSightTicks : partClock.unitsOnOtherTicks) +=
              seconds;
        ++partClock.reads;
      }
      last = now;
      current = part;
    };
    if (tickFlags & kTickFlagSlowUpdate) {
      const i32 fullRefresh = (tickFlags & kTickFlagFullRefresh) != 0;
      ForEachFreeObject(level, [&](CGeneric& object) { object.UpdateVisibility(fullRefresh); });
    }
    ForEachFreeObject(level, [&](CGeneric& object) {
      const Part part = PartOfClass(object.GetClassId());
      if (part != current) switchTo(part);
      object.Tick(tickFlags & ~kTickFlagFullRefresh);
    });
    switchTo(current);
  }
  void MarkFootprints(CLevel& level) override { inner->MarkFootprints(level); }
  void ReleaseLinksToWorld(CLevel& level, CLevel* world) override {
    inner->ReleaseLinksToWorld(level, world);
  }
  void NotifyObjectsLoaded(CLevel& level) override { inner->NotifyObjectsLoaded(level); }
  u16 PlayersOwningObjects(CLevel& level) override { return inner->PlayersOwningObjects(level); }
  bool ObjectBlock(CObjectBase* entry, i32& bx, i32& by) override {
    return inner->ObjectBlock(entry, bx, by);
  }
  void CreateDeferredObject(i32 recordId, i32 x, i32 y, i32 layer, u32 owner, i32 player) override {
    inner->CreateDeferredObject(recordId, x, y, layer, owner, player);
  }
  void PlaceProductionPointObjects(CLevelMaps& level) override {
    inner->PlaceProductionPointObjects(level);
  }
  void RemoveProductionPointObjects(CLevelMaps& level) override {
    inner->RemoveProductionPointObjects(level);
  }
  void RegisterObjectsAgain(CLevel& level, bool units) override {
    inner->RegisterObjectsAgain(level, units);
  }
  ILevelObjects* inner;
};

// Puts the clocked services in for the timed ticks and the served ones back afterwards.
class CClockedServices {
 public:
  CClockedServices()
      : players(globalPlayerTicks.Install(nullptr)), objects(levelObjects.Install(nullptr)) {
    globalPlayerTicks.Install(&players);
    levelObjects.Install(&objects);
  }
  ~CClockedServices() {
    globalPlayerTicks.Install(players.inner);
    levelObjects.Install(objects.inner);
  }
  bool ok() const { return objects.inner != nullptr; }

 private:
  CClockedPlayerTicks players;
  CClockedLevelObjects objects;
};

// The units' cells at the start of the timed ticks, to count those that moved.
class CMoveCount {
 public:
  explicit CMoveCount(const battle_bands::CBattle& battle) : battle(battle) {}
  void NotePositions() {
    start.clear();
    for (i32 side = 0; side < 2; ++side)
      for (const CRefPtr<CGeneric>& unit : battle.SideUnits(side)) start.push_back(unit->position);
  }
  i32 Moved() const {
    i32 moved = 0;
    size_t n = 0;
    for (i32 side = 0; side < 2; ++side)
      for (const CRefPtr<CGeneric>& unit : battle.SideUnits(side)) {
        const CMapPos& was = start[n++];
        moved += unit->position.x != was.x || unit->position.y != was.y;
      }
    return moved;
  }

 private:
  const battle_bands::CBattle& battle;
  std::vector<CMapPos> start;
};

// This thread's processor time in seconds: on a shared machine the tick's own cost, without the
// time other processes take the processor away.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One pass over the world's objects reading and writing back each one's position and state
// words: the least a tick that touches every object can cost. Its thread seconds.
double FloorPassSeconds() {
  const double start = ThreadSeconds();
  ForEachFreeObject(*worlds[0], [](CGeneric& object) {
    CMapPos position = object.position;
    u32 flags = object.flags;
    benchmark::DoNotOptimize(position);
    benchmark::DoNotOptimize(flags);
    object.position = position;
    object.flags = flags;
  });
  return ThreadSeconds() - start;
}

// Seconds one clock read costs here, the least of a few rounds.
double ClockReadSeconds() {
  constexpr i32 kReads = 200000;
  double best = 1;
  for (i32 round = 0; round < 5; ++round) {
    const Clock::time_point start = Clock::now();
    for (i32 n = 0; n < kReads; ++n) benchmark::DoNotOptimize(Clock::now());
    best = std::min(best, SecondsSince(start) / kReads);
  }
  return best;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// The per-unit cost of each size run so far, for the growth.
double usPerUnitTickAt100 = 0;
double usPerUnitTickAt1000 = 0;

void BM_BattleTick(benchmark::State& state) {
  const i32 unitCount = i32(state.range(0));
  CBenchGame game;
  if (!game.UseOpenLevel(kLevelSize, kStarts) || !game.Start()) return state.SkipWithError(game.error.c_str());
  battle_bands::CBattle battle(kShape, unitCount);
  CMoveCount moves(battle);
  for (i32 n = 0; n < kWarmUpTicks; ++n) {
    GameTick(0);
    if (CBenchGame::Now() % kSightScanPeriod == 0) battle.OrderIdleUnits();
  }
  // Each tick's wall time, which the part clocks share out, and its thread time, the tick's own
  // cost that the figures and the floor compare.
  std::vector<double> ticks, threadTicks, floors;
  ticks.reserve(kTimedTicks);
  threadTicks.reserve(kTimedTicks);
  floors.reserve(kTimedTicks);
  const CBattleStatistics before = battleStatistics;
  const i32 livingBefore = battle.Living();
  i32 sightTicks = 0;
  {
    CClockedServices clocked;
    if (!clocked.ok()) return state.SkipWithError("the world's objects have no service");
    moves.NotePositions();
    partClock = CPartClock{};
    bench_game::thinkClock.Clear();
    for (auto _ : state) {
      for (i32 n = 0; n < kTimedTicks; ++n) {
        partClock.clocking = true;
        const double startThread = ThreadSeconds();
        const Clock::time_point start = Clock::now();
        GameTick(0);
        ticks.push_back(SecondsSince(start));
        threadTicks.push_back(ThreadSeconds() - startThread);
        partClock.clocking = false;
        floors.push_back(FloorPassSeconds());
        sightTicks += CBenchGame::Now() % kSightScanPeriod == 0;
        // A player's orders, given between ticks as the interface queues them.
        if (CBenchGame::Now() % kSightScanPeriod == 0) battle.OrderIdleUnits();
      }
    }
  }
  double total = 0, threadTotal = 0, floorTotal = 0;
  for (double t : ticks) total += t;
  for (double t : threadTicks) threadTotal += t;
  for (double t : floors) floorTotal += t;
  const double meanMs = threadTotal / kTimedTicks * 1e3;
  const double usPerUnitTick = meanMs * 1e3 / unitCount;
  state.counters["units"] = battle.Units();
  state.counters["towers"] = battle.Towers();
  state.counters["ms_per_tick"] = meanMs;
  state.counters["p99_ms"] = Percentile(threadTicks, 0.99) * 1e3;
  state.counters["wall_ms_per_tick"] = total / kTimedTicks * 1e3;
  state.counters["us_per_unit_tick"] = usPerUnitTick;
  state.counters["floor_ms"] = floorTotal / kTimedTicks * 1e3;
  state.counters["ratio_to_floor"] = floorTotal > 0 ? threadTotal / floorTotal : 0;
  state.counters["goal_ms"] = unitCount <= 100 ? 0 : unitCount <= 1000 ? 2 : 25;
  // The think is clocked inside the players' tick: the players' own share is what is left.
  partClock.seconds[kPartThink] = bench_game::thinkClock.total;
  partClock.seconds[kPartPlayers] -= bench_game::thinkClock.total;
  double attributed = 0;
  for (i32 part = 0; part < kPartCount; ++part) {
    state.counters[std::string("share_") + kPartNames[part]] = partClock.seconds[size_t(part)] / total;
    attributed += partClock.seconds[size_t(part)];
  }
  // What the part clocks' own reads add, inside the parts they charge (mostly the units').
  const double clockReads = double(partClock.reads) * ClockReadSeconds();
  state.counters["share_clock_reads"] = clockReads / total;
  state.counters["share_unattributed"] = 1.0 - attributed / total;
  // What a sight-scan tick's units cost beyond an ordinary tick's, over the whole run.
  const i32 otherTicks = kTimedTicks - sightTicks;
  if (sightTicks > 0 && otherTicks > 0) {
    const double excess = partClock.unitsOnSightTicks / sightTicks - partClock.unitsOnOtherTicks / otherTicks;
    state.counters["share_sight_scans_in_units"] = excess * sightTicks / total;
  }
  state.counters["clock_reads_per_tick"] = double(partClock.reads) / kTimedTicks;
  state.counters["moved"] = moves.Moved();
  state.counters["shots_fired"] = battleStatistics.shotsFired - before.shotsFired;
  state.counters["destroyed"] = battleStatistics.objectsDestroyed - before.objectsDestroyed;
  state.counters["units_died"] = livingBefore - battle.Living();
  state.counters["ai_thinks"] = double(bench_game::thinkClock.thinks.size());
  if (unitCount == 100) usPerUnitTickAt100 = usPerUnitTick;
  if (unitCount == 1000) usPerUnitTickAt1000 = usPerUnitTick;
  if (unitCount > 100 && usPerUnitTickAt100 > 0)
    state.counters["per_unit_growth_from_100"] = usPerUnitTick / usPerUnitTickAt100;
  if (unitCount > 1000 && usPerUnitTickAt1000 > 0)
    state.counters["per_unit_growth_from_1000"] = usPerUnitTick / usPerUnitTickAt1000;
}
BENCHMARK(BM_BattleTick)
    ->ArgName("units")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
