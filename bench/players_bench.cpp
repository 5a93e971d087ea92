// The player tick of 16 players with 1,000 stub units each on their tick lists, money shared
// over the bank and 100 storage buildings, the production tick of 64 queues of 20 orders, the
// site test against 200 bought buildings, and a save and load of 16 slots in 4 worlds holding
// 10,000 object references. Each prints its ratio to a reference measured in the same run: the
// bare loop over the same objects, summing 100 ints, summing one int per order or site, and the
// same number of references written and read as plain u32 tokens.
//
// Then the supply choice over 200 depots and 100 supply units (against summing the 20,000
// pair distances), the catalog rebuilt from 2,000 records, a save and load and a sort of
// 1,000 saved units, and the tick of 100 object jobs of 10 objects; the last four against
// copying the same number of words or visiting the same number of objects. A script's sort of
// 500 saved units goes against std::sort of the same records.
//
// Last, the count of a player's units by kind mask over 1,000 units (goal: 20 us), against
// the plain loop over the same list that only reads each unit's active flag.
#include <benchmark/benchmark.h>


#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_records.h"
#include "buildings/building.h"
#include "gamedata/cell_distance.h"
#include "objects/commandable_object.h"
#include "players/player_catalog.h"
#include "players/saved_unit_buffers.h"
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
#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "gamedata/record_values.h"
#include "core/object_list.h"
#include "natives/player/unit_kind_mask.h"

namespace {

using Clock = std::chrono::steady_clock;

// The stub is counted by reference like other game objects: the creator holds one reference from
// the start and drops it with Release. Its ticks field has two uses, a running sum in the tick
// benchmark and an index into the stored money in the money benchmark.
class TStubUnit : public CGeneric {
 public:
  TStubUnit() { Initialize(); }
  i32 Tick(u32 tickFlags) override {
    // The low bit is forced on, so even a tick with flags 0 changes the object; the benchmark's
    // flags of 2 add 3 per call.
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

// Save and Load call the CFlagObject versions directly and pass over CLevel's own, which keeps the
// worlds' share of the slot benchmark's stream small. The two must skip the same level of the
// class, or the reader would lose its place in the stream.
class TBareLevel : public CLevel {
 public:
  bool Save(CStream& stream) override { return CFlagObject::Save(stream); }
  bool Load(CStream& stream) override { return CFlagObject::Load(stream); }
};

// Fills the global world and player tables for as long as the object lives. The tables are shared
// by the whole program, so two Game objects must not exist at the same time: the second would
// overwrite the first one's pointers, and either destructor would empty the tables for both.
struct Game {
  Game(i32 worldCount, i32 referencesPerPlayer) {
    for (i32 w = 0; w < worldCount; ++w) {
      auto* level = new TBareLevel;
      // The worlds lie side by side along x, each 64 wide and 64 high: world 1 covers x from 64 to
      // 128 and y from 0 to 64.
      level->SetRectangle(64 * w, 0, 64 * w + 64, 64);
      worlds[w] = level;
    }
    for (i32 n = 0; n < kPlayerSlotCount; ++n) {
      globalPlayers[n] = new CGlobalPlayer;
      // Each slot gets its own bit as its mask, so slot 3 has 8; the 16-bit type has room for
      // exactly the 16 slots.
      globalPlayers[n]->Init(u16(1u << n), n, 0, kPlayerComputer, 0, u"");
      // A slot may have no player in some world; the null test in the inner loop's condition skips
      // those entries.
      for (CPlayer* player : globalPlayers[n]->worldPlayers)
        for (i32 i = 0; player && i < referencesPerPlayer; ++i) {
          auto* reference = new TStubReference;
          player->waitingSupplyRequests.Add(CObjectRef<>(reference));
          // The request list now holds its own reference, so dropping the creator's leaves the
          // list as the holder and the object goes away with the player.
          reference->Release();
        }
    }
  }
  ~Game() { DeleteTables(); }
  // Static because the slot benchmark calls it in the middle of a run to destroy the saved objects
  // while its Game object still exists. Every entry is set to null after its delete, so the
  // destructor can run it again over whatever the tables hold by then, empty or reloaded.
  static void DeleteTables() {
    for (CGlobalPlayer*& slot : globalPlayers) {
      delete slot;
      slot = nullptr;
    }
    for (CLevel*& world : worlds) {
      delete world;
      world = nullptr;
    }
    // The current world may be one of those just deleted, so the pointer must not outlive them.
    currentWorld = nullptr;
  }
};

// Both halves call the same Tick on the same 16,000 units, so the ratio shows what the player's
// list handling adds to the bare virtual calls. The bare loop runs second and finds the units
// already in the cache as far as they fit.
void BM_PlayerTick(benchmark::State& state) {
  constexpr i32 kUnits = 1000;
  Game game(1, 0);
  std::vector<TStubUnit*> units;
  for (CGlobalPlayer* slot : globalPlayers)
    for (i32 i = 0; i < kUnits; ++i) {
      auto* unit = new TStubUnit;
      slot->worldPlayers[0]->AddToTickList(unit);
      units.push_back(unit);
      // From here the tick list keeps the unit alive. The vector holds plain pointers, valid until
      // the Game object deletes the players at the end of the function.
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
  // One pass of 16,000 units is counted per iteration although the loop ticks each unit twice, so
  // the library's items per second also carries the time of the bare loop. The ratio below is free
  // of this.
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
  i32 GetStorageCapacity(CGeneric&) override { return kCapacity; }
  // As the buildings serve it: one visit reads and writes the store once.
  i32 MoveStoredMoney(CGeneric& building, i32 wanted, bool storing, bool& hasRoom) override {
    // The limit is the free space when storing and the money held when taking out. With 10,007
    // held and 10,007 wanted back, the limit equals the wish, so the whole amount moves but
    // hasRoom is false: it means that something is left over after the move, not that the wish was
    // met.
    i32& held = stored[Index(building)];
    const i32 limit = storing ? kCapacity - held : held;
    hasRoom = limit > wanted;
    const i32 take = hasRoom ? wanted : limit;
    held += storing ? take : -take;
    return take;
  }
  static constexpr i32 kCapacity = 1 << 20;
  // The cast is valid because every building in this benchmark is a TStubUnit. Its ticks value is
  // the index, so these objects must not be ticked, or they would point at another store or past
  // the end of the vector.
  static size_t Index(CGeneric& building) { return size_t(static_cast<TStubUnit&>(building).ticks); }
  std::vector<i32> stored;
};

// One AddMoney and one SpendMoney over the bank and 100 storage buildings, against summing
// 100 ints.
void BM_MoneyOverStores(benchmark::State& state) {
  constexpr i32 kStores = 100;
  TBenchStores stores;
  stores.stored.assign(kStores, 0);
  // The stub is a local object behind a global hook, so the hook is cleared at the end of the
  // function before the stub goes out of scope.
  playerObjectQueries.Install(&stores);
  CPlayer player;
  player.bankCapacity = 1 << 20;
  std::vector<TStubUnit*> buildings;
  for (i32 i = 0; i < kStores; ++i) {
    auto* building = new TStubUnit;
    // Numbers the buildings 0 to 99 to match the entries of the stored vector, before the player
    // gets to see the building and may ask for its money.
    building->ticks = u32(i);
    player.AddBuildingCount(*building);
    buildings.push_back(building);
  }
  std::vector<i32> values(kStores, 7);
  double moneySeconds = 0, sumSeconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(player.AddMoney(10007, 0));
    // The amount just added is asked back, so money does not pile up from one iteration to the
    // next and the stores do not drift towards their capacity.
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
  // The order matters here: the player lets go of its buildings while they and the query stub
  // still exist, then the creator's references are dropped, and the hook is cleared last.
  player.ReleaseLinks();
  for (TStubUnit* building : buildings) building->Release();
  playerObjectQueries.Install(nullptr);
}
BENCHMARK(BM_MoneyOverStores);

// Every order of 64 queues of 20 started orders advances one tick; none completes.
void BM_TickProduction(benchmark::State& state) {
  constexpr i32 kQueues = 64, kOrders = 20;
  CPlayer player;
  player.productionPoints.Add(CMapPos{10, 10, 0});
  // Index 0 refers to the production point added just above; the list must have that entry before
  // the index can name it.
  player.activeProductionPoint = 0;
  for (i32 q = 0; q < kQueues; ++q) {
    CProductionQueue& queue = player.productionQueues.InsertNew(q);
    // Gives every queue a different nonzero key in the upper 16 bits: queue 0 has 0x10000 and
    // queue 63 has 0x400000.
    queue.typeKey = u32(q + 1) << 16;
    queue.productionTicks = 1 << 30;
    for (i32 n = 0; n < kOrders; ++n) {
      CPurchaseOrder& order = queue.orders.AddNew();
      // About a billion ticks, far more than the benchmark runs, so the orders stay in their
      // queues and every iteration does the same work.
      order.productionTicks = 1 << 30;
      // The orders start at different stages, the first one furthest ahead: order 0 begins at
      // 20,000 and order 19 at 1,000.
      order.progress = (kOrders - n) * 1000;
    }
  }
  std::vector<i32> values(kQueues * kOrders, 3);
  double tickSeconds = 0, sumSeconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    player.TickProduction();
    const auto middle = Clock::now();
    i64 sum = 0;
    for (i32 value : values) sum += value;
    benchmark::DoNotOptimize(sum);
    const auto end = Clock::now();
    tickSeconds += std::chrono::duration<double>(middle - start).count();
    sumSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["ratio_to_summing_1280_ints"] = sumSeconds > 0 ? tickSeconds / sumSeconds : 0;
}
BENCHMARK(BM_TickProduction);

// Hands the question on to the real test of CBuilding, unpacking the two footprints into its
// arguments, so the benchmark times the cell test the game itself uses and not a stub's answer.
class TBenchFootprints : public IPlayerObjectQueries {
 public:
  bool FootprintsOverlap(i32 x1, i32 y1, i32 layer1, const CFootprint& a, i32 x2, i32 y2,
                         i32 layer2, const CFootprint& b) override {
    return CBuilding::FootprintsOverlap(x1, y1, layer1, a.occupiedMask, a.secondMask, a.anchorX,
                                        a.anchorY, x2, y2, layer2, b.occupiedMask, b.secondMask,
                                        b.anchorX, b.anchorY);
  }
};

// A 3 x 3 footprint against 100 sites in a building queue and 100 on their way, four of them
// close enough for the cell-by-cell test.
void BM_IsSiteTaken(benchmark::State& state) {
  constexpr i32 kSites = 200;
  // Three neighbouring bits are set in each of three successive bytes, which makes the nine cells
  // of the footprint.
  constexpr u64 kThreeByThree = 0x1C1C1C00ull;
  TBenchFootprints footprints;
  playerObjectQueries.Install(&footprints);
  CPlayer player;
  CProductionQueue& queue = player.productionQueues.InsertNew(0);
  queue.typeKey = 1u << 16;
  queue.buildingFlag = 1;
  for (i32 n = 0; n < kSites; ++n) {
    CPurchaseOrder order;
    // The sites form a grid of 50 columns, 4 cells apart, and 4 rows, 8 cells apart: n = 71 lands
    // at x = 104, y = 28. Even n go to the queue and odd n to the deliveries, so both lists are
    // searched.
    order.site = CMapPos{u16(20 + 4 * (n % 50)), u16(20 + 8 * (n / 50)), 0};
    order.occupiedMask = kThreeByThree;
    order.footprintX = order.footprintY = 2;
    (n % 2 ? player.deliveries.Add(order) : queue.orders.Add(order));
  }
  std::vector<i32> values(kSites, 5);
  double siteSeconds = 0, sumSeconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    // The tested site lies between four grid sites, x 100 and 104, y 28 and 36. It is 2 cells from
    // them in x but 4 in y, and footprints of three rows cannot meet at that distance, so no
    // overlap ends the search early.
    benchmark::DoNotOptimize(player.IsSiteTaken(102, 32, 0, kThreeByThree, 0, 2, 2));
    const auto middle = Clock::now();
    i64 sum = 0;
    for (i32 value : values) sum += value;
    benchmark::DoNotOptimize(sum);
    const auto end = Clock::now();
    siteSeconds += std::chrono::duration<double>(middle - start).count();
    sumSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["ratio_to_summing_200_ints"] = sumSeconds > 0 ? siteSeconds / sumSeconds : 0;
  playerObjectQueries.Install(nullptr);
}
BENCHMARK(BM_IsSiteTaken);

// Times a full round trip: write worlds and slots, destroy them, read them back. The destruction
// in between lies inside the measured span and is part of the ratio.
void BM_SaveAndLoadSlots(benchmark::State& state) {
  RegisterPlayerClasses();
  CClassRecord levelClass, referenceClass;
  FillClassRecord<TBareLevel>(levelClass, kClassLevel);
  FillClassRecord<TStubReference>(referenceClass, TStubReference::kClassId);
  // The reader creates objects by their class id, so both stub classes must be registered before
  // the first load. The records are local variables and are unregistered before the function ends.
  RegisterClass(levelClass);
  RegisterClass(referenceClass);
  constexpr i32 kReferences = 10000;
  // The division rounds down: 10,000 over 64 players gives 156 references each, 9,984 in all,
  // while the plain token loop below handles the full 10,000 pairs.
  const i32 perPlayer = kReferences / (kPlayerSlotCount * kWorldCount);
  double slotSeconds = 0, tokenSeconds = 0;
  for (auto _ : state) {
    // Pausing affects the library's own time alone. The ratio comes from the clock readings below,
    // which start after the game has been built.
    state.PauseTiming();
    auto* game = new Game(kWorldCount, perPlayer);
    state.ResumeTiming();
    const auto start = Clock::now();
    u8* data = nullptr;
    u32 size = 0;
    {
      CArchiveStream out(new CMemoryStream(&data, &size, kModeWrite));
      // The worlds go into the stream ahead of the slots, and the loading block reads them back in
      // that same order.
      for (CLevel* world : worlds) out.WriteObjectRef(world);
      SavePlayerSlots(out);
      // The stream is closed before the reading block opens data and size, which the memory stream
      // fills for its caller.
      out.Close();
    }
    // Empties the tables, so that the load has to build every world and slot anew and cannot find
    // the old ones in place.
    Game::DeleteTables();
    {
      CArchiveStream in(new CMemoryStream(&data, &size, kModeRead));
      // Taken before anything is read, so LoadPlayerSlots receives the head of the live list as it
      // stood ahead of this load.
      CGlobalPlayer* const newestBefore = CGlobalPlayer::liveSlots;
      for (CLevel*& world : worlds) world = ReadObjectAs<CLevel>(in, kClassLevel);
      if (!LoadPlayerSlots(in, newestBefore).ok) state.SkipWithError("the slots did not load");
    }
    const auto middle = Clock::now();
    u8* tokens = nullptr;
    u32 tokenSize = 0;
    {
      CMemoryStream out(&tokens, &tokenSize, kModeWrite);
      // Each reference becomes two words, a running number and a class id, so the loop that reads
      // them back runs over 20,000 values.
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
    // The tables are global, so deleting the old Game object frees the worlds and slots that were
    // just loaded; the saved ones went with DeleteTables above.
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

// The wall times of a piece of work and of its reference, run one after the other, summed
// over the iterations; the work's mean in the given unit and the ratio go to the counters.
struct CPairedTimes {
  template <class Work, class Reference>
  void Run(Work&& work, Reference&& reference) {
    // The middle reading ends the work and starts the reference at once, so the two spans leave no
    // gap, and a slow spell of the machine tends to touch both.
    const auto start = Clock::now();
    work();
    const auto middle = Clock::now();
    reference();
    const auto end = Clock::now();
    workSeconds += std::chrono::duration<double>(middle - start).count();
    referenceSeconds += std::chrono::duration<double>(end - middle).count();
  }
  // Call it after the benchmark loop, when the iteration count is final. As an example, 0.5 s of
  // work over 1,000 iterations with 1e6 units per second reports a mean of 500. A reference that
  // took no measurable time gives a ratio of 0 instead of a division by zero.
  void Report(benchmark::State& state, const char* meanName, double unitsPerSecond,
              const char* ratioName) const {
    state.counters[meanName] = workSeconds * unitsPerSecond / double(state.iterations());
    state.counters[ratioName] = referenceSeconds > 0 ? workSeconds / referenceSeconds : 0;
  }
  double workSeconds = 0;
  double referenceSeconds = 0;
};

// Depots of kind 1 that work and cover nobody.
class TBenchDepots : public IPlayerObjectQueries {
 public:
  i32 GetFunctionKind(CGeneric&) override { return 1; }
  i32 IsOperational(CGeneric&) override { return 1; }
};

// Active and with a crew that can drive, set in the constructor so that every supply unit starts
// in the same state.
class TBenchCarrier : public CCommandableObject {
 public:
  TBenchCarrier() {
    Initialize();
    flags |= kFlagActive;
    crewFlags |= kCrewCanDrive;
  }
};

// The object vector has three parts: entries 0 to 199 are depots, 200 to 299 supply units, and
// entry 300, which goes into neither list, is the unit that asks for supply. The reference loop
// relies on this layout.
void BM_FindSupplyBuilding(benchmark::State& state) {
  constexpr i32 kDepots = 200, kCarriers = 100;
  TBenchDepots depots;
  playerObjectQueries.Install(&depots);
  CPlayer player;
  std::vector<CGeneric*> objects;
  for (i32 i = 0; i < kDepots + kCarriers + 1; ++i) {
    CGeneric* object = nullptr;
    if (i >= kDepots && i < kDepots + kCarriers)
      object = new TBenchCarrier;
    else
      object = new TStubUnit;
    object->flags |= kFlagActive;
    // Spreads the objects in a fixed pattern that is the same in every run. Entry 300 gets x =
    // 3000 + 29,100 % 20,000 = 12,100; the largest possible value, 24,999, still fits 16 bits.
    object->position = {u16(3000 + 97 * i % 20000), u16(5000 + 131 * i % 20000), 0};
    if (i < kDepots)
      AddToObjectList(player.buildings, object);
    else if (i < kDepots + kCarriers)
      AddToObjectList(player.supplyUnits, object);
    objects.push_back(object);
  }
  CGeneric* requester = objects.back();
  CPairedTimes times;
  for (auto _ : state)
    times.Run([&] { benchmark::DoNotOptimize(player.FindSupplyBuilding(requester, nullptr)); },
              [&] {
                i64 sum = 0;
                for (i32 b = 0; b < kDepots; ++b)
                  for (i32 c = 0; c < kCarriers; ++c)
                    sum += OctagonalDistance(
                        i32(objects[b]->position.x) - objects[kDepots + c]->position.x,
                        i32(objects[b]->position.y) - objects[kDepots + c]->position.y);
                benchmark::DoNotOptimize(sum);
              });
  times.Report(state, "us_per_choice", 1e6, "ratio_to_distance_sum");
  // The player's lists go first, while the vector's references still keep every object alive;
  // after that each object loses its last reference here.
  DeleteObjectList(player.buildings);
  DeleteObjectList(player.supplyUnits);
  for (CGeneric* object : objects) object->Release();
  playerObjectQueries.Install(nullptr);
}
BENCHMARK(BM_FindSupplyBuilding)->Unit(benchmark::kMicrosecond);

// 2,000 records in 20 groups of race 1 over the five kinds, each needing two research items
// of a chain of 50.
testing_support::ParFile CatalogRecords() {
  using namespace testing_support;
  ParFile file;
  const u32 kinds[] = {1, 2, 3, 4, 6};
  for (i32 g = 0; g < 20; ++g) {
    // The five kinds take turns over the 20 groups, so each kind gets 4 groups and 400 records.
    ParGroup group{1, kinds[g % 5], {}};
    for (i32 r = 0; r < 100; ++r) {
      ParRecord record = ObjectRecord("R" + std::to_string(g * 100 + r), kClassUnit, 100);
      // Record 10 of a group needs T10 and T20, since 70 % 50 is 20. The two names can coincide:
      // record 25 names T25 twice.
      record.research = {"T" + std::to_string(r % 50), "T" + std::to_string((r * 7) % 50)};
      group.records.push_back(record);
    }
    file.groups.push_back(group);
  }
  for (i32 t = 0; t < 50; ++t) {
    ParResearch item;
    item.race = 1;
    item.name = "T" + std::to_string(t);
    item.values[1] = u32(t);
    // T0 needs nothing and every other item needs the one before it, so T49 stands at the end of a
    // chain of 50.
    if (t > 0) item.prerequisites = {"T" + std::to_string(t - 1)};
    file.research.push_back(item);
  }
  return file;
}

void BM_CatalogRebuild(benchmark::State& state) {
  COneFileSource source;
  LoadBenchRecords(source, CatalogRecords());
  CGlobalPlayer slot;
  slot.Init(2, 1, 1, kPlayerComputer, 0, u"");
  CPlayerCatalog& catalog = *slot.GetCatalog();
  // Seven words for each of the 2,000 records, the size of the copy that serves as reference.
  std::vector<u32> words(2000 * 7);
  std::vector<u32> copied(words.size());
  CPairedTimes times;
  for (auto _ : state)
    times.Run(
        [&] {
          // Set again on each pass, so that every Update starts from the same flagged state and
          // not from what the previous one left behind.
          catalog.catalogFlags = 1;
          catalog.Update(0);
        },
        [&] {
          for (size_t i = 0; i < words.size(); ++i) copied[i] = words[i] + 1;
          benchmark::DoNotOptimize(copied.data());
        });
  // The five lists together must hold all 2,000 records; otherwise the time would belong to a
  // smaller job. The test looks at the catalog as the last iteration left it.
  if (catalog.units.GetSize() + catalog.weapons.GetSize() + catalog.ammunition.GetSize() +
          catalog.buildings.GetSize() + catalog.plainTypes.GetSize() !=
      2000)
    state.SkipWithError("the catalog missed records");
  times.Report(state, "ms_per_rebuild", 1e3, "ratio_to_word_copy");
  UnloadBenchRecords();
}
BENCHMARK(BM_CatalogRebuild)->Unit(benchmark::kMillisecond);

// Appends count units to the buffer with key 1, which is created if absent.
void FillSavedUnits(CSavedUnitBuffers& buffers, i32 count) {
  CSavedUnitArray& units = buffers.FindOrAdd(1).units;
  for (i32 i = 0; i < count; ++i) {
    SavedUnitRecord& unit = units.AddNew().unit;
    // Shuffles the hit points without a random generator: units 0, 1 and 2 get 0, 919 and 838. As
    // 7919 and 1000 share no factor, the first 1,000 units all differ, so a sort by hit points
    // meets no ties, whereas the experience levels repeat every nine units.
    unit.hitPoints = u32(i * 7919 % 1000);
    unit.maxHitPoints = 1000;
    unit.experienceLevel = u32(i % 9);
  }
}

void BM_SavedUnitsSaveAndLoad(benchmark::State& state) {
  constexpr i32 kUnits = 1000;
  CSavedUnitBuffers buffers;
  FillSavedUnits(buffers, kUnits);
  // Comes to 55 words per unit, so the reference writes and reads 55,000 words for the 1,000
  // units.
  constexpr u32 kWordsPerUnit = 8 + 5 * 9 + 2;
  CPairedTimes times;
  for (auto _ : state) {
    u8* data = nullptr;
    u32 size = 0;
    u8* words = nullptr;
    u32 wordSize = 0;
    times.Run(
        [&] {
          {
            CArchiveStream out(new CMemoryStream(&data, &size, kModeWrite));
            buffers.Save(out);
            out.Close();
          }
          CSavedUnitBuffers loaded;
          CArchiveStream in(new CMemoryStream(&data, &size, kModeRead));
          loaded.Load(in);
          // A failed or short load must not pass as a fast one, so both the stream state and the
          // number of units are checked.
          if (in.GetState() != kStreamGood || loaded.CountOf(1) != kUnits)
            state.SkipWithError("the buffers did not load");
        },
        [&] {
          CMemoryStream out(&words, &wordSize, kModeWrite);
          for (u32 i = 0; i < kUnits * kWordsPerUnit; ++i) out.WriteU32(i);
          out.Close();
          CMemoryStream in(&words, &wordSize, kModeRead);
          u32 value = 0;
          for (u32 i = 0; i < kUnits * kWordsPerUnit; ++i) in.ReadU32(value);
          benchmark::DoNotOptimize(value);
        });
    delete[] data;
    delete[] words;
  }
  times.Report(state, "ms_per_save_and_load", 1e3, "ratio_to_plain_words");
}
BENCHMARK(BM_SavedUnitsSaveAndLoad)->Unit(benchmark::kMillisecond);

void BM_SavedUnitsSort(benchmark::State& state) {
  constexpr i32 kUnits = 1000;
  CPairedTimes times;
  for (auto _ : state) {
    state.PauseTiming();
    // The sort leaves its array in order, so each iteration needs a freshly filled buffer;
    // building it is kept out of the library's time.
    CSavedUnitBuffers buffers;
    FillSavedUnits(buffers, kUnits);
    CSavedUnitArray& units = buffers.Find(1)->units;
    state.ResumeTiming();
    // The reference reads once each pair a selection sort compares.
    times.Run([&] { SortSavedUnits(units, 2 | 4 | 8); },
              [&] {
                u64 sum = 0;
                // Visits 1,000 * 999 / 2 = 499,500 pairs. It runs after the sort, but the sum does
                // not depend on the order of the units.
                for (i32 i = 0; i < kUnits; ++i)
                  for (i32 j = i + 1; j < kUnits; ++j) sum += units[i].unit.hitPoints ^ units[j].unit.hitPoints;
                benchmark::DoNotOptimize(sum);
              });
  }
  times.Report(state, "ms_per_sort", 1e3, "ratio_to_pair_scan");
}
BENCHMARK(BM_SavedUnitsSort)->Unit(benchmark::kMillisecond);

// The sort a script asks for with SortSavedUnitsBuffer (goal: at most 1 ms for 500 records),
// against std::sort of the same records by hit points.
void BM_SortSavedUnitsBuffer(benchmark::State& state) {
  constexpr i32 kUnits = 500;
  CPairedTimes times;
  for (auto _ : state) {
    state.PauseTiming();
    CGlobalPlayer slot;
    FillSavedUnits(slot.savedUnitBuffers, kUnits);
    std::vector<SavedUnitRecord> plain;
    // The copy is made before the slot's buffer is sorted, so std::sort gets the same shuffled
    // records and not a finished order.
    for (const CSavedUnitEntry& entry : slot.savedUnitBuffers.Find(1)->units) plain.push_back(entry.unit);
    state.ResumeTiming();
    times.Run([&] { slot.SortSavedUnitsBuffer(1, 1 | 8); },
              [&] {
                // Descending, the highest hit points first.
                std::sort(plain.begin(), plain.end(), [](const SavedUnitRecord& a, const SavedUnitRecord& b) {
                  return a.hitPoints > b.hitPoints;
                });
                benchmark::DoNotOptimize(plain.data());
              });
  }
  times.Report(state, "ms_per_sort", 1e3, "ratio_to_std_sort");
}
BENCHMARK(BM_SortSavedUnitsBuffer)->Unit(benchmark::kMillisecond);

void BM_TickObjectJobs(benchmark::State& state) {
  constexpr i32 kJobs = 100, kObjects = 10;
  CPlayer player;
  std::vector<TStubUnit*> dropped;
  for (i32 j = 0; j < kJobs; ++j) {
    // The id starts at -1, which opens a new job on the first call; the returned id then sends the
    // remaining nine objects to that same job.
    i32 id = -1;
    for (i32 k = 0; k < kObjects; ++k) {
      auto* object = new TStubUnit;
      object->flags |= kFlagActive;
      id = player.AddJobObject(nullptr, object, id, 1);
      dropped.push_back(object);
    }
  }
  CPairedTimes times;
  for (auto _ : state)
    times.Run([&] { player.TickObjectJobs(); },
              [&] {
                u32 active = 0;
                for (TStubUnit* object : dropped) active += object->flags & kFlagActive;
                benchmark::DoNotOptimize(active);
              });
  // A job that ended would leave later ticks with less to do, so all 100 must still be there after
  // the loop.
  if (player.objectJobs.GetSize() != kJobs) state.SkipWithError("the jobs ended");
  times.Report(state, "us_per_tick", 1e6, "ratio_to_flag_visit");
  // The jobs are removed before the objects lose the references held by this function.
  player.objectJobs.RemoveAll();
  for (TStubUnit* object : dropped) object->Release();
}
BENCHMARK(BM_TickObjectJobs)->Unit(benchmark::kMicrosecond);

// Strikes: 1,000 projectiles scheduled, the tick's walk over 10,000 pending ones, a warning
// near a target and a completed statistics record of a player with 1,000 units and 200
// buildings in a 256 x 256 world; against copying as many entries or visiting as many objects.
testing_support::ParFile StrikeRecords() {
  testing_support::ParFile file;
  testing_support::ParRecord shell = testing_support::ObjectRecord("Shell", kClassProjectile, 100);
  shell.fields[39] = testing_support::Num(1);
  file.groups.push_back(testing_support::ParGroup{0, 1, {shell}});
  return file;
}

// Member order matters. The game member is built before the constructor body, which needs world 0
// and slot 2 to exist. At the end the destructor body unloads the records first, then the game
// goes, and the source, declared ahead of it, goes last.
struct StrikeWorld {
  StrikeWorld() : game(1, 0) {
    // Replaces the 64 x 64 rectangle that Game gave the world.
    worlds[0]->SetRectangle(0, 0, kMapSize, kMapSize);
    LoadBenchRecords(source, StrikeRecords());
    BuildMathTables();
    player = globalPlayers[2]->worldPlayers[0];
  }
  ~StrikeWorld() { UnloadBenchRecords(); }
  COneFileSource source;
  Game game;
  CPlayer* player = nullptr;
  const CMapPos source_{u16(90 * 256), u16(100 * 256), 0};
  // 100 * 256 + 128 = 25,728, half a cell past the corner of cell 100 at 256 units per cell.
  const CMapPos target{u16(100 * 256 + 128), u16(100 * 256 + 128), 0};
};

void BM_ScheduleProjectileStrike(benchmark::State& state) {
  StrikeWorld world;
  // Looked up once ahead of the loop, so the search by name is not part of the measured time.
  const i32 shell = GetRecordIdByName("Shell");
  std::vector<CActiveStrike> copies(1000);
  CPairedTimes times;
  for (auto _ : state) {
    times.Run(
        [&] {
          world.player->ScheduleProjectileStrike(world.source_, world.target, shell, 1000, 5, 100, 0, 0);
        },
        [&] {
          // Reads back the strikes just scheduled, so the call above must have left at least 1,000
          // entries in the list.
          for (i32 n = 0; n < 1000; ++n) copies[size_t(n)] = world.player->strikes[n];
          benchmark::DoNotOptimize(copies.data());
        });
    // Without this the list would grow by the strikes of every iteration and later passes would
    // run on a longer one.
    world.player->strikes.RemoveAll();
  }
  times.Report(state, "us_per_1000", 1e6, "ratio_to_copying_1000");
}
BENCHMARK(BM_ScheduleProjectileStrike)->Unit(benchmark::kMicrosecond);

void BM_PendingStrikeWalk(benchmark::State& state) {
  StrikeWorld world;
  for (i32 n = 0; n < 10000; ++n)
    world.player->strikes.Add(CActiveStrike{1 << 30, 0, world.target, GetRecordIdByName("Shell"), 0});
  std::vector<i32> countdowns(10000, 1 << 30);
  CPairedTimes times;
  for (auto _ : state) {
    // This is the player's whole tick, so the figure includes its other work besides the walk. The
    // countdowns of 1 << 30 do not run out during the benchmark, so all strikes stay pending.
    times.Run([&] { world.player->Tick(0); },
              [&] {
                for (i32& countdown : countdowns) --countdown;
                benchmark::DoNotOptimize(countdowns.data());
              });
  }
  times.Report(state, "us_per_tick", 1e6, "ratio_to_counting_down_10000");
}
BENCHMARK(BM_PendingStrikeWalk)->Unit(benchmark::kMicrosecond);

void BM_WarnPlayersNearStrike(benchmark::State& state) {
  StrikeWorld world;
  // Sets all sixteen player bits in one block, so every slot is a candidate for the warning.
  for (i32 n = 0; n < 16; ++n) cellMaps.blockPlayerMask[BlockIndex(25, 25)] |= u16(1u << n);
  u32 sum = 0;
  CPairedTimes times;
  for (auto _ : state) {
    times.Run([&] { world.player->WarnPlayersNearStrike(10, 100, 100, 0); },
              [&] {
                // Reads the 3 x 3 blocks around the marked one, from 24 to 26 both ways: b = 5 is
                // block 26, 25.
                for (i32 b = 0; b < 9; ++b) sum += cellMaps.blockPlayerMask[BlockIndex(24 + b % 3, 24 + b / 3)];
                benchmark::DoNotOptimize(sum);
              });
  }
  times.Report(state, "us_per_warning", 1e6, "ratio_to_reading_9_masks");
}
BENCHMARK(BM_WarnPlayersNearStrike)->Unit(benchmark::kMicrosecond);

// A player no local user hears: every event stops at the routing. No reference: the refusal
// reads the player's interface and local flag, too little to time apart from the loop, so the
// benchmark's own time per event is the figure.
void BM_RefusedTalkEvent(benchmark::State& state) {
  StrikeWorld world;
  world.player->SetInterface(nullptr);
  world.player->globalPlayer->localFlag = 0;
  for (auto _ : state) world.player->PlayTalkEventAt(0, world.target, 1);
  state.SetLabel("no reference: the refusal reads two words, too little to time apart");
}
BENCHMARK(BM_RefusedTalkEvent);

void BM_FillStatistics(benchmark::State& state) {
  StrikeWorld world;
  std::vector<TStubUnit*> objects;
  for (i32 n = 0; n < 1200; ++n) {
    auto* object = new TStubUnit;
    object->flags |= kFlagActive | 4;
    // The first 1,000 objects go to the units and the last 200 to the buildings.
    AddToObjectList(n < 1000 ? *world.player->GetUnits() : *world.player->GetBuildings(), object);
    objects.push_back(object);
    // The player's lists now keep the objects alive; the plain pointers in the vector are good for
    // as long as the StrikeWorld exists.
    object->Release();
  }
  u32 visits = 0;
  CPairedTimes times;
  for (auto _ : state) {
    times.Run([&] { benchmark::DoNotOptimize(world.player->FillStatistics().score); },
              [&] {
                for (TStubUnit* object : objects) visits += object->flags;
                benchmark::DoNotOptimize(visits);
              });
  }
  times.Report(state, "us_per_fill", 1e6, "ratio_to_visiting_1200");
}
BENCHMARK(BM_FillStatistics)->Unit(benchmark::kMicrosecond);

// A unit that stands on the map: unarmed, of movement kind 0 (it has no record).
class TMaskUnit : public CGeneric {
 public:
  TMaskUnit() {
    Initialize();
    flags |= kFlagActive;
  }
  // Reports the unit class, so code that asks for the class id takes this stub for a unit.
  u32 GetClassId() const override { return kClassUnit; }
};

void BM_CountUnitsOfMask(benchmark::State& state) {
  constexpr i32 kUnits = 1000;
  CPlayer player;
  for (i32 i = 0; i < kUnits; ++i) {
    auto* unit = new TMaskUnit;
    AddToObjectList(player.units, unit);
    unit->Release();
  }
  double countSeconds = 0, loopSeconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    // Handed to the count by name and started at 0 on each pass, so nothing carries over between
    // iterations.
    u64 walked = 0;
    benchmark::DoNotOptimize(CountUnitsOfMask(player, 0x1001, walked));
    const auto middle = Clock::now();
    i32 active = 0;
    // Goes through the player's own list and not a copied vector, so both sides pay for the same
    // access to the objects and the ratio shows the cost of the mask test.
    for (i32 i = 0; i < player.units->GetSize(); ++i)
      active += AsGenericOrNull((*player.units)[i].Get())->IsActive() ? 1 : 0;
    benchmark::DoNotOptimize(active);
    const auto end = Clock::now();
    countSeconds += std::chrono::duration<double>(middle - start).count();
    loopSeconds += std::chrono::duration<double>(end - middle).count();
  }
  const double iterations = double(state.iterations());
  state.counters["us_per_count"] = iterations > 0 ? countSeconds * 1e6 / iterations : 0;
  state.counters["ratio_to_plain_loop"] = loopSeconds > 0 ? countSeconds / loopSeconds : 0;
}
BENCHMARK(BM_CountUnitsOfMask);

}  // namespace
