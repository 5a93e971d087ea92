// The computer players' think in a whole game: the fixture world's two computer players with
// their script, past the opening (bases set down, forces produced, attacks sent), ticked through
// GameTick; each think clocked inside the tick, against the rest of the same ticks. The route
// survey across the map among 300 armed enemy units, against the bare sector route search; the
// strike chooser's clustering of 500 standing enemy units, against one walk over them; and a
// save and load of a computer player, against writing and reading its two cell maps as plain
// bytes. The economy: the nearest enemy target by route among 300 enemy units, alone; the site
// measure and building tracking, against the bare sector route searches they make; and the
// building-site search over a 256 x 256 world with no site, against a plain walk of the same
// cells, and the same search with a real building's placement test on every cell.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "ai/ai_player.h"
#include "buildings/building.h"
#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "core/object_list.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/parameter_fixture.h"
#include "gamedata/route_search.h"
#include "objects/generic.h"
#include "objects/object_mesh.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_classes.h"
#include "players/player_slots.h"
#include "bench_game.h"
#include "counting_allocator.h"
#include "support/ai_world.h"
#include "support/path_maps.h"

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;

constexpr i32 kPlayers = 8;
constexpr i32 kUnitsPerPlayer = 300;

class PlainMeshes : public IMeshSource {
 public:
  CObjectMesh* GetMesh(const char*) override { return new CObjectMesh; }
};

class TStubUnit : public CGeneric {
 public:
  TStubUnit(i32 x, i32 y) {
    Initialize();
    position = CMapPos{u16(x * 256 + 128), u16(y * 256 + 128), 0};
  }
  u32 GetClassId() const override { return kClassUnit; }
  u16 GetMaxAmmo() override { return 4; }
  i32 Tick(u32 tickFlags) override {
    ticks += tickFlags | 1;
    return 1;
  }
  u32 ticks = 0;
};

// An armed unit that a player owns, standing in the block grid for the surveys.
class TEnemyUnit : public COwnedObject {
 public:
  TEnemyUnit(i32 x, i32 y) {
    Initialize();
    position = CMapPos{u16(x * 256 + 128), u16(y * 256 + 128), 0};
  }
  u32 GetClassId() const override { return kClassUnit; }
  u16 GetMaxAmmo() override { return 4; }
};

// The slot buildings of the placeable world, their meshes and their class, for one benchmark.
struct PlaceableRecords {
  PlaceableRecords() {
    meshSource.Install(&meshes);
    SetParameterFileSource(&source);
    ParFile file;
    file.groups.push_back(ParGroup{0, kClassOwnedObject, {PlaceableBuildingRecord(SlotBuildingName(0), 100)}});
    source.files[1] = WriteParFile(file);
    CInt4Array guids;
    guids.Add(TestGuid(1));
    LoadParameterSet(guids);
    FillClassRecord<CBuilding>(buildingClass, kClassBuilding, &CreateOnHeap<CBuilding>);
    RegisterClass(buildingClass);
  }
  ~PlaceableRecords() {
    UnregisterClass(buildingClass);
    SetParameterFileSource(nullptr);
    ClearParameterDatabase();
    meshSource.Install(nullptr);
  }
  PlainMeshes meshes;
  MemoryParameterSource source;
  CClassRecord buildingClass;
};

struct AIGame {
  AIGame() {
    RegisterComputerPlayerServices();
    world = new CLevel;
    world->SetRectangle(0, 0, 256, 256);
    worlds[0] = world;
    currentWorld = world;
    for (i32 n = 0; n < kPlayers; ++n) {
      SetPlayerStartPoint(world->info, n, 20 + 25 * n, 30 + 20 * n);
      globalPlayers[n] = new CGlobalPlayer;
      globalPlayers[n]->Init(u16(1u << n), n, 0, kPlayerComputer, 0, u"");
      CPlayer* player = globalPlayers[n]->GetWorldPlayer(0);
      auto* ai = static_cast<CAIPlayer*>(player->GetAIPlayer());
      ai->enemyPlayer = (n + 1) % kPlayers;
      for (i32 i = 0; i < kUnitsPerPlayer; ++i) {
        auto* unit = new TStubUnit(10 + (i * 7 + n * 29) % 230, 10 + (i * 13 + n * 17) % 230);
        AddToObjectList(*player->GetUnits(), unit);
        player->AddToTickList(unit);
        ai->Pool(i % 24).Add(CObjectRef<>(unit));
        unit->Release();
      }
    }
  }
  ~AIGame() {
    for (CGlobalPlayer*& slot : globalPlayers) {
      delete slot;
      slot = nullptr;
    }
    delete world;
    worlds[0] = nullptr;
    currentWorld = nullptr;
  }
  CLevel* world = nullptr;
};

void BM_SurveyRoute(benchmark::State& state) {
  RegisterPlayerClasses();
  AIGame game;
  // The sectors of the whole map, built once the world stands.
  testing_support::CPathWorld paths;
  paths.Build();
  CPlayer* own = globalPlayers[0]->GetWorldPlayer(0);
  CPlayer* enemy = globalPlayers[1]->GetWorldPlayer(0);
  std::vector<TEnemyUnit*> placed;
  for (i32 i = 0; i < 300; ++i) {
    auto* unit = new TEnemyUnit(10 + (i * 37) % 236, 10 + (i * 53) % 236);
    unit->SetPlayer(enemy);
    game.world->InsertIntoBlockGrid(unit, unit->GetCellX() >> 2, unit->GetCellY() >> 2);
    placed.push_back(unit);
  }
  auto& ai = *static_cast<CAIPlayer*>(own->GetAIPlayer());
  ai.enemyPlayer = 1;
  CAIObjectRefArray found;
  double surveySeconds = 0, routeSeconds = 0;
  i64 calls = 0;
  for (auto _ : state) {
    i32 c11 = 0, c12 = 0, c13 = 0;
    const auto start = Clock::now();
    ai.SurveyRoute(30, 30, 220, 210, found, c11, c12, c13);
    const auto middle = Clock::now();
    CRegionRoute route;
    benchmark::DoNotOptimize(FindSectorRoute(30, 30, 0, 220, 210, 0, 0, route));
    const auto end = Clock::now();
    surveySeconds += std::chrono::duration<double>(middle - start).count();
    routeSeconds += std::chrono::duration<double>(end - middle).count();
    ++calls;
  }
  state.counters["survey_ms_per_call"] = surveySeconds / double(calls) * 1e3;
  state.counters["units_found"] = double(found.GetSize());
  state.counters["ratio_to_route_search"] = routeSeconds > 0 ? surveySeconds / routeSeconds : 0;
  found.RemoveAll();
  for (TEnemyUnit* unit : placed) {
    game.world->RemoveFromBlockGrid(unit, unit->GetCellX() >> 2, unit->GetCellY() >> 2);
    unit->SetPlayer(nullptr);
    unit->Release();
  }
  UnregisterPlayerClasses();
}
BENCHMARK(BM_SurveyRoute)->Unit(benchmark::kMicrosecond);

void BM_StrikeClustering(benchmark::State& state) {
  RegisterPlayerClasses();
  AIGame game;
  CPlayer* own = globalPlayers[0]->GetWorldPlayer(0);
  CPlayer* enemy = globalPlayers[1]->GetWorldPlayer(0);
  // Standing units spread so that most start clusters of their own: the quadratic case.
  std::vector<TEnemyUnit*> placed;
  for (i32 i = 0; i < 500; ++i) {
    auto* unit = new TEnemyUnit(5 + (i * 37) % 246, 5 + (i * 53) % 246);
    unit->SetPlayer(enemy);
    AddToObjectList(*enemy->GetUnits(), unit);
    placed.push_back(unit);
  }
  auto& ai = *static_cast<CAIPlayer*>(own->GetAIPlayer());
  ai.enemyPlayer = 1;
  double chooseSeconds = 0, walkSeconds = 0;
  for (auto _ : state) {
    i32 x = 0, y = 0;
    const auto start = Clock::now();
    benchmark::DoNotOptimize(ai.ChooseStrikeTarget(x, y));
    const auto middle = Clock::now();
    i32 sum = 0;
    CObjectList& units = *enemy->GetUnits();
    for (i32 i = -1; NextLive(units, i);) sum += static_cast<CGeneric*>((*units)[i].Get())->GetCellX();
    benchmark::DoNotOptimize(sum);
    const auto end = Clock::now();
    chooseSeconds += std::chrono::duration<double>(middle - start).count();
    walkSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["cluster_ms_per_call"] = chooseSeconds / double(state.iterations()) * 1e3;
  state.counters["ratio_to_one_walk"] = walkSeconds > 0 ? chooseSeconds / walkSeconds : 0;
  for (TEnemyUnit* unit : placed) {
    unit->SetPlayer(nullptr);
    unit->Release();
  }
  UnregisterPlayerClasses();
}
BENCHMARK(BM_StrikeClustering)->Unit(benchmark::kMicrosecond);

void BM_SaveAndLoad(benchmark::State& state) {
  RegisterPlayerClasses();
  RegisterComputerPlayerServices();
  CAIPlayer ai(nullptr);
  for (i32 i = 0; i < 500; ++i) {
    ai.reservedCells.Set(i % 256, i / 2);
    ai.requestQueue.Add(CAIRequest{CMapPos{u16(i), 2, 0}, -1, 4});
    ai.scriptNumbers.Add(i);
  }
  double formSeconds = 0, plainSeconds = 0;
  std::vector<u8> plain(2 * CAIBitMap::kBytes);
  for (auto _ : state) {
    u8* buffer = nullptr;
    u32 size = 0;
    const auto start = Clock::now();
    {
      CArchiveStream out(new CMemoryStream(&buffer, &size, kModeWrite));
      out.WriteObjectRef(&ai);
      out.Close();
    }
    {
      CArchiveStream in(new CMemoryStream(&buffer, &size, kModeRead));
      CAIPlayer* loaded = ReadObjectAs<CAIPlayer>(in, kClassAIPlayer);
      benchmark::DoNotOptimize(loaded);
      if (loaded) loaded->Release();
    }
    const auto middle = Clock::now();
    u8* plainBuffer = nullptr;
    u32 plainSize = 0;
    {
      CMemoryStream out(&plainBuffer, &plainSize, kModeWrite);
      out.Write(plain.data(), u32(plain.size()));
    }
    {
      CMemoryStream in(&plainBuffer, &plainSize, kModeRead);
      in.Read(plain.data(), u32(plain.size()));
    }
    const auto end = Clock::now();
    delete[] buffer;
    delete[] plainBuffer;
    formSeconds += std::chrono::duration<double>(middle - start).count();
    plainSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["save_load_us"] = formSeconds / double(state.iterations()) * 1e6;
  state.counters["ratio_to_plain_maps"] = plainSeconds > 0 ? formSeconds / plainSeconds : 0;
  UnregisterPlayerClasses();
}
BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMicrosecond);

// Enemy units along the map, a computer player at home with the enemy's buildings and the sites
// to measure, and the sector routes of the whole map.
struct EnemyField {
  EnemyField() {
    paths.Build();
    own = globalPlayers[0]->GetWorldPlayer(0);
    enemy = globalPlayers[1]->GetWorldPlayer(0);
    ai = static_cast<CAIPlayer*>(own->GetAIPlayer());
    ai->enemyPlayer = 1;
    ai->homePosition = CMapPos{30, 30, 0};
    for (i32 i = 0; i < 300; ++i) {
      auto* unit = new TEnemyUnit(10 + (i * 37) % 236, 10 + (i * 53) % 236);
      unit->flags |= kFlagActive;
      unit->SetPlayer(enemy);
      AddToObjectList(*enemy->GetUnits(), unit);
      placed.push_back(unit);
    }
    for (i32 i = 0; i < 40; ++i) {
      auto* site = new TEnemyUnit(20 + (i * 41) % 216, 20 + (i * 29) % 216);
      site->flags |= kFlagActive;
      AddToObjectList(*enemy->GetBuildings(), site);
      ai->siteList.Add(CObjectRef<>(site));
      placed.push_back(site);
    }
  }
  ~EnemyField() {
    ai->siteList.RemoveAll();
    ai->enemyBuildings.RemoveAll();
    for (TEnemyUnit* unit : placed) {
      unit->SetPlayer(nullptr);
      unit->Release();
    }
  }
  // The sector routes from home to every object of the list, as a plain walk makes them.
  double PlainRoutes(CObjectList& list) {
    const auto start = Clock::now();
    for (i32 i = -1; NextLive(list, i);) {
      auto* object = static_cast<CGeneric*>((*list)[i].Get());
      CRegionRoute route;
      benchmark::DoNotOptimize(
          FindSectorRoute(30, 30, 0, object->GetCellX(), object->GetCellY(), 0, 0, route));
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  testing_support::CPathWorld paths;
  CPlayer* own = nullptr;
  CPlayer* enemy = nullptr;
  CAIPlayer* ai = nullptr;
  std::vector<TEnemyUnit*> placed;
};

void BM_ChooseNearestEnemyTarget(benchmark::State& state) {
  RegisterPlayerClasses();
  AIGame game;
  EnemyField field;
  double chooseSeconds = 0;
  for (auto _ : state) {
    i32 distance = 0;
    const auto start = Clock::now();
    benchmark::DoNotOptimize(field.ai->ChooseNearestEnemyTarget(distance));
    chooseSeconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double calls = double(state.iterations());
  state.counters["choose_ms_per_call"] = chooseSeconds / calls * 1e3;
  state.SetLabel("no reference: a sector route to each unit, the plain way, does more than the "
                 "route distances the choice reads");
  UnregisterPlayerClasses();
}
BENCHMARK(BM_ChooseNearestEnemyTarget)->Unit(benchmark::kMillisecond);

void BM_MeasureSitesAndTrackBuildings(benchmark::State& state) {
  RegisterPlayerClasses();
  AIGame game;
  EnemyField field;
  double measureSeconds = 0, trackSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    field.ai->MeasureSites();
    const auto middle = Clock::now();
    field.ai->TrackEnemyBuildings();
    const auto end = Clock::now();
    if (field.ai->enemyBuildings.GetSize() >= 40) field.ai->enemyBuildings.RemoveAll();
    measureSeconds += std::chrono::duration<double>(middle - start).count();
    trackSeconds += std::chrono::duration<double>(end - middle).count();
    plainSeconds += field.PlainRoutes(*field.enemy->GetBuildings());
  }
  const double calls = double(state.iterations());
  state.counters["measure_ms_per_call"] = measureSeconds / calls * 1e3;
  state.counters["track_ms_per_call"] = trackSeconds / calls * 1e3;
  state.counters["measure_ratio_to_plain_routes"] =
      plainSeconds > 0 ? measureSeconds / plainSeconds : 0;
  UnregisterPlayerClasses();
}
BENCHMARK(BM_MeasureSitesAndTrackBuildings)->Unit(benchmark::kMillisecond);

// What both passes of the site search cover without a building: every cell, marked visited.
void PlainSearchWalk(std::vector<u32>& visited, i64& sum) {
  for (i32 pass = 0; pass < 2; ++pass) {
    std::memset(visited.data(), 0, visited.size() * 4);
    for (i32 cy = 0; cy < kMapSize; ++cy)
      for (i32 cx = 0; cx < kMapSize; ++cx) {
        visited[(cy * kMapSize + cx) >> 5] |= 1u << (cx & 31);
        sum += cellMaps.cellWords[CellIndex(cx, cy)] & 0x7000;
      }
  }
  benchmark::DoNotOptimize(sum);
}

// Times the search from the map's centre against the plain walk, with its allocations.
void MeasureSiteSearch(benchmark::State& state, CAIPlayer& ai, CGeneric* prototype) {
  std::vector<u32> visited(kMapSize * kMapSize / 32);
  double searchSeconds = 0, plainSeconds = 0;
  i64 sum = 0;
  u64 allocations = 0;
  i32 found = 0;
  for (auto _ : state) {
    i32 x = 0, y = 0;
    const u64 allocationsBefore = gAllocations.load();
    const auto start = Clock::now();
    found += ai.FindBuildingSite(prototype, 128, 128, 0, x, y, 0);
    const auto middle = Clock::now();
    allocations += gAllocations.load() - allocationsBefore;
    PlainSearchWalk(visited, sum);
    const auto end = Clock::now();
    searchSeconds += std::chrono::duration<double>(middle - start).count();
    plainSeconds += std::chrono::duration<double>(end - middle).count();
  }
  const double calls = double(state.iterations());
  state.counters["search_ms_per_call"] = searchSeconds / calls * 1e3;
  state.counters["allocations_per_search"] = double(allocations) / calls;
  state.counters["sites_found"] = found;
  state.counters["ratio_to_plain_walk"] = plainSeconds > 0 ? searchSeconds / plainSeconds : 0;
}

// No building fits anywhere: both passes walk every cell of the playable rectangle. The plain
// walk visits the same cells in a loop with the same visited map.
void BM_FindBuildingSiteWithoutSite(benchmark::State& state) {
  RegisterPlayerClasses();
  AIGame game;
  game.world->borderWidth = 0;
  CPlayer* own = globalPlayers[0]->GetWorldPlayer(0);
  MeasureSiteSearch(state, *static_cast<CAIPlayer*>(own->GetAIPlayer()), nullptr);
  UnregisterPlayerClasses();
}
BENCHMARK(BM_FindBuildingSiteWithoutSite)->Unit(benchmark::kMillisecond);

// The worst case with a real building: every cell holds an object and an editor value, so both
// passes walk the whole rectangle and every cell gets the building's placement test. The plain
// walk is the same as the search's without a building.
void BM_FindBuildingSiteWithPlacementTests(benchmark::State& state) {
  RegisterPlayerClasses();
  AIGame game;
  game.world->borderWidth = 0;
  PlaceableRecords records;
  CPlayer* own = globalPlayers[0]->GetWorldPlayer(0);
  CGeneric* prototype = own->GetPrototypeObject(GetRecordIdByName(SlotBuildingName(0).c_str()));
  const std::vector<u32> words(std::begin(cellMaps.cellWords), std::end(cellMaps.cellWords));
  for (i32 i = 0; i < kMapSize * kMapSize; ++i) {
    cellMaps.cellWords[i] |= u32(kMarkBuilding) << 12;
    cellMaps.cellValue[i] = 1;
  }
  MeasureSiteSearch(state, *static_cast<CAIPlayer*>(own->GetAIPlayer()), prototype);
  std::copy(words.begin(), words.end(), cellMaps.cellWords);
  std::memset(cellMaps.cellValue, 0, sizeof cellMaps.cellValue);
  UnregisterPlayerClasses();
}
BENCHMARK(BM_FindBuildingSiteWithPlacementTests)->Unit(benchmark::kMillisecond);

// The think of the whole game's computer players: from tick 2,500, when both have their bases
// and their forces in the field, over 2,500 ticks. Each think (a script step, the groups'
// updates on alternate ticks, the behaviours on their periods) is clocked by the computer
// players' slot inside the tick; the reference is the same ticks less their thinks. The work
// seen in every measured tick: record types classified, groups formed, requests queued.
constexpr u32 kThinkFrom = 2500;
constexpr u32 kThinkTicks = 2500;

struct CThinkWork {
  i32 least = 1 << 30;
  i32 most = 0;
  void Note(i32 value) {
    least = std::min(least, value);
    most = std::max(most, value);
  }
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

void BM_ComputerPlayersThink(benchmark::State& state) {
  bench_game::CBenchGame game;
  if (!game.Start()) return state.SkipWithError(game.error.c_str());
  while (bench_game::CBenchGame::Now() < kThinkFrom) GameTick(0);
  CThinkWork types, groups, requests;
  double tickSeconds = 0;
  bench_game::thinkClock.Clear();
  for (auto _ : state) {
    for (u32 n = 0; n < kThinkTicks; ++n) {
      const auto start = Clock::now();
      GameTick(0);
      tickSeconds += std::chrono::duration<double>(Clock::now() - start).count();
      i32 classified = 0, formed = 0, queued = 0;
      for (i32 side = 0; side < 2; ++side) {
        CAIPlayer& ai = *bench_game::CBenchGame::AIOf(side);
        classified += ai.typeTable.GetSize();
        for (const CAIGroupList& list : ai.groupLists) formed += list.GetSize();
        queued += ai.requestQueue.GetSize();
      }
      types.Note(classified);
      groups.Note(formed);
      requests.Note(queued);
    }
  }
  const std::vector<double>& thinks = bench_game::thinkClock.thinks;
  const double thinkSeconds = bench_game::thinkClock.total;
  const double restSeconds = tickSeconds - thinkSeconds;
  state.counters["thinks"] = double(thinks.size());
  double playingSeconds = 0;
  for (double seconds : thinks) playingSeconds += seconds;
  state.counters["think_us_per_player_tick"] = thinks.empty() ? 0 : playingSeconds / double(thinks.size()) * 1e6;
  // The median beside the mean: on a shared machine a think the processor is taken from
  // counts whole in the mean, and barely in the median.
  state.counters["think_median_us"] = Percentile(thinks, 0.5) * 1e6;
  state.counters["think_p99_us"] = Percentile(thinks, 0.99) * 1e6;
  state.counters["think_min_us"] = thinks.empty() ? 0 : *std::min_element(thinks.begin(), thinks.end()) * 1e6;
  state.counters["tick_without_think_us"] = restSeconds / kThinkTicks * 1e6;
  state.counters["ratio_think_to_rest_of_tick"] = restSeconds > 0 ? thinkSeconds / restSeconds : 0;
  state.counters["least_types_classified"] = types.least;
  state.counters["least_groups"] = groups.least;
  state.counters["most_groups"] = groups.most;
  state.counters["least_requests_queued"] = requests.least;
  state.counters["most_requests_queued"] = requests.most;
}
BENCHMARK(BM_ComputerPlayersThink)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
