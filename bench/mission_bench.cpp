// Mission objects ticked the way the level ticks them (10,000 mines and 2,000 triggers among
// 1,000 objects that stand on mined cells), and the look for a mine on a cell. Each prints
// its time as a ratio against a reference timed in the same run: the same number of plain
// object ticks, and a plain walk over the same block lists.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "effects/mine.h"
#include "buildings/passives/trigger_passive.h"
#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

constexpr i32 kMines = 10000;
constexpr i32 kTriggers = 2000;
constexpr i32 kStanding = 1000;
constexpr i32 kRows = 100;

CMapPos CellAt(i32 x, i32 y) { return CMapPos{u16(x << 8 | 128), u16(y << 8 | 128), 0}; }

class MissionCrowd {
 public:
  MissionCrowd() {
    BuildMathTables();
    currentWorld = &level;
    level.SetRectangle(0, 0, 256, 256);
    layer.iffNumber = 0;
    for (i32 n = 0; n < kMines; ++n) {
      auto* mine = new CMine;
      Ready(*mine);
      mine->SetPlayer(&layer);
      mine->SetPosition(CellAt(n % kRows, n / kRows), CByte3{}, 1);
      cellMaps.cellFlags[CellIndex(n % kRows, n / kRows)] |= kCellHasMine;
      mine->Release();
    }
    for (i32 n = 0; n < kTriggers; ++n) {
      auto* trigger = new CSimpleTriggerPassive;
      Ready(*trigger);
      trigger->SetPosition(CellAt(kRows + 20 + n % 40, n / 40), CByte3{}, 1);
      trigger->Release();
    }
    for (i32 n = 0; n < kStanding; ++n) {
      auto* object = new CMapObject;
      Ready(*object);
      const i32 x = (n * 7) % kRows;
      const i32 y = (n * 13) % kRows;
      object->SetPosition(CellAt(x, y), CByte3{}, 1);
      SetOccupancyKind(x, y, 0, 1);
      object->Release();
    }
    for (i32 block = 0; block < kBlockCount; ++block)
      WalkBlockList(block, [&](CObjectBase*) { ++entries; });
  }
  // Block-list walks drop entries that are not initialised.
  static void Ready(CMapObject& object) {
    object.Initialize();
    object.mapFlags = kMapOneCell;
  }
  ~MissionCrowd() {
    ClearBlockGrid();
    currentWorld = nullptr;
  }

  CLevel level;
  CObjectOwner layer;
  i64 entries = 0;
};

// Plain objects standing in for the reference tick: the root's frame step.
class TPlain : public CGeneric {};

void BM_MissionTick(benchmark::State& state) {
  MissionCrowd crowd;
  std::vector<TPlain> plain(size_t(crowd.entries));
  double missionSeconds = 0;
  double referenceSeconds = 0;
  for (auto _ : state) {
    Clock::time_point begin = Clock::now();
    for (i32 block = 0; block < kBlockCount; ++block)
      WalkBlockList(block, [](CObjectBase* entry) { static_cast<CGeneric*>(entry)->Tick(0); });
    missionSeconds += SecondsSince(begin);
    begin = Clock::now();
    for (TPlain& object : plain) object.Tick(0);
    referenceSeconds += SecondsSince(begin);
  }
  state.counters["objects"] = double(crowd.entries);
  state.counters["ms_per_tick"] = missionSeconds * 1000 / double(state.iterations());
  state.counters["ratio_to_plain_ticks"] = missionSeconds / referenceSeconds;
}
BENCHMARK(BM_MissionTick)->Unit(benchmark::kMillisecond);

void BM_MineLook(benchmark::State& state) {
  MissionCrowd crowd;
  double lookSeconds = 0;
  double walkSeconds = 0;
  i64 looks = 0;
  i64 walked = 0;
  for (auto _ : state) {
    Clock::time_point begin = Clock::now();
    CObjectRef<CMine> found;
    for (i32 n = 0; n < kMines; n += 37) {
      benchmark::DoNotOptimize(FindMineAt(n % kRows, n / kRows, 0, found));
      ++looks;
    }
    lookSeconds += SecondsSince(begin);
    begin = Clock::now();
    for (i32 n = 0; n < kMines; n += 37) {
      i64 seen = 0;
      WalkBlockList(BlockIndex((n % kRows) >> 2, (n / kRows) >> 2), [&](CObjectBase*) { ++seen; });
      benchmark::DoNotOptimize(seen);
      walked += seen;
    }
    walkSeconds += SecondsSince(begin);
  }
  state.counters["ns_per_look"] = lookSeconds * 1e9 / double(looks);
  state.counters["ns_per_live_entry"] = walkSeconds * 1e9 / double(walked);
  state.counters["ratio_to_plain_walk"] = lookSeconds / walkSeconds;
}
BENCHMARK(BM_MineLook);

}  // namespace
