// The player tick of 16 players with 1,000 stub units each on their tick lists, money shared
// over the bank and 100 storage buildings, and a save and load of 16 slots in 4 worlds holding
// 10,000 object references. Each prints its ratio to a reference measured in the same run: the
// bare loop over the same objects, summing 100 ints, and the same number of references written
// and read as plain u32 tokens.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "objects/generic.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_classes.h"
#include "players/player_object_queries.h"
#include "players/player_slots.h"

namespace {

using Clock = std::chrono::steady_clock;

class TStubUnit : public CGeneric {
 public:
  TStubUnit() { Initialize(); }
  i32 Tick(u32 tickFlags) override {
    ticks += tickFlags | 1;
    return 1;
  }
  u32 ticks = 0;
};

// A referenced object with the smallest stream form: the object base's.
class TStubReference : public CObjectBase {
 public:
  static constexpr u32 kClassId = 0x7F000001;
  u32 GetClassId() const override { return kClassId; }
};

class TBareLevel : public CLevel {
 public:
  bool Save(CStream& stream) override { return CFlagObject::Save(stream); }
  bool Load(CStream& stream) override { return CFlagObject::Load(stream); }
};

struct Game {
  Game(i32 worldCount, i32 referencesPerPlayer) {
    for (i32 w = 0; w < worldCount; ++w) {
      auto* level = new TBareLevel;
      level->SetRectangle(64 * w, 0, 64 * w + 64, 64);
      worlds[w] = level;
    }
    for (i32 n = 0; n < kPlayerSlotCount; ++n) {
      globalPlayers[n] = new CGlobalPlayer;
      globalPlayers[n]->Init(u16(1u << n), n, 0, kPlayerComputer, 0, u"");
      for (CPlayer* player : globalPlayers[n]->worldPlayers)
        for (i32 i = 0; player && i < referencesPerPlayer; ++i) {
          auto* reference = new TStubReference;
          player->waitingSupplyRequests.Add(CObjectRef<>(reference));
          reference->Release();
        }
    }
  }
  ~Game() { DeleteTables(); }
  static void DeleteTables() {
    for (CGlobalPlayer*& slot : globalPlayers) {
      delete slot;
      slot = nullptr;
    }
    for (CLevel*& world : worlds) {
      delete world;
      world = nullptr;
    }
    currentWorld = nullptr;
  }
};

void BM_PlayerTick(benchmark::State& state) {
  constexpr i32 kUnits = 1000;
  Game game(1, 0);
  std::vector<TStubUnit*> units;
  for (CGlobalPlayer* slot : globalPlayers)
    for (i32 i = 0; i < kUnits; ++i) {
      auto* unit = new TStubUnit;
      slot->worldPlayers[0]->AddToTickList(unit);
      units.push_back(unit);
      unit->Release();
    }
  double playerSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (CGlobalPlayer* slot : globalPlayers) slot->worldPlayers[0]->Tick(2);
    const auto middle = Clock::now();
    for (TStubUnit* unit : units) benchmark::DoNotOptimize(unit->Tick(2));
    const auto end = Clock::now();
    playerSeconds += std::chrono::duration<double>(middle - start).count();
    bareSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.SetItemsProcessed(state.iterations() * kPlayerSlotCount * kUnits);
  state.counters["ratio_to_bare_loop"] = bareSeconds > 0 ? playerSeconds / bareSeconds : 0;
}
BENCHMARK(BM_PlayerTick);

// Stores of the money benchmark: the stored money and capacity of each stub building.
class TBenchStores : public IPlayerObjectQueries {
 public:
  i32 GetFunctionKind(CGeneric&) override { return 4; }
  i32 GetStoredMoney(CGeneric& building) override { return stored[Index(building)]; }
  void SetStoredMoney(CGeneric& building, i32 amount) override { stored[Index(building)] = amount; }
  i32 GetStorageCapacity(CGeneric&) override { return 1 << 20; }
  static size_t Index(CGeneric& building) { return size_t(static_cast<TStubUnit&>(building).ticks); }
  std::vector<i32> stored;
};

// One AddMoney and one SpendMoney over the bank and 100 storage buildings, against summing
// 100 ints.
void BM_MoneyOverStores(benchmark::State& state) {
  constexpr i32 kStores = 100;
  TBenchStores stores;
  stores.stored.assign(kStores, 0);
  playerObjectQueries.Install(&stores);
  CPlayer player;
  player.bankCapacity = 1 << 20;
  std::vector<TStubUnit*> buildings;
  for (i32 i = 0; i < kStores; ++i) {
    auto* building = new TStubUnit;
    building->ticks = u32(i);
    player.AddBuildingCount(*building);
    buildings.push_back(building);
  }
  std::vector<i32> values(kStores, 7);
  double moneySeconds = 0, sumSeconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(player.AddMoney(10007, 0));
    benchmark::DoNotOptimize(player.SpendMoney(10007, 0));
    const auto middle = Clock::now();
    i64 sum = 0;
    for (i32 value : values) sum += value;
    benchmark::DoNotOptimize(sum);
    const auto end = Clock::now();
    moneySeconds += std::chrono::duration<double>(middle - start).count();
    sumSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["ratio_to_summing_100_ints"] = sumSeconds > 0 ? moneySeconds / sumSeconds : 0;
  player.ReleaseLinks();
  for (TStubUnit* building : buildings) building->Release();
  playerObjectQueries.Install(nullptr);
}
BENCHMARK(BM_MoneyOverStores);

void BM_SaveAndLoadSlots(benchmark::State& state) {
  RegisterPlayerClasses();
  CClassRecord levelClass, referenceClass;
  FillClassRecord<TBareLevel>(levelClass, kClassLevel);
  FillClassRecord<TStubReference>(referenceClass, TStubReference::kClassId);
  RegisterClass(levelClass);
  RegisterClass(referenceClass);
  constexpr i32 kReferences = 10000;
  const i32 perPlayer = kReferences / (kPlayerSlotCount * kWorldCount);
  double slotSeconds = 0, tokenSeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* game = new Game(kWorldCount, perPlayer);
    state.ResumeTiming();
    const auto start = Clock::now();
    u8* data = nullptr;
    u32 size = 0;
    {
      CArchiveStream out(new CMemoryStream(&data, &size, kModeWrite));
      for (CLevel* world : worlds) out.WriteObjectRef(world);
      SavePlayerSlots(out);
      out.Close();
    }
    Game::DeleteTables();
    {
      CArchiveStream in(new CMemoryStream(&data, &size, kModeRead));
      CGlobalPlayer* const newestBefore = CGlobalPlayer::liveSlots;
      for (CLevel*& world : worlds) world = ReadObjectAs<CLevel>(in, kClassLevel);
      if (!LoadPlayerSlots(in, newestBefore).ok) state.SkipWithError("the slots did not load");
    }
    const auto middle = Clock::now();
    u8* tokens = nullptr;
    u32 tokenSize = 0;
    {
      CMemoryStream out(&tokens, &tokenSize, kModeWrite);
      for (u32 i = 1; i <= u32(kReferences); ++i) out.WriteU32(i).WriteU32(TStubReference::kClassId);
      out.Close();
      CMemoryStream in(&tokens, &tokenSize, kModeRead);
      u32 value = 0;
      for (i32 i = 0; i < 2 * kReferences; ++i) in.ReadU32(value);
      benchmark::DoNotOptimize(value);
    }
    const auto end = Clock::now();
    slotSeconds += std::chrono::duration<double>(middle - start).count();
    tokenSeconds += std::chrono::duration<double>(end - middle).count();
    state.PauseTiming();
    delete game;
    delete[] data;
    delete[] tokens;
    state.ResumeTiming();
  }
  state.counters["ratio_to_plain_tokens"] = tokenSeconds > 0 ? slotSeconds / tokenSeconds : 0;
  UnregisterClass(referenceClass);
  UnregisterClass(levelClass);
  UnregisterPlayerClasses();
}
BENCHMARK(BM_SaveAndLoadSlots)->Unit(benchmark::kMillisecond);

}  // namespace
