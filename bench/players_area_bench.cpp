// Formations for 500 units (square and line), EliminatePlayer over 20,000 objects, KillArea
// with radius 8 and RegenerateHPInArea over 2,000 objects at radius 0 and 32. Each prints its
// time as a ratio against a reference timed in the same run: one pass collecting the units'
// goals for the formations, for the area actions the same objects ended one by one without
// any walk, and for the regeneration a plain loop over every object with the octagon test.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/map_object.h"
#include "players/area_operations.h"
#include "players/area_regeneration.h"
#include "players/formations.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_elimination.h"
#include "players/player_slots.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

class TPiece : public CMapObject {
 public:
  u32 GetClassId() const override { return kClassUnit; }
  CObjectOwner* GetPlayer() override { return owner; }
  CObjectOwner* owner = nullptr;
};

// A 256 x 256 world whose player 3 owns the pieces placed on it.
class World {
 public:
  World() {
    level.SetRectangle(0, 0, kMapSize, kMapSize);
    currentWorld = &level;
    worlds[0] = &level;
    globalPlayers[3] = new CGlobalPlayer;
    globalPlayers[3]->Init(1u << 3, 3, 0, kPlayerHuman, 0, u"");
    globalPlayers[3]->AddWorldPlayer(&level, 0);
    owner = globalPlayers[3]->GetWorldPlayer(0);
  }
  ~World() {
    Release();
    delete globalPlayers[3];
    globalPlayers[3] = nullptr;
    worlds[0] = nullptr;
    currentWorld = nullptr;
    ClearBlockGrid();
    std::memset(cellMaps.blockPlayerCounters, 0, sizeof cellMaps.blockPlayerCounters);
    std::memset(cellMaps.blockPlayerMask, 0, sizeof cellMaps.blockPlayerMask);
  }
  // count pieces, one per cell, row by row from (x0, y0) in rows of width cells.
  void Fill(i32 count, i32 x0, i32 y0, i32 width) {
    Release();
    for (i32 n = 0; n < count; ++n) {
      auto* piece = new TPiece;
      piece->owner = owner;
      piece->InitFromRecord(-1);
      piece->mapFlags = kMapOneCell;
      piece->PlaceAtCell(x0 + n % width, y0 + n / width, 0, 0, 1);
      piece->hitPoints = piece->maxHitPoints = 10;
      pieces.push_back(piece);
    }
  }
  void Release() {
    for (TPiece* piece : pieces) {
      if (piece->IsActive()) piece->Remove(0, nullptr);
      piece->Release();
    }
    pieces.clear();
  }
  void List(CObjectRefArray& out) const {
    for (TPiece* piece : pieces) out.Add(CObjectRef<>(piece));
  }

  CLevel level;
  CPlayer* owner = nullptr;
  std::vector<TPiece*> pieces;
};

template <class Plan>
void RunFormation(benchmark::State& state, Plan plan) {
  World world;
  world.Fill(500, 40, 40, 25);
  CObjectRefArray list;
  world.List(list);
  const CPlayableRect playable = PlayableRectOf(world.level);
  size_t planned = 0;
  double planSeconds = 0;
  for (auto _ : state) {
    CFormationGroup group = CollectUnitGoals(list);
    const auto begin = Clock::now();
    planned = plan(group, CCellPoint{150, 150}, playable).size();
    planSeconds += Seconds(begin);
  }
  if (planned != 500) state.SkipWithError("not every unit was placed");
  const auto begin = Clock::now();
  constexpr int kPasses = 20;
  for (int i = 0; i < kPasses; ++i) benchmark::DoNotOptimize(CollectUnitGoals(list).units.data());
  const double collectSeconds = Seconds(begin) / kPasses;
  state.counters["times_one_collect_pass"] =
      planSeconds / double(state.iterations()) / collectSeconds;
}

void BM_SquareFormation500(benchmark::State& state) { RunFormation(state, PlanSquare); }
BENCHMARK(BM_SquareFormation500)->Unit(benchmark::kMicrosecond);

void BM_LineFormation500(benchmark::State& state) { RunFormation(state, PlanLine); }
BENCHMARK(BM_LineFormation500)->Unit(benchmark::kMicrosecond);

// act ends the world's pieces through the walk under test; end ends them one by one.
template <class Act, class End>
void RunAreaAction(benchmark::State& state, i32 count, i32 x0, i32 y0, i32 width, Act act,
                   End end) {
  World world;
  double actSeconds = 0;
  double endSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    world.Fill(count, x0, y0, width);
    state.ResumeTiming();
    const auto begin = Clock::now();
    act();
    actSeconds += Seconds(begin);
    state.PauseTiming();
    world.Fill(count, x0, y0, width);
    const auto direct = Clock::now();
    for (TPiece* piece : world.pieces) end(*piece);
    endSeconds += Seconds(direct);
    state.ResumeTiming();
  }
  state.counters["times_ending_them_directly"] = actSeconds / endSeconds;
}

void BM_EliminatePlayer20000(benchmark::State& state) {
  RunAreaAction(
      state, 20000, 20, 20, 200, [] { EliminatePlayer(3, 1); },
      [](TPiece& piece) {
        piece.NotifyDestroyed(0, nullptr);
        piece.Remove(0, nullptr);
      });
}
BENCHMARK(BM_EliminatePlayer20000)->Unit(benchmark::kMillisecond);

// 40 x 40 pieces around (100, 100); radius 8 reaches 205 of them.
void BM_KillAreaRadius8(benchmark::State& state) {
  RunAreaAction(
      state, 1600, 80, 80, 40,
      [] { KillObjectsInArea(currentWorld, 1u << 3, 100, 100, 0, 8); },
      [](TPiece& piece) {
        const i32 dx = std::abs((piece.position.x >> 8) - 100);
        const i32 dy = std::abs((piece.position.y >> 8) - 100);
        if ((dx > dy ? dx + dy / 2 : dy + dx / 2) <= 8)
          piece.TakeDamage(piece.position, CByte3(), -1, piece.hitPoints, 0, 0, 1, -1);
      });
}
BENCHMARK(BM_KillAreaRadius8)->Unit(benchmark::kMicrosecond);

// 50 x 40 pieces around (100, 100), their hit points worn down once; after the first pass
// the walk finds them whole, as a mission's repeated regeneration mostly does.
void RunRegeneration(benchmark::State& state, i32 radius) {
  World world;
  world.Fill(2000, 75, 80, 50);
  for (TPiece* piece : world.pieces) piece->hitPoints = 1;
  double walkSeconds = 0;
  for (auto _ : state) {
    const auto begin = Clock::now();
    benchmark::DoNotOptimize(RegenerateHPInArea(currentWorld, 1u << 3, 100, 100, 0, radius));
    walkSeconds += Seconds(begin);
  }
  constexpr int kPasses = 200;
  const auto begin = Clock::now();
  for (int pass = 0; pass < kPasses; ++pass) {
    for (TPiece* piece : world.pieces) {
      const i32 dx = std::abs((piece->position.x >> 8) - 100);
      const i32 dy = std::abs((piece->position.y >> 8) - 100);
      if ((dx > dy ? dx + dy / 2 : dy + dx / 2) <= radius)
        benchmark::DoNotOptimize(piece->RestoreHitPoints());
    }
  }
  const double loopSeconds = Seconds(begin) / kPasses;
  state.counters["times_a_plain_loop"] = walkSeconds / double(state.iterations()) / loopSeconds;
}

// Goal: at most 2 us.
void BM_RegenerateHPRadius0(benchmark::State& state) { RunRegeneration(state, 0); }
BENCHMARK(BM_RegenerateHPRadius0)->Unit(benchmark::kMicrosecond);

// Goal: at most 100 us.
void BM_RegenerateHPRadius32(benchmark::State& state) { RunRegeneration(state, 32); }
BENCHMARK(BM_RegenerateHPRadius32)->Unit(benchmark::kMicrosecond);

}  // namespace
