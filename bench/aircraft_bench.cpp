// The rotating part's act at radius 31 (about 3,000 blocks) with the shroud and presence
// pre-filters (budget 150 us an act), and the aircraft's cell query over block lists of 16
// entries of which a quarter are dead (budgets 1.5 times the plain walk per live entry, where
// the old 5 ns lies below that floor, and 200 ns per query); each as a ratio against a plain
// walk of the same blocks and lists measured beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "aircraft/aircraft.h"
#include "buildings/effects/rotating_sub_object.h"
#include "core/object_list.h"
#include "gamedata/block_grid.h"
#include "gamedata/circle_spans.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/map_scans.h"
#include "objects/top_objects.h"
#include "players/hidden_blocks.h"

namespace {

constexpr i32 kPlayers = 4;
constexpr i32 kObjects = 6000;
constexpr i32 kBlockEntries = 16;
constexpr i32 kDeadEntries = 4;
// A 16 x 16 block corner of the map: lists that stay in the caches, as a tick's do.
constexpr i32 kSkySide = 16;
constexpr i32 kSkyBlocks = kSkySide * kSkySide;

class BenchOwner : public CObjectOwner {
 public:
  explicit BenchOwner(u32 number) {
    iffNumber = number;
    friendMask = u16(1u << number | (number == 0 ? 1u << 1 : 0));
  }
  u32 GetClassId() const override { return kClassPlayer; }
};

class WideDish : public CRotatingSubObject {
 public:
  i32 GetRadius() const override { return kRotatingMaxRadius; }
};

template <class Work>
double Microseconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count();
}

// Owned objects of four players over the map; player 0 has uncovered only the western half.
struct AreaWorld {
  AreaWorld() {
    BuildCircleSpanTable();
    ClearBlockGrid();
    level.rect = {0, 0, kMapSize, kMapSize};
    worlds[0] = &level;
    currentWorld = &level;
    std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap);
    for (i32 by = 0; by < kBlocksPerSide; ++by)
      for (i32 bx = kBlocksPerSide / 2; bx < kBlocksPerSide; ++bx) hiddenBlockMap[0][by][bx] = 1;
    for (i32 n = 0; n < kPlayers; ++n) owners.push_back(new BenchOwner(u32(n)));
    u32 seed = 777;
    for (i32 n = 0; n < kObjects; ++n) {
      seed = seed * 1103515245u + 12345u;
      auto* object = new COwnedObject;
      object->InitFromRecord(-1);
      object->SetPlayer(owners[n % kPlayers]);
      object->PlaceAtCell(i32(seed >> 8) & 255, i32(seed >> 20) & 255, 0, 0, 1);
      objects.push_back(object);
    }
    carrier = objects[0];
    dish.InitFromRecord(-1);
    dish.areaFlags = kAreaExperienceToFriends | kAreaRevealOthers | kAreaMarkEnemies;
  }
  ~AreaWorld() {
    dish.Uninitialize();
    for (COwnedObject* object : objects) {
      object->SetPosition(object->position, object->angles, 2);
      object->Release();
    }
    for (BenchOwner* owner : owners) delete owner;
    std::memset(hiddenBlockMap, 0, sizeof hiddenBlockMap);
    ClearBlockGrid();
    worlds[0] = nullptr;
    currentWorld = nullptr;
  }
  // Every block of the disc and every entry of its lists, merely counted.
  i64 PlainWalk() {
    i64 entries = 0;
    ForEachBlockInCircle(carrier->position.BlockX(), carrier->position.BlockY(), kRotatingMaxRadius,
                         BlocksOfWorld(level.rect), [&](i32 block, i32, i32) {
                           WalkTopObjects(block, [&](CMapObject&) {
                             ++entries;
                             return false;
                           });
                           return false;
                         });
    return entries;
  }

  CLevel level;
  std::vector<BenchOwner*> owners;
  std::vector<COwnedObject*> objects;
  COwnedObject* carrier = nullptr;
  WideDish dish;
};

void BM_RotatingPartActAtRadius31(benchmark::State& state) {
  AreaWorld world;
  double referenceUs = 0;
  double actUs = 0;
  for (auto _ : state) {
    referenceUs += Microseconds([&] { benchmark::DoNotOptimize(world.PlainWalk()); });
    const double spent = Microseconds(
        [&] { world.dish.Act(world.carrier->position, world.carrier, world.owners[0]); });
    actUs += spent;
    state.SetIterationTime(spent / 1e6);
  }
  const double rounds = double(state.iterations());
  state.counters["act_us"] = actUs / rounds;
  state.counters["reference_us"] = referenceUs / rounds;
  state.counters["ratio"] = actUs / referenceUs;
}
BENCHMARK(BM_RotatingPartActAtRadius31)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every block of a 16 x 16 corner holds 16 entries: 12 aircraft on other cells of the block than the
// one asked about and 4 objects that are no longer initialised.
struct CrowdedSky {
  CrowdedSky() {
    ClearBlockGrid();
    level.rect = {0, 0, kMapSize, kMapSize};
    currentWorld = &level;
    for (i32 n = 0; n < kSkyBlocks; ++n) {
      const i32 bx = n % kSkySide;
      const i32 by = n / kSkySide;
      for (i32 k = 1; k <= kBlockEntries - kDeadEntries; ++k) {
        auto* plane = new CAircraft;
        plane->InitFromRecord(-1);
        plane->CopyPosition(CMapPos{u16((bx * 4 + k % 4) * 256 + 128),
                                    u16((by * 4 + 1 + k / 4 % 3) * 256 + 128), 900});
        live.push_back(plane);
      }
      asking.push_back(new CAircraft);
      asking.back()->InitFromRecord(-1);
      asking.back()->CopyPosition(CMapPos{u16(bx * 4 * 256 + 128), u16(by * 4 * 256 + 128), 900});
    }
    for (i32 n = 0; n < kSkyBlocks * kDeadEntries; ++n) dead.push_back(new CAircraft);
  }
  ~CrowdedSky() {
    ClearBlockGrid();
    for (CAircraft* plane : live) plane->Release();
    for (CAircraft* plane : asking) plane->Release();
    for (CAircraft* plane : dead) plane->Release();
    currentWorld = nullptr;
  }
  // Refills every list: the walks drop the dead entries they meet.
  void Fill() {
    ClearBlockGrid();
    for (i32 n = 0; n < kSkyBlocks; ++n) {
      const i32 block = BlockIndex(n % kSkySide, n / kSkySide);
      for (i32 k = 0; k < kBlockEntries; ++k) {
        const bool isDead = k % 4 == 3;
        CAircraft* entry = isDead ? dead[size_t(n * kDeadEntries + k / 4)]
                                  : live[size_t(n * (kBlockEntries - kDeadEntries) + k - k / 4)];
        AddToObjectList(blockGrid[block], entry);
      }
    }
  }
  i64 PlainWalk() {
    i64 entries = 0;
    for (i32 n = 0; n < kSkyBlocks; ++n)
      WalkBlockList(BlockIndex(n % kSkySide, n / kSkySide),
                    [&](CObjectBase* entry) { entries += entry != nullptr; });
    return entries;
  }
  i64 Queries() {
    i64 found = 0;
    for (CAircraft* plane : asking) found += plane->IsAnotherAircraftOnCell();
    return found;
  }

  CLevel level;
  std::vector<CAircraft*> live;
  std::vector<CAircraft*> asking;
  std::vector<CAircraft*> dead;
};

void BM_AircraftCellQueryOverCrowdedBlocks(benchmark::State& state) {
  CrowdedSky sky;
  double referenceNs = 0;
  double queryNs = 0;
  for (auto _ : state) {
    sky.Fill();
    referenceNs += 1000 * Microseconds([&] { benchmark::DoNotOptimize(sky.PlainWalk()); });
    sky.Fill();
    const double spent = 1000 * Microseconds([&] { benchmark::DoNotOptimize(sky.Queries()); });
    queryNs += spent;
    state.SetIterationTime(spent / 1e9);
  }
  const double rounds = double(state.iterations());
  const double liveEntries = double(kSkyBlocks) * (kBlockEntries - kDeadEntries);
  state.counters["query_ns"] = queryNs / rounds / kSkyBlocks;
  state.counters["live_entry_ns"] = queryNs / rounds / liveEntries;
  state.counters["reference_live_entry_ns"] = referenceNs / rounds / liveEntries;
  // The plain walk is the floor; the old 5 ns a live entry lies below it here, so the goal is
  // the floor times 1.5.
  state.counters["goal_live_entry_ns"] = 1.5 * referenceNs / rounds / liveEntries;
  state.counters["ratio"] = queryNs / referenceNs;
}
BENCHMARK(BM_AircraftCellQueryOverCrowdedBlocks)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
