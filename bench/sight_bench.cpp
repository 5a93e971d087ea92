// The sight scans of 1,500 owned objects of four players at range 8 on one tick with bit 0
// (budget 8 ms), and as a ratio against a reference measured beside it: a plain walk over
// the same blocks and object lists, without the mask rules and lines of sight.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "gamedata/block_grid.h"
#include "gamedata/circle_spans.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/map_scans.h"
#include "objects/owned_object.h"
#include "objects/top_objects.h"

namespace {

constexpr i32 kSighted = 1500;
constexpr i32 kPlayers = 4;
constexpr i32 kRange = 8;
constexpr u16 kEyeHeight = 300;

class BenchOwner : public CObjectOwner {
 public:
  explicit BenchOwner(u32 number) {
    iffNumber = number;
    // One bit for each player: number 2 gives mask 4. A number above 15 would leave the 16-bit
    // mask empty.
    friendMask = u16(1u << number);
  }
  u32 GetClassId() const override { return kClassPlayer; }
};

class Sighted : public COwnedObject {
 public:
  i32 GetRange() override { return kRange; }
};

// Rolling hills up to 448 height units, so some lines of sight are blocked.
void RaiseHills() {
  // Two triangle waves, with periods of 64 cells in x and 48 in y. Cell (0, 0) gets (32 + 24) * 8
  // = 448, and cell (32, 24) gets 0.
  for (i32 y = 0; y < kMapSize; ++y)
    for (i32 x = 0; x < kMapSize; ++x)
      cellMaps.altitude[CellIndex(x, y)] = u16((std::abs(x % 64 - 32) + std::abs(y % 48 - 24)) * 8);
}

// Points the global world pointers at its own level and fills the global block grid, so only one
// instance may exist at a time and the destructor must clear both.
struct SightWorld {
  SightWorld() {
    BuildCircleSpanTable();
    ClearBlockGrid();
    level.rect = {0, 0, kMapSize, kMapSize};
    worlds[0] = &level;
    currentWorld = &level;
    RaiseHills();
    for (i32 n = 0; n < kPlayers; ++n) owners.push_back(new BenchOwner(u32(n)));
    u32 seed = 12345;
    for (i32 n = 0; n < kSighted; ++n) {
      // A fixed seed gives the same layout on every run, so figures can be compared. x comes from
      // bits 8 to 15 and y from bits 20 to 27, both 0 to 255.
      seed = seed * 1103515245u + 12345u;
      const i32 x = i32(seed >> 8) & 255;
      const i32 y = i32(seed >> 20) & 255;
      auto* object = new Sighted;
      object->InitFromRecord(-1);
      // Owners take turns, which gives each of the four players 375 objects spread over the same
      // area.
      object->SetPlayer(owners[n % kPlayers]);
      object->PlaceAtCell(x, y, 0, 0, 1);
      CMapPos raised = object->position;
      raised.z = kEyeHeight;
      object->CopyPosition(raised);
      objects.push_back(object);
    }
  }
  ~SightWorld() {
    // Objects go before their owners, because each still refers to its player until it is
    // released.
    for (Sighted* object : objects) {
      object->SetPosition(object->position, object->angles, 2);
      object->Release();
    }
    for (BenchOwner* owner : owners) delete owner;
    ClearBlockGrid();
    worlds[0] = nullptr;
    currentWorld = nullptr;
  }
  // Runs before both timed parts of an iteration, so its cost enters neither figure.
  void StartPeriod() {
    for (Sighted* object : objects) object->UpdateVisibility(0);
  }

  CLevel level;
  std::vector<BenchOwner*> owners;
  std::vector<Sighted*> objects;
};

// The blocks and entries the scans visit, each entry's top object merely counted.
i64 PlainWalk(const std::vector<Sighted*>& objects) {
  const CBlockRect world = BlocksOfWorld({0, 0, kMapSize, kMapSize});
  i64 entries = 0;
  for (Sighted* object : objects) {
    // Every bit but the owner's own. A block whose mask holds no other player's bit is passed over
    // without walking its list.
    const u16 others = u16(~object->player->GetPlayerBit());
    // A block is 4 cells of 256 units, hence the shift by 10: position 5000 lies in block 4.
    ForEachBlockInCircle(object->position.x >> 10, object->position.y >> 10, kRange, world,
                         [&](i32 block, i32, i32) {
                           if (!(cellMaps.blockPlayerMask[block] & others)) return false;
                           WalkTopObjects(block, [&](CMapObject&) {
                             ++entries;
                             return false;
                           });
                           return false;
                         });
  }
  return entries;
}

template <class Work>
double Milliseconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  // Wall time rather than processor time; the floating-point duration keeps fractions of a
  // millisecond.
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count();
}

void BM_SightTick(benchmark::State& state) {
  SightWorld world;
  double referenceMs = 0;
  double sightMs = 0;
  for (auto _ : state) {
    world.StartPeriod();
    referenceMs += Milliseconds([&] { benchmark::DoNotOptimize(PlainWalk(world.objects)); });
    const double spent = Milliseconds([&] {
      for (Sighted* object : world.objects) object->UpdateSight();
    });
    sightMs += spent;
    // The library expects seconds, so 4 ms is passed as 0.004. Only the sight scans are handed
    // over; the reference walk is left out of the reported time.
    state.SetIterationTime(spent / 1000.0);
  }
  const double rounds = double(state.iterations());
  state.counters["sight_ms"] = sightMs / rounds;
  state.counters["reference_ms"] = referenceMs / rounds;
  // Both sums cover the same iterations, so their quotient needs no division by the rounds.
  state.counters["ratio"] = sightMs / referenceMs;
}
// Manual time makes the library use the value given to SetIterationTime, both in its report and in
// choosing how many iterations to run.
BENCHMARK(BM_SightTick)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
