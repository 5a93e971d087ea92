// FindBestTarget with radius 8 among 2,000 objects, and collecting and sorting 200
// candidates. Each prints its time as a ratio against a reference timed in the same run:
// the same filter and choice over a flat list of every object, and for the list the same
// candidates rated from a flat list and ordered by std::sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "gamedata/block_grid.h"
#include "gamedata/circle_spans.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/owned_object.h"
#include "objects/target_filter.h"
#include "objects/owned_object_target_search.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// A player reduced to the two masks and the world index that the bench sets for its units. The
// owners sit in World by value while units are handed their addresses, so every unit has to go
// before its owner does.
class TOwner : public CObjectOwner {
 public:
  TOwner(u32 number, u16 enemies) : enemies(enemies) {
    iffNumber = number;
    // One bit per player: number 0 gives mask 1 and number 1 gives mask 2. World therefore passes
    // enemies 2 to player 0 and enemies 1 to player 1, which makes the two hostile to each other.
    friendMask = u16(1u << number);
  }
  u16 GetEnemyMask() const override { return enemies; }
  i32 GetWorldIndex() const override { return 0; }
  u16 enemies = 0;
};

class TUnit : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassUnit; }
};

// A 256 x 256 world with the searcher of player 0 at its centre and player 1's units.
class World {
 public:
  World() {
    BuildCircleSpanTable();
    level.SetRectangle(0, 0, kMapSize, kMapSize);
    currentWorld = &level;
    // Index 0 is what TOwner::GetWorldIndex returns, so the owners' world and currentWorld are the
    // same level before the first unit is placed.
    worlds[0] = &level;
    searcher = Place(&own, 128, 128);
  }
  ~World() {
    // The units are dropped here in the body, while the owners and the level, which are members,
    // still exist. The global maps and world pointers are reset afterwards because they outlive
    // this object and the next benchmark builds its own World on them.
    ClearTargetList();
    for (TUnit* unit : units) Drop(unit);
    Drop(searcher);
    worlds[0] = nullptr;
    currentWorld = nullptr;
    ClearBlockGrid();
    std::memset(cellMaps.blockPlayerCounters, 0, sizeof cellMaps.blockPlayerCounters);
    std::memset(cellMaps.blockPlayerMask, 0, sizeof cellMaps.blockPlayerMask);
  }
  // count enemy units at pseudo-random cells within span cells of the centre.
  void Scatter(i32 count, i32 span) {
    u32 seed = 12345;
    auto next = [&seed, span] {
      // The fixed seed makes every run place the units on the same cells. The remainder lies in 0
      // to 2 * span, so the offset runs from -span to span. With span 127 the first draw is 7584,
      // 7584 % 255 is 189, and the offset 62 puts x at 190. A span of 127 is the largest that
      // stays on the map, covering cells 1 to 255. Two units may share a cell.
      seed = seed * 214013 + 2531011;
      return i32((seed >> 16) & 0x7FFF) % (2 * span + 1) - span;
    };
    for (i32 n = 0; n < count; ++n) {
      const i32 x = 128 + next();
      const i32 y = 128 + next();
      units.push_back(Place(&enemy, x, y));
    }
  }

  static TUnit* Place(CObjectOwner* owner, i32 x, i32 y) {
    auto* unit = new TUnit;
    unit->InitFromRecord(-1);
    unit->SetPlayer(owner);
    unit->visibleMask = 0xFFFF;
    unit->mapFlags = kMapOneCell;
    unit->PlaceAtCell(x, y, 0, 0, 1);
    unit->hitPoints = unit->maxHitPoints = 10;
    return unit;
  }
  static void Drop(TUnit* unit) {
    unit->Remove(0, nullptr);
    unit->Release();
  }

  TOwner own{0, 2};
  TOwner enemy{1, 1};
  CLevel level;
  TUnit* searcher = nullptr;
  std::vector<TUnit*> units;
};

CTargetSearch SearchOf(World& world, i32 radius) {
  return MakeTargetSearch(*world.searcher, kTargetAnyCombatant, kSideEnemies, kKindAll, 0,
                          world.searcher->position, radius);
}

// Every object rated, the nearest kept, without the block grid.
CGeneric* BruteForceNearest(World& world, const CTargetSearch& search) {
  CGeneric* best = nullptr;
  i32 bestDistance = 0x7FFFFFFF;
  for (TUnit* unit : world.units) {
    // The shift by 10 counts in steps of 1024 position units, the steps in which the radius is
    // compared.
    const i32 dx = (unit->position.x >> 10) - (search.at.x >> 10);
    const i32 dy = (unit->position.y >> 10) - (search.at.y >> 10);
    // Squares avoid a root, and the edge itself is included: with radius 8, a unit 5 and 6 steps
    // away gives 61 against 64 and stays, while 6 and 6 gives 72 and is skipped before the
    // costlier rating.
    if (dx * dx + dy * dy > search.radius * search.radius) continue;
    if (RateTargetCandidate(search, *unit) == kTargetRejected) continue;
    const i32 distance = TargetDistance(search.at, unit->position);
    // On equal distances the unit placed first stays. The benchmark compares pointers, so a tie
    // settled differently would count as a disagreement.
    if (distance < bestDistance) {
      best = unit;
      bestDistance = distance;
    }
  }
  return best;
}

void BM_FindBestTargetRadius8Among2000(benchmark::State& state) {
  World world;
  world.Scatter(2000, 127);
  const CTargetSearch search = SearchOf(world, 8);
  double searchSeconds = 0;
  CGeneric* found = nullptr;
  for (auto _ : state) {
    const auto begin = Clock::now();
    found = world.searcher->FindNearestEnemy(8);
    searchSeconds += Seconds(begin);
    benchmark::DoNotOptimize(found);
  }
  // Checks the last iteration's result outside the timed spans, so the comparison costs the
  // measurement nothing.
  if (found != BruteForceNearest(world, search)) state.SkipWithError("the searches disagree");
  constexpr int kPasses = 200;
  const auto begin = Clock::now();
  for (int i = 0; i < kPasses; ++i) benchmark::DoNotOptimize(BruteForceNearest(world, search));
  // Mean time of one search over mean time of one flat scan, so a value below 1 means the grid
  // search is faster: 2 us against 40 us gives 0.05.
  state.counters["times_a_flat_scan"] =
      searchSeconds / double(state.iterations()) / (Seconds(begin) / kPasses);
}
BENCHMARK(BM_FindBestTargetRadius8Among2000)->Unit(benchmark::kMicrosecond);

struct CFlatEntry {
  CGeneric* object = nullptr;
  i32 score = 0;
};

void FlatCollectAndSort(World& world, const CTargetSearch& search, std::vector<CFlatEntry>& out) {
  // Clearing keeps the vector's capacity, so later passes measure rating and sorting without
  // growing the storage again.
  out.clear();
  for (TUnit* unit : world.units) {
    const i32 priority = RateTargetCandidate(search, *unit);
    if (priority == kTargetRejected) continue;
    // Priority fills the high part and distance the low 16 bits, so an ascending sort puts high
    // priority first and the nearer unit first within it. Priority 80 at distance 300 scores 20 *
    // 65536 + 300 = 1311020, behind any priority 90 whose distance is below 65536.
    out.push_back({unit, ((100 - priority) << 16) + TargetDistance(search.at, unit->position)});
  }
  std::sort(out.begin(), out.end(),
            [](const CFlatEntry& a, const CFlatEntry& b) { return a.score < b.score; });
}

void BM_CollectAndSort200(benchmark::State& state) {
  World world;
  // 200 units within 12 cells: all inside a radius of 5 blocks.
  world.Scatter(200, 12);
  double collectSeconds = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    world.searcher->CollectTargetsAround(kTargetAnyCombatant, kSideEnemies, kKindAll, 0, 5);
    world.searcher->SortTargets();
    collectSeconds += Seconds(begin);
  }
  // The loop never empties the list itself, so this catches candidates piling up across iterations
  // as well as missing ones.
  if (world.searcher->GetTargetCount() != 200) state.SkipWithError("not every unit was listed");
  const CTargetSearch search = SearchOf(world, 5);
  std::vector<CFlatEntry> flat;
  constexpr int kPasses = 200;
  const auto begin = Clock::now();
  for (int i = 0; i < kPasses; ++i) {
    FlatCollectAndSort(world, search, flat);
    benchmark::DoNotOptimize(flat.data());
  }
  state.counters["times_a_flat_collect_and_sort"] =
      collectSeconds / double(state.iterations()) / (Seconds(begin) / kPasses);
}
BENCHMARK(BM_CollectAndSort200)->Unit(benchmark::kMicrosecond);

}  // namespace
