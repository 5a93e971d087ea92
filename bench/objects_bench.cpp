// Object search on a crowded block and the order pool's allocate/free pairs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "objects/map_object.h"
#include "objects/object_pool.h"
#include "objects/object_services.h"
#include "objects/order.h"

namespace {

class TCrowd : public CMapObject {
 public:
  i32 CountsAsNeutral() override { return 1; }
};

// 50 one-cell objects in block (2, 2), each at its own cell of the block or the one beside it.
struct NeutralOwners : IObjectOwners {
  i32 IffNumber(CObjectBase*) override { return 15; }
};

class Crowd {
 public:
  Crowd() {
    objectOwners.Install(&owners);
    currentWorld = &level;
    for (i32 n = 0; n < 50; ++n) {
      auto* object = new TCrowd;
      object->InitFromRecord(-1);
      object->mapFlags = kMapOneCell;
      object->PlaceAtCell(8 + n % 4, 8 + (n / 4) % 4, 0, 0, 1);
      SetOccupancyKind(8 + n % 4, 8 + (n / 4) % 4, 0, 1);
      cellMaps.squadPresence[0][CellIndex(8 + n % 4, 8 + (n / 4) % 4)] = 1;
      objects.push_back(object);
    }
  }
  ~Crowd() {
    for (TCrowd* object : objects) {
      object->Remove(0, nullptr);
      object->Release();
    }
    currentWorld = nullptr;
    ClearBlockGrid();
    std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
    objectOwners.Install(nullptr);
  }

  NeutralOwners owners;
  CLevel level;
  std::vector<TCrowd*> objects;
};

void BM_FindObjectAtCell(benchmark::State& state) {
  Crowd crowd;
  CObjectRef<CMapObject> found;
  i32 n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindObjectAtCell(1, 8 + n % 4, 8 + (n / 4) % 4, 0, found, nullptr));
    ++n;
  }
}
BENCHMARK(BM_FindObjectAtCell);

void BM_CollectObjectsInCell(benchmark::State& state) {
  Crowd crowd;
  CObjectRefArray out;
  u16 mask = 0;
  for (auto _ : state) {
    CollectObjectsInCell(0xFFFF, 0, 9, 9, 0, out, &mask);
    benchmark::DoNotOptimize(out.GetSize());
  }
}
BENCHMARK(BM_CollectObjectsInCell);

void BM_OrderPoolPairs(benchmark::State& state) {
  for (auto _ : state) {
    for (i32 n = 0; n < 1000000; ++n) {
      COrder* order = new COrder(kCommandMove);
      benchmark::DoNotOptimize(order);
      order->Release();
    }
  }
}
BENCHMARK(BM_OrderPoolPairs)->Unit(benchmark::kMillisecond);

}  // namespace
