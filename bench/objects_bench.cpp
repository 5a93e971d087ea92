// Object search on a block crowded with 10, 50 or 200 objects of one player, and the order
// pool's allocate/free pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "objects/map_object.h"
#include "core/fixed_pool.h"
#include "objects/object_services.h"
#include "objects/order.h"

namespace {

class TPlayer : public CObjectOwner {
 public:
  TPlayer() { iffNumber = 3; }
};

class TCrowd : public CMapObject {
 public:
  CObjectOwner* GetPlayer() override { return player; }
  CObjectOwner* player = nullptr;
};

// One-cell objects of one player in block (2, 2), spread over its 16 cells in turn.
class Crowd {
 public:
  explicit Crowd(i32 count) {
    currentWorld = &level;
    for (i32 n = 0; n < count; ++n) {
      auto* object = new TCrowd;
      object->player = &player;
      object->InitFromRecord(-1);
      object->mapFlags = kMapOneCell;
      const i32 x = 8 + n % 4;
      const i32 y = 8 + (n / 4) % 4;
      object->PlaceAtCell(x, y, 0, 0, 1);
      SetOccupancyKind(x, y, 0, 1);
      cellMaps.squadPresence[0][CellIndex(x, y)] = 1;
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
  }

  TPlayer player;
  CLevel level;
  std::vector<TCrowd*> objects;
};

void BM_FindObjectAtCell(benchmark::State& state) {
  const i32 count = i32(state.range(0));
  Crowd crowd(count);
  CObjectRef<CMapObject> found;
  i32 n = 0;
  i64 hits = 0;
  for (auto _ : state) {
    const i32 k = n % std::min(count, 16);  // the cells that hold an object
    hits += FindObjectAtCell(1, 8 + k % 4, 8 + k / 4, 0, found, nullptr) != nullptr;
    ++n;
  }
  if (hits != state.iterations()) state.SkipWithError("an object was not found");
}
BENCHMARK(BM_FindObjectAtCell)->ArgName("per_block")->Arg(10)->Arg(50)->Arg(200);

void BM_CollectObjectsInCell(benchmark::State& state) {
  const i32 count = i32(state.range(0));
  Crowd crowd(count);
  CObjectRefArray out;
  u16 mask = 0;
  // Cell (9, 9) is the sixth of the sixteen cells the crowd fills in turn.
  const i32 expected = count / 16 + (count % 16 > 5 ? 1 : 0);
  for (auto _ : state) {
    CollectObjectsInCell(0xFFFF, 0, 9, 9, 0, out, &mask);
    if (out.GetSize() != expected || mask != 1u << 3) state.SkipWithError("wrong collection");
  }
  state.counters["collected"] = double(out.GetSize());
}
BENCHMARK(BM_CollectObjectsInCell)->ArgName("per_block")->Arg(10)->Arg(50)->Arg(200);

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
