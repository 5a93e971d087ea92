// Effects ticked the way the level ticks them (5,000 effects beside 400 trail emitters of 25
// points), effect pool allocate/free pairs, and the object-list walk over a list a quarter
// dead. Each prints its time as a ratio against a reference timed in the same run: the
// same number of plain object ticks, heap allocate/free pairs, and a plain loop over the
// entries.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effects/attached_effect.h"
#include "effects/effect.h"
#include "core/object_list.h"
#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"

namespace {

using Clock = std::chrono::steady_clock;

// Three independent benchmarks, each adding up steady-clock seconds for the work and for its
// reference, then dividing the sums for the counters. EffectCrowd supplies the first: it places
// its objects with SetPosition and finds them again by walking the block lists, the same route the
// timed tick takes. Work and reference run in turn inside one iteration, so a slow spell of the
// machine tends to touch both.
double SecondsSince(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

constexpr i32 kEffects = 5000;
constexpr i32 kEmitters = 400;
constexpr i32 kPointsEach = 25;
// Far more than the ticks a run makes, so that the population stays the same size while it is
// timed.
constexpr i32 kLongLife = 1 << 30;

// currentWorld points into this object while it lives, so use one crowd at a time and keep it
// alive for as long as its entries are ticked.
class EffectCrowd {
 public:
  EffectCrowd() {
    BuildMathTables();
    currentWorld = &level;
    level.SetRectangle(0, 0, 256, 256);
    for (i32 n = 0; n < kEffects; ++n) {
      auto* effect = new CEffect;
      effect->InitFromRecord(-1);
      effect->SetLifetime(kLongLife);
      effect->SetPosition(At(n), CByte3{}, 1);
      // Gives up the creating reference; from here on the crowd reaches the object through the
      // block lists.
      effect->Release();
    }
    for (i32 n = 0; n < kEmitters; ++n) {
      auto* emitter = new CAttachedEffect;
      emitter->InitFromRecord(-1);
      emitter->SetPosition(At(n * 7), CByte3{}, 1);
      for (i32 p = 0; p < kPointsEach; ++p) emitter->AddTrailPoint();
      for (CTrailPoint* point = emitter->trailPoints; point; point = point->next) point->age = 0xFFFF;
      // Held: the trail ages and drifts but no points come or go.
      emitter->emitterPhase = kPhaseHeld;
      emitter->Release();
    }
    for (i32 block = 0; block < kBlockCount; ++block)
      WalkBlockList(block, [&](CObjectBase* entry) { held.push_back(static_cast<CGeneric*>(entry)); });
  }
  ~EffectCrowd() {
    // Runs while level still exists and is current; as a member, level is destroyed only after
    // this body. The pointers in held must not be followed afterwards.
    ClearBlockGrid();
    currentWorld = nullptr;
  }
  // Lays n out in rows of 200 cells, inside the 256-cell level; the low byte of 128 is the middle
  // of a cell. For n = 4999 the cell is (199, 24), so x = 199 * 256 + 128 = 51072.
  static CMapPos At(i32 n) {
    return CMapPos{u16((n % 200) << 8 | 128), u16((n / 200 % 200) << 8 | 128), 0};
  }

  CLevel level;
  // Bare pointers that own no reference; the tick benchmark needs just their number.
  std::vector<CGeneric*> held;
};

// Plain objects standing in for the reference tick: the root's frame step.
class TPlain : public CGeneric {};

void BM_EffectTick(benchmark::State& state) {
  EffectCrowd crowd;
  // One plain object for each entry found in the lists, so both sides make the same number of Tick
  // calls.
  std::vector<TPlain> plain(crowd.held.size());
  double effectSeconds = 0;
  double referenceSeconds = 0;
  for (auto _ : state) {
    Clock::time_point begin = Clock::now();
    // The effect time includes walking the block lists, whereas the reference runs along one
    // contiguous vector.
    for (i32 block = 0; block < kBlockCount; ++block)
      WalkBlockList(block, [](CObjectBase* entry) { static_cast<CGeneric*>(entry)->Tick(0); });
    effectSeconds += SecondsSince(begin);
    begin = Clock::now();
    for (TPlain& object : plain) object.Tick(0);
    referenceSeconds += SecondsSince(begin);
  }
  state.counters["objects"] = double(crowd.held.size());
  state.counters["ms_per_tick"] = effectSeconds * 1000 / double(state.iterations());
  state.counters["ratio_to_plain_ticks"] = effectSeconds / referenceSeconds;
}
BENCHMARK(BM_EffectTick)->Unit(benchmark::kMillisecond);

void BM_EffectPoolPair(benchmark::State& state) {
  constexpr i32 kPairs = 100000;
  double poolSeconds = 0;
  double heapSeconds = 0;
  for (auto _ : state) {
    Clock::time_point begin = Clock::now();
    for (i32 n = 0; n < kPairs; ++n) {
      // Each slot goes back before the next is taken, so the loop holds one at a time and times
      // reuse, not growth. The pool lookup is inside the timing, twice a pair.
      void* slot = EffectPool(EffectPoolKind::kEffect).Alloc(sizeof(CEffect));
      benchmark::DoNotOptimize(slot);
      EffectPool(EffectPoolKind::kEffect).Free(slot);
    }
    poolSeconds += SecondsSince(begin);
    begin = Clock::now();
    for (i32 n = 0; n < kPairs; ++n) {
      // calloc also clears the block, so the heap time covers zeroing sizeof(CEffect) bytes.
      // DoNotOptimize keeps the compiler from dropping the unused pair.
      void* block = std::calloc(1, sizeof(CEffect));
      benchmark::DoNotOptimize(block);
      std::free(block);
    }
    heapSeconds += SecondsSince(begin);
  }
  // For example, 0.002 s over one iteration of 100,000 pairs is 20 ns a pair.
  state.counters["ns_per_pair"] = poolSeconds * 1e9 / double(state.iterations()) / kPairs;
  state.counters["ratio_to_heap"] = poolSeconds / heapSeconds;
}
BENCHMARK(BM_EffectPoolPair);

class TEntry : public CObjectBase {};

void BM_NextLiveQuarterDead(benchmark::State& state) {
  constexpr i32 kEntries = 4096;
  double walkSeconds = 0;
  double loopSeconds = 0;
  i64 live = 0;
  for (auto _ : state) {
    // Pausing keeps set-up and teardown out of the library's own time; the counters come from the
    // Clock readings and do not depend on it.
    state.PauseTiming();
    CObjectList list = nullptr;
    std::vector<TEntry*> plain;
    for (i32 n = 0; n < kEntries; ++n) {
      auto* entry = new TEntry;
      // Entries 3, 7, 11 and so on stay uninitialised: 1,024 of the 4,096, leaving 3,072 live.
      if (n % 4 != 3) entry->Initialize();
      AddToObjectList(list, entry);
      plain.push_back(entry);
    }
    state.ResumeTiming();
    Clock::time_point begin = Clock::now();
    i64 seen = 0;
    // Starts at -1 so that the first step can land on index 0; NextLive moves i forward and ends
    // the loop by returning false.
    for (i32 i = -1; NextLive(list, i);) ++seen;
    walkSeconds += SecondsSince(begin);
    begin = Clock::now();
    i64 counted = 0;
    for (TEntry* entry : plain) counted += entry->IsInitialized();
    benchmark::DoNotOptimize(counted);
    loopSeconds += SecondsSince(begin);
    // The divisor is the live entries found, not the list's length, so the cost of skipping dead
    // ones is spread over the live ones.
    live += seen;
    state.PauseTiming();
    for (TEntry* entry : plain) entry->Release();
    DeleteObjectList(list);
    state.ResumeTiming();
  }
  state.counters["ns_per_live_entry"] = walkSeconds * 1e9 / double(live);
  state.counters["ratio_to_plain_loop"] = walkSeconds / loopSeconds;
}
BENCHMARK(BM_NextLiveQuarterDead);

}  // namespace
