// Object search on a block crowded with 10, 50 or 200 objects of one player, against a flat
// scan of the same objects for the first on the cell (ratio_to_flat_scan); the cell's
// collection, against the same flat scan collecting every one; and the order pool's
// allocate/free pairs, against the same pairs of the plain allocator for an object of that size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <new>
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

using Clock = std::chrono::steady_clock;

// Nanoseconds per call of work, the least of five timings of rounds calls each: on a shared
// machine one timing of short calls may hold a stolen slice many times their length.
template <class Work>
double NanosecondsPer(Work&& work, i64 rounds) {
  double least = 1e300;
  for (int pass = 0; pass < 5; ++pass) {
    const Clock::time_point start = Clock::now();
    for (i64 n = 0; n < rounds; ++n) work(n);
    least = std::min(least, std::chrono::duration<double, std::nano>(Clock::now() - start).count() / double(rounds));
  }
  return least;
}

// Every object of the crowd on the cell, in the crowd's order: the plain way to the answer.
i32 FlatScan(const Crowd& crowd, i32 x, i32 y, bool all) {
  i32 found = 0;
  for (TCrowd* object : crowd.objects)
    if (object->GetCellX() == x && object->GetCellY() == y) {
      ++found;
      if (!all) break;
    }
  return found;
}

void ReportAgainstFlatScan(benchmark::State& state, double engineNs, double scanNs) {
  state.counters["ns_per_call"] = engineNs;
  state.counters["flat_scan_ns"] = scanNs;
  state.counters["ratio_to_flat_scan"] = scanNs > 0 ? engineNs / scanNs : 0;
}

constexpr i64 kReferenceRounds = 200000;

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
  const i32 cells = std::min(count, 16);
  const double engineNs = NanosecondsPer(
      [&](i64 r) {
        const i32 k = i32(r % cells);
        benchmark::DoNotOptimize(FindObjectAtCell(1, 8 + k % 4, 8 + k / 4, 0, found, nullptr));
      },
      kReferenceRounds);
  const double scanNs = NanosecondsPer(
      [&](i64 r) {
        const i32 k = i32(r % cells);
        benchmark::DoNotOptimize(FlatScan(crowd, 8 + k % 4, 8 + k / 4, false));
      },
      kReferenceRounds);
  ReportAgainstFlatScan(state, engineNs, scanNs);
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
  const double engineNs =
      NanosecondsPer([&](i64) { CollectObjectsInCell(0xFFFF, 0, 9, 9, 0, out, &mask); }, kReferenceRounds);
  const double scanNs =
      NanosecondsPer([&](i64) { benchmark::DoNotOptimize(FlatScan(crowd, 9, 9, true)); }, kReferenceRounds);
  ReportAgainstFlatScan(state, engineNs, scanNs);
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
  const double poolNs = NanosecondsPer(
      [](i64) {
        COrder* order = new COrder(kCommandMove);
        benchmark::DoNotOptimize(order);
        order->Release();
      },
      1000000);
  const double plainNs = NanosecondsPer(
      [](i64) {
        void* memory = ::operator new(sizeof(COrder));
        benchmark::DoNotOptimize(memory);
        ::operator delete(memory);
      },
      1000000);
  state.counters["pool_pair_ns"] = poolNs;
  state.counters["plain_allocator_pair_ns"] = plainNs;
  state.counters["ratio_to_plain_allocator"] = plainNs > 0 ? poolNs / plainNs : 0;
}
BENCHMARK(BM_OrderPoolPairs)->Unit(benchmark::kMillisecond);

}  // namespace
