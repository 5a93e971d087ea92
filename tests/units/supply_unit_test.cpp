// The supply unit's route: what fits its capacity, the order it serves in, what it hands back
// when it unloads at its depot, and its stream form.
#include "units/supply_unit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "buildings/building.h"
#include "buildings/building_fixture.h"
#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "core/object_list.h"
#include "core/transfer.h"
#include "effects/mine.h"
#include "gamedata/path_regions.h"
#include "gamedata/route_search.h"
#include "gamedata/worlds.h"
#include "objects/free_objects.h"
#include "objects/player_record.h"
#include "support/block_list_archive.h"
#include "support/path_maps.h"
#include "support/saved_bytes.h"
#include "support/supply_unit_bytes.h"
#include "units/miner.h"
#include "units/movement_budgets.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

// Builds the small world the tests below share: records for trucks, gunners, a depot, a miner and
// a mine, and one player in owner slot 3. Helpers create objects from those records and note each
// in kept, so the fixture holds a reference to it until the destructor takes it off the map and
// releases it.
class SupplyUnitTest : public UnitTest {
 protected:
  // The truck's record is changed step by step and then copied, so a value set before a copy
  // reaches FlyTruck and FarTruck too. A value meant for the plain truck alone has to be set after
  // both copies are taken.
  SupplyUnitTest() {
    classes.Add<CSupplyUnit>(kClassSupplyUnit).Add<CBuilding>(kClassBuilding).Add<TWeapon>(kClassWeapon);
    ParRecord truck = UnitRecordOf("Truck", kGroundMovement);
    truck.fields[0] = Num(kClassSupplyUnit);
    // The field list is lengthened before the supply values are written by index, because indexing
    // does not grow it.
    truck.fields.resize(116, Num(0));
    truck.fields[kValueSupplyCapacity] = Num(10);
    ParRecord shell = ProjectileRecord("Shell", 1, 1);
    // The price of 5 per shell is what the refund test counts with: 6 shells give back 30.
    shell.fields[kValuePrice] = Num(5);
    shell.fields[41] = Num(1);
    ParRecord gunner = VehicleRecord("Gunner", kClassOwnedObject);
    Link(gunner, 45, "Gun");
    ParRecord twin = VehicleRecord("Twin", kClassOwnedObject);
    Link(twin, 45, "Gun");
    // Twin carries the same gun twice, so its requests concern two weapon slots where a Gunner's
    // concern one.
    Link(twin, 47, "Gun");
    // Access 4 on ground class 0: a unit that turns within a test's ticks.
    truck.fields[kValueTerrainAccess] = Num(4);
    truck.fields[kValueSupplyUnfoldFrame] = Num(2);
    truck.fields[kValueSupplyFrame] = Num(2);
    // Taken after the capacity, terrain access and frame values are set, so the flying and
    // far-reaching kinds differ from Truck in their name and one value each.
    ParRecord flyer = truck;
    flyer.name = "FlyTruck";
    flyer.fields[kValueMovementWord] = Num(kFlyingMovement);
    ParRecord far = truck;
    far.name = "FarTruck";
    far.fields[kValueSupplyReach] = Num(3);
    ParRecord free = ProjectileRecord("Free", 1, 1);
    ParRecord layer = UnitRecordOf("Layer", kGroundMovement);
    layer.fields[kValueClassId] = Num(kClassMiner);
    layer.fields.resize(119, Num(0));
    layer.fields[kMinerValueMaxMines] = Num(6);
    layer.fields[kValueTerrainAccess] = Num(4);
    layer.fields[kMinerValueLayingEffect] = Num(testing_support::kNoRecord);
    Link(layer, kMinerValueMineType, "Mine");
    ParRecord mine = MeshRecord("Mine", kClassMine, {"Small"});
    mine.fields[17] = Num(10);
    mine.fields.resize(41, Num(0));
    mine.fields[kValuePrice] = Num(2);
    mine.fields[40] = Num(1);
    LoadUnitRecords({truck, shell, BuildingRecord("Depot", kBuildingSupplyDepot),
                     WeaponRecord("Gun", 1, 10, "Shell"), gunner, twin, flyer, far, free, layer,
                     BuildingRecord("Hall", kBuildingOrdinary), mine});
    classes.Add<CMiner>(kClassMiner).Add<CMine>(kClassMine);
    player.iffNumber = 3;
    // Bit 3 matches iffNumber 3, so the player counts as its own friend.
    player.friendMask = 1u << 3;
    owners.players[3] = &player;
  }
  // The body runs before the members are destroyed, so the objects are let go while player and the
  // purse service still exist. The objects go first, then the player's own links, and last the
  // supply-unit service is taken out.
  ~SupplyUnitTest() override {
    for (CGeneric* object : kept) {
      auto* placed = static_cast<CMapObject*>(object);
      // Several tests take objects off the map themselves, so the grid is asked first and such an
      // object is not removed a second time.
      if (placed->IsInBlockGrid()) placed->Remove(0, nullptr);
      object->Uninitialize();
      object->Release();
    }
    player.ReleaseLinks();
    supplyUnits.Install(nullptr);
  }
  // Saved objects have no owner: the archive holds no player.
  template <class T>
  T* Unowned(const char* record) {
    CGeneric* object = CreateObjectFromRecord(GetRecordIdByName(record), nullptr, 1);
    EXPECT_NE(object, nullptr) << record;
    // The reference that creation returned now belongs to kept; the caller gets a plain pointer
    // and must not release it.
    kept.push_back(object);
    return static_cast<T*>(object);
  }
  // The cast to T is unchecked, so T has to be the class of the named record or one of its bases.
  // The object belongs to the fixture's player and is put on the map at cell x, y at once.
  template <class T>
  T* Placed(const char* record, i32 x, i32 y) {
    CGeneric* object = CreateObjectFromRecord(GetRecordIdByName(record), &player, 1);
    EXPECT_NE(object, nullptr) << record;
    kept.push_back(object);
    static_cast<CMapObject*>(object)->PlaceAtCell(x, y, 0, 0, 1);
    return static_cast<T*>(object);
  }
  // Adds the entry with force 1, so the capacity cannot refuse it and a test may overload the
  // unit. The amount is what is added to the unit's load and is independent of the item counts:
  // with the default of 0 the items are carried without weighing anything.
  static void AddStop(CSupplyUnit& truck, CGeneric* requester, u32 tick,
                      std::vector<CRecordCount> items, i32 amount = 0) {
    CSupplyRouteEntry entry;
    entry.requester.Reset(requester);
    entry.requestTick = tick;
    for (const CRecordCount& item : items) entry.items.Add(item);
    i32 remaining = 0;
    truck.AddRouteEntry(entry, amount, remaining, 1);
  }

  TPlayer player;
  TPurse purse;
  // Declared after purse, so it is destroyed first and the service never outlives the object it
  // points to.
  ScopedService<IPlayerOperations> purseService{playerOperations, purse};
  std::vector<CGeneric*> kept;
};

TEST_F(SupplyUnitTest, RouteEntriesFitTheCapacityUnlessForced) {
  auto* truck = Placed<CSupplyUnit>("Truck", 10, 10);
  struct Step {
    i32 amount = 0;
    i32 force = 0;
    i32 answer = 0;
    i32 remaining = 0;
    i32 count = 0;
  };
  // With a capacity of 10, the first 6 leave 4. The next 5 do not fit, so the answer is 0 and both
  // the room and the entry count stay. Then 4 fill the unit to 0, and a forced 3 is taken all the
  // same and leaves -3.
  const Step steps[] = {{6, 0, 1, 4, 1}, {5, 0, 0, 4, 1}, {4, 0, 1, 0, 2}, {3, 1, 1, -3, 3}};
  CSupplyRouteEntry entry;
  entry.requestTick = 9;
  entry.items.Add({2, 7, 3});
  for (const Step& s : steps) {
    // Starts from a value that no step expects, so a call that leaves remaining unwritten shows
    // up, also when the entry is refused.
    i32 remaining = 1234;
    EXPECT_EQ(truck->AddRouteEntry(entry, s.amount, remaining, s.force), s.answer) << s.amount;
    EXPECT_EQ(remaining, s.remaining) << s.amount;
    EXPECT_EQ(truck->route.GetSize(), s.count) << s.amount;
  }
  EXPECT_EQ(truck->route[2].requestTick, 9u);
  ASSERT_EQ(truck->route[2].items.GetSize(), 1);
  EXPECT_EQ(truck->route[2].items[0].count, 3) << "the items are copied";
}

// The truck stands at (10, 10), with stops 10, 2, 2 and 4 cells away in the order they are added.
// The two at distance 2 are a tie, which goes to the entry added earlier.
TEST_F(SupplyUnitTest, TheRouteStartsAtTheNearestStopAndGoesOnToTheNextNearest) {
  auto* truck = Placed<CSupplyUnit>("Truck", 10, 10);
  // Starting an empty route is allowed: the index stays at -1 and there is no current requester.
  truck->StartRoute();
  EXPECT_EQ(truck->routeIndex, -1);
  EXPECT_EQ(truck->GetCurrentRequester(), nullptr);
  CGeneric* far = Placed<CUnit>("Tank", 20, 10);
  CGeneric* first = Placed<CUnit>("Tank", 12, 10);
  CGeneric* tie = Placed<CUnit>("Tank", 10, 12);
  CGeneric* middle = Placed<CUnit>("Tank", 10, 14);
  for (CGeneric* stop : {far, first, tie, middle}) AddStop(*truck, stop, 0, {});
  // At this point entry 0 is still the far tank, the first one added. After sorting it is expected
  // at index 3 with its priority.
  truck->route[0].priority = 4;
  truck->StartRoute();
  const CGeneric* expected[] = {first, tie, middle, far};
  for (i32 i = 0; i < 4; ++i) EXPECT_EQ(truck->route[i].requester.Get(), expected[i]) << i;
  EXPECT_EQ(truck->route[3].priority, 4) << "the priority travels with its entry";
  EXPECT_EQ(truck->routeIndex, 0);
  EXPECT_EQ(truck->GetCurrentRequester(), first);
  EXPECT_EQ(truck->GetLinkedObject(), first);
}

TEST_F(SupplyUnitTest, UnloadingRequeuesAtTheDepotAndRefundsEveryItemStillCarried) {
  auto* depot = Placed<CBuilding>("Depot", 30, 30);
  auto* truck = Placed<CSupplyUnit>("Truck", 10, 10);
  CGeneric* tank = Placed<CUnit>("Tank", 12, 10);
  const i32 shell = GetRecordIdByName("Shell");
  truck->supplyCenter.Reset(depot);
  AddStop(*truck, tank, 7, {{0, shell, 4}}, 4);
  // An entry without a requester stands for a stop already served with goods left over. It gives
  // no new request at the depot, but its 2 shells are still paid back.
  AddStop(*truck, nullptr, 8, {{2, shell, 2}}, 2);
  truck->StartRoute();
  player.bankCapacity = 1000;
  // The refund is (4 + 2) shells at 5 each, 30 in all: money goes from 1 to 31 and the money-spent
  // counter from 100 to 70.
  player.money = player.bankStored = 1;
  player.statistics.counters[kStatisticMoneySpent] = 100;
  // The answer of 10 equals the whole capacity, since nothing is on board any more.
  EXPECT_EQ(truck->UnloadRoute(), 10);
  EXPECT_EQ(player.money, 31) << "a served requester's goods are refunded too";
  EXPECT_EQ(player.statistics.counters[kStatisticMoneySpent], 70u);
  ASSERT_EQ(depot->primaryRequests.GetSize(), 1);
  EXPECT_EQ(depot->primaryRequests[0].GetRequester(), tank);
  EXPECT_EQ(depot->primaryRequests[0].time, 7u) << "with the first tick";
  EXPECT_TRUE(truck->route.IsEmpty());
  EXPECT_EQ(truck->routeIndex, -1);
  EXPECT_EQ(truck->routeLoad, 0);
}

// Checks the stream form in two ways: byte for byte against a hand-filled field table while the
// requesters are null, then through a save, load and second save with a real requester in the
// route.
TEST_F(SupplyUnitTest, TheSupplyPartFollowsTheFieldTableAndSurvivesAReload) {
  auto* truck = Unowned<CSupplyUnit>("Truck");
  const i32 shell = GetRecordIdByName("Shell");
  // The amounts 5 and 2 add up to the routeLoad of 7 expected below. Negative slots are included
  // to show that the sign survives.
  AddStop(*truck, nullptr, 7, {{0, shell, 4}, {-3, shell, 1}}, 5);
  AddStop(*truck, nullptr, 8, {{-1, -1, 2}}, 2);
  truck->route[1].priority = 6;
  // Keeps the single item and sets the list's grow-by to 3, a value that is saved with the list
  // and checked again after the load.
  truck->route[1].items.SetSize(1, 3);
  truck->loadingPoint = {0x0A80, 0x0B80, 0x2010};
  truck->loadingDirection = 0x40;
  truck->reservedWord = 0xBEEF;
  truck->routeIndex = 1;
  truck->destinationKind = 2;
  truck->supplyTicks = 30;
  truck->animTicks = 4;
  truck->animStep = -1;
  truck->hoverHeight = 0x0330;
  truck->servedIndex = 0;
  SupplyUnitFields f;
  f.loadingPoint[0] = 0x0A80, f.loadingPoint[1] = 0x0B80, f.loadingPoint[2] = 0x2010;
  // Negative numbers appear as their two's complement: slot -3 as 0xFFFFFFFD, slot -1 as
  // 0xFFFFFFFF and the one-byte animStep of -1 as 0xFF. Record ids are expected as record names,
  // not as numbers.
  f.loadingDirection = 0x40, f.reservedWord = 0xBEEF, f.routeGrowBy = 0;
  f.route = {{NullReference(), 0, 7, 0, {{0, "Shell", 4}, {0xFFFFFFFD, "Shell", 1}}},
             {NullReference(), 6, 8, 3, {{0xFFFFFFFF, "", 2}}}};
  f.routeIndex = 1, f.routeLoad = 7, f.destinationKind = 2, f.supplyTicks = 30;
  f.animTicks = 4, f.animStep = 0xFF, f.hoverHeight = 0x0330, f.servedIndex = 0;

  // The qualified call skips the virtual override and writes just the CUnit part. Whatever that
  // part holds is taken as given, so the comparison is about the bytes the supply unit adds after
  // it.
  const std::vector<u8> base = SavedBytes([&](CStream& s) { truck->CUnit::Save(s); });
  std::vector<u8> expected = base;
  PutBytes(expected, SupplyUnitTailBytes(f));
  EXPECT_EQ(SavedBytes([&](CStream& s) { truck->Save(s); }), expected);

  CGeneric* tank = Unowned<CUnit>("Tank");
  // Set after the byte comparison, whose table expects null references in both entries.
  truck->route[0].requester.Reset(tank);
  const std::vector<u8> saved = SaveObject(truck);
  CRefPtr<CSupplyUnit> loaded;
  loaded.Attach(LoadObject<CSupplyUnit>(saved, kClassSupplyUnit));
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->route.GetSize(), 2);
  ASSERT_TRUE(loaded->route[0].requester);
  EXPECT_EQ(loaded->route[0].requester->GetClassId(), kClassUnit);
  EXPECT_EQ(loaded->route[0].items[1].recordId, shell);
  EXPECT_EQ(loaded->route[1].items.GetGrowBy(), 3);
  EXPECT_EQ(loaded->routeLoad, 7);
  EXPECT_EQ(SaveObject(loaded.Get()), saved) << "a re-save is the same bytes";
  // Empties the route and the center first, so the loaded unit does not keep its loaded requester
  // when the pointer lets it go.
  loaded->ReleaseLinks(0);
}

TEST_F(SupplyUnitTest, ARouteCountBeyondTheBytesLeftFailsTheLoad) {
  auto* truck = Unowned<CSupplyUnit>("Truck");
  std::vector<u8> saved = SaveObject(truck);
  // The route's count and grow-by come before the last eight fields.
  const size_t at = saved.size() - (4 + 4 + 1 + 4 + 4 + 1 + 2 + 4) - 8;
  // Proves that the offset is right before a byte is changed: an empty route has count 0 and
  // grow-by 0.
  ASSERT_EQ(std::vector<u8>(saved.begin() + at, saved.begin() + at + 8), U32Bytes({0, 0}));
  // Byte 3 is the highest of a little-endian 32-bit count, so 0x10 there makes it 0x10000000,
  // about 268 million entries, far more than the few bytes that follow can hold.
  saved[at + 3] = 0x10;
  u32 state = 0;
  CRefPtr<CSupplyUnit> loaded;
  loaded.Attach(LoadObject<CSupplyUnit>(saved, kClassSupplyUnit, &state));
  EXPECT_EQ(state, u32(kStreamFailed));
  // A failed load may give a null pointer or a partly read unit; both pass, as long as the unit
  // has no route entries.
  if (loaded) {
    EXPECT_TRUE(loaded->route.IsEmpty());
  }
}

// Writes two references that are of the wrong kind in their place: a tank as the supply center and
// a mine, which no player can own, as the requester. Saving accepts them; the load has to report
// failure and leave neither in the unit.
TEST_F(SupplyUnitTest, ALoadedCenterThatIsNoBuildingAndARequesterThatIsNotOwnedAreRefused) {
  auto* truck = Unowned<CSupplyUnit>("Truck");
  CGeneric* tank = Unowned<CUnit>("Tank");
  // Created with new and not through the helpers, so it is not in kept and the test has to release
  // it.
  auto* mine = new CMine;
  ASSERT_TRUE(mine->InitFromRecord(GetRecordIdByName("Mine")));
  truck->supplyCenter.Reset(tank);
  AddStop(*truck, mine, 3, {});
  // The route entry holds its own reference by now, so the mine lives on until the truck's links
  // are released after the save.
  mine->Release();
  truck->routeIndex = 0;
  truck->servedIndex = 0;
  const std::vector<u8> saved = SaveObject(truck);
  // Lets go of the tank and of the mine, whose last reference in this test was the one in the
  // route.
  truck->ReleaseLinks(0);
  u32 state = 0;
  CRefPtr<CSupplyUnit> loaded;
  loaded.Attach(LoadObject<CSupplyUnit>(saved, kClassSupplyUnit, &state));
  EXPECT_EQ(state, u32(kStreamFailed));
  if (loaded) {
    EXPECT_EQ(loaded->supplyCenter.Get(), nullptr);
    EXPECT_EQ(loaded->GetCurrentRequester(), nullptr);
    loaded->ReleaseLinks(0);
  }
}

// Each step mixes the value in and multiplies, so the result depends on the order of the values as
// well as on the values. The unsigned product wraps at 64 bits, which is intended.
u64 MixSupply(u64 hash, u64 value) { return (hash ^ value) * 0x100000001B3ull; }

// The scene's objects and what holds them outside a save: the block grid, this test, the
// player's supply-unit list.
struct SupplyScene {
  // These are plain pointers, so copying a scene takes no references. A failed load returns a
  // scene with a null depot.
  CBuilding* depot = nullptr;
  CSupplyUnit* truck = nullptr;
  std::vector<COwnedObject*> requesters;
};

// Plays the same depot scene twice, once straight through and once by way of a save and load, and
// compares a digest of the state after each tick. Build makes the scene, Run drives it, Print
// makes the digest, and SaveWithoutPlayer with ReplaceByLoaded exchange the objects for loaded
// ones.
class SupplySaveTest : public SupplyUnitTest {
 protected:
  // Runs before the base destructor, so the list is emptied before the units in it are
  // uninitialized.
  ~SupplySaveTest() override { DeleteObjectList(*player.GetSupplyUnits()); }
  // Has to give the same scene on each call, because the test compares a run from the first call
  // with a run from the second.
  SupplyScene Build() {
    SupplyScene scene;
    // Set on each build, so what the first run earned and spent does not carry over into the
    // second.
    player.money = 400;
    scene.depot = Placed<CBuilding>("Depot", 20, 20);
    scene.truck = Placed<CSupplyUnit>("Truck", 24, 20);
    AddToObjectList(*player.GetSupplyUnits(), scene.truck);
    const char* records[] = {"Gunner", "Twin", "Gunner", "Twin"};
    for (i32 i = 0; i < 4; ++i) {
      // The four requesters stand at (30, 22), (33, 23), (36, 24) and (39, 25), on cells of their
      // own and at growing distances from the depot.
      COwnedObject* requester = Placed<COwnedObject>(records[i], 30 + 3 * i, 22 + i);
      scene.requesters.push_back(requester);
      scene.depot->AddSupplyRequest(requester, i32(5 + i), i == 2 ? 1 : 0);
    }
    // Gives one queued request a planned code, so that the set has something to save and Print
    // something to digest. It comes before the assignment, while entry 1 is sure to be one of the
    // four requests just queued.
    scene.depot->primaryRequests[1].plannedCodes.Insert(0);
    scene.truck->supplyCenter.Reset(scene.depot);
    // The truck takes a part of the queue. The test needs entries on both sides at the time of the
    // save and asserts that neither the route nor the queue is empty.
    scene.depot->AssignRequestsToSupplyUnit(scene.truck, -1);
    return scene;
  }
  // Digests what the depot, its queue and the truck's route hold. No address goes in, since loaded
  // objects lie elsewhere in memory: requesters are told apart by their position.
  u64 Print(const SupplyScene& scene) {
    auto where = [](const CGeneric* object) {
      // The shift binds tighter than the OR, so x lands above the low 16 bits and y in them: x
      // 0x1E80 and y 0x1680 give 0x1E801680. No requester gives 0.
      return object ? u64(object->position.x) << 16 | object->position.y : 0;
    };
    u64 hash = MixSupply(0xCBF29CE484222325ull, u64(player.money));
    CBuilding& depot = *scene.depot;
    for (u64 value : {u64(depot.timer), u64(depot.depotValue), u64(depot.primaryRequests.GetSize()),
                      u64(depot.secondaryRequests.GetSize())})
      hash = MixSupply(hash, value);
    for (i32 i = 0; i < depot.primaryRequests.GetSize(); ++i) {
      const CSupplyRequest& request = depot.primaryRequests[i];
      for (u64 value : {where(request.GetRequester()), u64(request.time), u64(request.priority),
                        u64(request.inRange)})
        hash = MixSupply(hash, value);
      for (u32 code : request.plannedCodes) hash = MixSupply(hash, code);
    }
    const CSupplyUnit& truck = *scene.truck;
    for (u64 value : {u64(truck.routeIndex), u64(truck.routeLoad), u64(truck.route.GetSize())})
      hash = MixSupply(hash, value);
    for (const CSupplyRouteEntry& entry : truck.route) {
      hash = MixSupply(MixSupply(hash, where(entry.requester.Get())), entry.requestTick);
      for (const CRecordCount& item : entry.items)
        hash = MixSupply(MixSupply(MixSupply(hash, u64(item.value)), u64(item.recordId)), u64(item.count));
    }
    return hash;
  }
  // The depot works each tick; the truck comes back every 37 ticks and is loaded afresh, and
  // on tick 90 a new request comes in.
  std::vector<u64> Run(SupplyScene& scene, COwnedObject* late) {
    std::vector<u64> prints;
    // The truck is loaded again on ticks 37, 74, 111, 148 and 185, and money comes in on ticks 50,
    // 100, 150 and 200. The digest is taken last, so it covers what happened in the same tick.
    for (i32 tick = 1; tick <= 200; ++tick) {
      scene.depot->WorkSupplyDepot();
      if (tick % 37 == 0) scene.depot->AssignRequestsToSupplyUnit(scene.truck, -1);
      if (tick == 90) scene.depot->AddSupplyRequest(late, -1, 0);
      if (tick % 50 == 0) player.money += 25;
      prints.push_back(Print(scene));
    }
    return prints;
  }
  std::vector<u8> SaveWithoutPlayer(const SupplyScene& scene) {
    std::vector<CGeneric*> all = {scene.depot, scene.truck};
    for (COwnedObject* requester : scene.requesters) all.push_back(requester);
    // The archive would otherwise follow the owner reference into the player, which this test
    // keeps outside the save. The owner is put back below, so the objects are as before once the
    // bytes are made.
    for (CGeneric* object : all) static_cast<COwnedObject*>(object)->player = nullptr;
    const std::vector<u8> bytes = SavedBytes([&](CArchiveStream& archive) {
      // Depot, truck, requesters: ReplaceByLoaded reads the references back in this same order, so
      // the two have to change together.
      archive.WriteObjectRef(scene.depot);
      archive.WriteObjectRef(scene.truck);
      for (COwnedObject* requester : scene.requesters) archive.WriteObjectRef(requester);
    });
    for (CGeneric* object : all) static_cast<COwnedObject*>(object)->player = &player;
    return bytes;
  }
  // The saved objects leave the grid, the list and this test; the loaded ones take their
  // places, their counts as saved giving back the holders outside the archive.
  SupplyScene ReplaceByLoaded(SupplyScene& saved, const std::vector<u8>& bytes) {
    // The list lets go of the old truck before it is uninitialized, and is empty when the loaded
    // truck is entered below.
    DeleteObjectList(*player.GetSupplyUnits());
    std::vector<CGeneric*> objects = {saved.depot, saved.truck};
    for (COwnedObject* requester : saved.requesters) objects.push_back(requester);
    for (CGeneric* object : objects) {
      auto* placed = static_cast<CMapObject*>(object);
      placed->Remove(0, nullptr);
      object->Uninitialize();
    }
    // The stream takes the buffer and its size by address and not const, so it gets a copy of its
    // own. Copy, buffer and size are declared before the archive and therefore outlive it.
    std::vector<u8> copy = bytes;
    u8* buffer = copy.data();
    u32 size = u32(copy.size());
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
    SupplyScene scene;
    scene.depot = ReadObjectAs<CBuilding>(archive, kClassBuilding);
    scene.truck = ReadObjectAs<CSupplyUnit>(archive, kClassSupplyUnit);
    for (size_t i = 0; i < saved.requesters.size(); ++i)
      scene.requesters.push_back(ReadObjectAs<COwnedObject>(archive, kClassOwnedObject));
    EXPECT_EQ(archive.GetState(), kStreamGood);
    std::vector<CGeneric*> loaded = {scene.depot, scene.truck};
    for (COwnedObject* requester : scene.requesters) loaded.push_back(requester);
    for (CGeneric* object : loaded) {
      // One object that could not be read ends the exchange with an empty scene, which the test
      // notices by the null depot.
      if (!object) return {};
      // The save was made without an owner, so each loaded object gets the player back before it
      // enters the grid and the lists.
      static_cast<COwnedObject*>(object)->player = &player;
    }
    for (CGeneric* object : loaded) {
      auto* placed = static_cast<CMapObject*>(object);
      // The counts come back as saved: the holders outside the archive (the block grid, this
      // test, the player's list of supply units or of buildings) give theirs back once the
      // new ones hold.
      const bool listed = object == scene.truck || object == scene.depot;
      // A requester was held by the grid and by the test, so it gives back 2; the truck and the
      // depot were also in one of the player's lists and give back 3. New holders are added first,
      // so a count goes up before it comes down and cannot reach zero on the way.
      const u32 outside = listed ? 3 : 2;
      kept.push_back(object);
      object->AddRef();
      // A block is 4 cells wide and high, so shifting the cell by 2 gives the block: cell 22 lies
      // in block 5.
      level.InsertIntoBlockGrid(placed, placed->GetCellX() >> 2, placed->GetCellY() >> 2);
      if (object == scene.truck) AddToObjectList(*player.GetSupplyUnits(), object);
      if (object == scene.depot) AddToObjectList(*player.GetBuildings(), object);
      for (u32 n = 0; n < outside; ++n) object->Release();
    }
    return scene;
  }
};

TEST_F(SupplySaveTest, ADepotBesideALoadedSupplyUnitGoesOnAfterALoadAsIfNeverSaved) {
  // This first scene is never saved; its digests are the measure for the second one.
  SupplyScene first = Build();
  ASSERT_FALSE(first.truck->route.IsEmpty());
  ASSERT_FALSE(first.depot->primaryRequests.IsEmpty());
  COwnedObject* late = Placed<COwnedObject>("Gunner", 50, 40);
  const std::vector<u64> unsaved = Run(first, late);
  // The first scene is cleared away completely, because the second one places its objects on the
  // same cells and uses the same supply-unit list.
  DeleteObjectList(*player.GetSupplyUnits());
  for (CGeneric* object : std::vector<CGeneric*>{first.depot, first.truck}) {
    static_cast<CMapObject*>(object)->Remove(0, nullptr);
    object->Uninitialize();
  }
  for (COwnedObject* requester : first.requesters) {
    requester->Remove(0, nullptr);
    requester->Uninitialize();
  }
  late->Remove(0, nullptr);
  late->Uninitialize();

  SupplyScene second = Build();
  // The late requester is not part of the archive. It stays the same live object through the
  // exchange and makes its request on tick 90 of the loaded scene's run.
  late = Placed<COwnedObject>("Gunner", 50, 40);
  const i32 queued = second.depot->primaryRequests.GetSize();
  const std::vector<u8> bytes = SaveWithoutPlayer(second);
  SupplyScene loaded = ReplaceByLoaded(second, bytes);
  ASSERT_NE(loaded.depot, nullptr);
  ASSERT_EQ(loaded.depot->primaryRequests.GetSize(), queued);
  const std::vector<u64> after = Run(loaded, late);
  // Stops at the first tick that differs, which points to where the loaded scene begins to behave
  // differently.
  for (size_t tick = 0; tick < unsaved.size(); ++tick)
    ASSERT_EQ(after[tick], unsaved[tick]) << "tick " << tick + 1 << " after the load";
}

}  // namespace

namespace {

using namespace testing_support;

// Supply units at work: a depot they load at, requesters with a gun, a driver aboard.
class SupplyWorkTest : public SupplyUnitTest {
 protected:
  // Opens an area of 64 by 64 cells for movement before the path sectors over the same area are
  // updated, then sets up the movement budgets, so that units can really turn and drive in these
  // tests.
  SupplyWorkTest() {
    OpenSteps({0, 0, 64, 64}, true);
    UpdatePathSectors(level, {0, 0, 64, 64}, 0);
    movementBudgets->InitUnitBudgets();
  }
  ~SupplyWorkTest() override {
    DeleteObjectList(*player.GetSupplyUnits());
    ClearPathSectors();
  }
  CSupplyUnit* Truck(const char* record, i32 x, i32 y) {
    auto* truck = Placed<CSupplyUnit>(record, x, y);
    // The flag is set directly and nobody is seated. Behave then treats the unit as driven, but
    // UpdateCrewFlags works the flag out again and clears it, which the test about losing the
    // driver relies on.
    truck->crewFlags |= kCrewCanDrive;
    return truck;
  }
  COwnedObject* Gunner(i32 x, i32 y, i32 ammo) {
    auto* gunner = Placed<COwnedObject>("Gunner", x, y);
    // The gun holds at most 10 rounds, so ammo also fixes the room: 8 rounds leave room for 2. The
    // cast relies on the fixture having registered its own weapon class.
    static_cast<TWeapon*>(gunner->GetWeapon(0))->ammo = ammo;
    return gunner;
  }
  static i32 Ammo(COwnedObject* gunner) { return static_cast<TWeapon*>(gunner->GetWeapon(0))->ammo; }
  // The states the unit passes through until it is idle, each once in a row.
  static std::vector<i32> RunStates(CSupplyUnit& truck, i32 ticks, std::vector<i32>* counts = nullptr) {
    // The state is read before Behave, so the first entry is the state the unit came in with, and
    // counts tells for how many ticks each state was seen. Idle is noted once and ends the run. If
    // the ticks run out first, idle is missing and the counts add up to ticks.
    std::vector<i32> states;
    for (i32 t = 0; t < ticks; ++t) {
      const i32 state = truck.GetState();
      if (states.empty() || states.back() != state) {
        states.push_back(state);
        if (counts) counts->push_back(0);
      }
      if (counts) ++counts->back();
      if (state == kStateIdle) break;
      truck.Behave();
    }
    return states;
  }
};

TEST_F(SupplyWorkTest, ASupplyCenterIsADepotOfTheUnitsOwnPlayer) {
  auto* depot = Placed<CBuilding>("Depot", 20, 20);
  auto* other = Placed<CBuilding>("Depot", 30, 30);
  CSupplyUnit* truck = Truck("Truck", 26, 20);
  ASSERT_EQ(truck->SetSupplyCenter(depot), 1);
  // The truck waits at (26, 20), east of the depot at (20, 20), so the nearest cell beside the
  // depot has x 21.
  const i32 lx = truck->loadingPoint.CellX(), ly = truck->loadingPoint.CellY();
  EXPECT_TRUE(IsCellNextToObject(*depot, lx, ly, 0)) << lx << " " << ly;
  EXPECT_EQ(lx, 21) << "the cell beside the depot nearest the unit";
  // The low byte is the place within a cell, so 0x80 out of 0x100 is its middle.
  EXPECT_EQ(truck->loadingPoint.x & 0xFF, 0x80);
  // The mask keeps the top three bits, which leaves eight directions 0x20 apart: 0x5A would become
  // 0x40.
  EXPECT_EQ(truck->loadingDirection, u8(depot->GetDirectionToCell(lx, ly) & 0xE0));
  truck->SetState(kSupplyWaitAtCenter);
  EXPECT_EQ(truck->SetSupplyCenter(depot), 1);
  EXPECT_EQ(truck->GetState(), kSupplyWaitAtCenter) << "the same centre changes nothing";

  TPlayer stranger;
  stranger.iffNumber = 5;
  // Bits 5 and 3 make the stranger friendly to the unit's player as well, so its depot is refused
  // for its owner and not for being hostile.
  stranger.friendMask = 1u << 5 | 1u << 3;
  owners.players[5] = &stranger;
  auto* foreign = static_cast<CBuilding*>(CreateObjectFromRecord(GetRecordIdByName("Depot"), &stranger, 1));
  kept.push_back(foreign);
  // One case for each reason to refuse: no object, an ordinary building, a depot without an owner,
  // a depot of another player, and an object that is no building. After each of them the old
  // center must still be set.
  CGeneric* refused[] = {nullptr, Placed<CBuilding>("Hall", 40, 40), Unowned<CBuilding>("Depot"), foreign,
                         Placed<CUnit>("Tank", 44, 44)};
  for (CGeneric* building : refused) {
    EXPECT_EQ(truck->SetSupplyCenter(building), 0);
    EXPECT_EQ(truck->supplyCenter.Get(), depot);
  }
  // The stranger is a local variable and is gone before the fixture uninitializes this depot, so
  // the link to it is cut here.
  foreign->player = nullptr;
  // What a real change of center does to the state: a waiting unit ends its visit, a turning one
  // stops turning, and one that is supplying a requester carries on undisturbed.
  const struct {
    i32 before;
    i32 after;
  } moves[] = {{kSupplyWaitAtCenter, kSupplyEnd}, {kSupplyTurn, kSupplyStopTurning},
               {kSupplyTurning, kSupplyStopTurning}, {kSupplySupplying, kSupplySupplying}};
  for (const auto& move : moves) {
    truck->SetState(move.before);
    // Switches between the two depots, since naming the present center again would change nothing
    // and test nothing.
    ASSERT_EQ(truck->SetSupplyCenter(truck->supplyCenter.Get() == depot ? other : depot), 1);
    EXPECT_EQ(truck->GetState(), move.after) << move.before;
  }
}

TEST_F(SupplyWorkTest, WithNoFreeCellBesideTheCenterTheDockPointIsTheLoadingPoint) {
  auto* depot = Placed<CBuilding>("Depot", 20, 20);
  // The tanks take the four cells that share a side with the depot's cell (20, 20).
  for (const auto& [x, y] : {std::pair{19, 20}, {21, 20}, {20, 19}, {20, 21}}) Placed<CUnit>("Tank", x, y);
  CSupplyUnit* truck = Truck("Truck", 30, 20);
  CMapPos dock;
  u8 direction = 0;
  depot->GetDockPoint(&dock, &direction);
  ASSERT_EQ(truck->SetSupplyCenter(depot), 1);
  EXPECT_EQ(truck->loadingPoint, dock);
  EXPECT_EQ(truck->loadingDirection, direction);
}

TEST_F(SupplyWorkTest, LoadingWaitsForAWorkingCenterThenTakesItsRequests) {
  player.money = 400;
  auto* depot = Placed<CBuilding>("Depot", 20, 20);
  CSupplyUnit* truck = Truck("Truck", 21, 20);
  COwnedObject* gunner = Gunner(30, 22, 0);
  // The request is queued before the depot is switched off, so the truck's empty route during the
  // wait is due to the inactive depot and not to a lack of work.
  depot->AddSupplyRequest(gunner, 5, 0);
  ASSERT_EQ(truck->SetSupplyCenter(depot), 1);
  ASSERT_EQ(truck->loadingPoint.CellX(), 21) << "the unit stands on its loading cell";
  depot->active = 0;
  truck->StartLoading();
  EXPECT_EQ(truck->GetState(), kSupplyTurn);
  EXPECT_EQ(truck->IsGoingToSupplyCenter(), 1);
  std::vector<i32> counts;
  EXPECT_EQ(RunStates(*truck, 130, &counts), (std::vector<i32>{kSupplyTurn, kSupplyTurning, kSupplyWaitAtCenter}));
  // The wait counts from 40 down to 0 and then starts over, so a round is 41 ticks long. After 100
  // ticks of waiting, 100 % 41 = 18, which would leave 40 - 18 = 22. The turning ticks are taken
  // off first, since they depend on the starting direction.
  EXPECT_EQ(truck->supplyTicks, 40 - (130 - counts[0] - counts[1]) % 41) << "rounds of 40 ticks";
  EXPECT_TRUE(truck->route.IsEmpty());
  EXPECT_EQ(player.money, 400);

  depot->active = 1;
  // 50 ticks are more than one round of 41, so the unit looks at the depot at least once after it
  // starts working again.
  RunStates(*truck, 50);
  EXPECT_EQ(truck->GetState(), kStateIdle);
  ASSERT_EQ(truck->route.GetSize(), 1);
  EXPECT_EQ(truck->GetCurrentRequester(), gunner);
  EXPECT_LT(player.money, 400) << "the player paid";
  EXPECT_EQ(truck->supplyCenter.Get(), nullptr);
  EXPECT_EQ(truck->destinationKind, kSupplyForNothing);
  EXPECT_TRUE(depot->primaryRequests.IsEmpty());
}

TEST_F(SupplyWorkTest, ACenterGoneWhileTheUnitWaitsDropsTheRoute) {
  auto* depot = Placed<CBuilding>("Depot", 20, 20);
  CSupplyUnit* truck = Truck("Truck", 21, 20);
  ASSERT_EQ(truck->SetSupplyCenter(depot), 1);
  AddStop(*truck, Gunner(30, 22, 0), 4, {});
  truck->SetState(kSupplyWaitAtCenter);
  truck->destinationKind = kSupplyForLoading;
  // With the wait already run down, the single Behave below is the tick on which the unit looks
  // for its center.
  truck->supplyTicks = 0;
  depot->Remove(0, nullptr);
  truck->Behave();
  EXPECT_EQ(truck->GetState(), kStateIdle);
  EXPECT_TRUE(truck->route.IsEmpty());
  EXPECT_EQ(truck->supplyCenter.Get(), nullptr);
  EXPECT_TRUE(player.waitingSupplyRequests.IsEmpty()) << "nothing is handed back";
}

TEST_F(SupplyWorkTest, TheRouteTakesTheNearestStopFromEachLastStop) {
  CSupplyUnit* truck = Unowned<CSupplyUnit>("Truck");
  // The position is written directly and the objects are not on the map, so distances finer than a
  // cell can be chosen.
  truck->position = {0x2000, 0x2000, 0};
  // From the truck the first requester is 300 away, the third about 361 and the second about 922.
  // From the first, the third is 200 away and the second about 721, so the expected order is
  // first, third, second.
  const i32 offsets[][2] = {{300, 0}, {700, 600}, {300, 200}};
  std::vector<CGeneric*> requesters;
  for (const auto& offset : offsets) {
    CGeneric* requester = Unowned<CUnit>("Tank");
    requester->position = {u16(0x2000 + offset[0]), u16(0x2000 + offset[1]), 0};
    requesters.push_back(requester);
    AddStop(*truck, requester, 0, {});
  }
  truck->StartRoute();
  EXPECT_EQ(truck->route[0].requester.Get(), requesters[0]);
  EXPECT_EQ(truck->route[1].requester.Get(), requesters[2]);
  EXPECT_EQ(truck->route[2].requester.Get(), requesters[1]);
  truck->ReleaseLinks(0);
}

// Follows one complete stop with the gunner in the next cell, from the turn to the fold, and
// checks the length of the supplying state as well as the order of the states.
TEST_F(SupplyWorkTest, ServingTurnsUnfoldsSuppliesForThirtyTicksHandsOverAndFolds) {
  CSupplyUnit* truck = Truck("Truck", 21, 20);
  COwnedObject* gunner = Gunner(22, 20, 8);
  AddStop(*truck, gunner, 3, {{0, GetRecordIdByName("Shell"), 4}}, 4);
  truck->StartRoute();
  truck->StartSupplying();
  EXPECT_EQ(truck->IsServingRequesters(), 1);
  std::vector<i32> counts;
  const std::vector<i32> states = RunStates(*truck, 100, &counts);
  EXPECT_EQ(states, (std::vector<i32>{kSupplyTurn, kSupplyTurning, kSupplyUnfold, kSupplySupplying,
                                      kSupplyFoldThenIdle, kStateIdle}));
  ASSERT_EQ(counts.size(), 6u);
  EXPECT_EQ(counts[3], 31) << "30 ticks of supplying and the hand-over";
  // The gunner had 8 of 10 rounds, so it takes 2 of the 4 shells. The entry loses its requester
  // but keeps the other 2, which can still be refunded at the depot.
  EXPECT_EQ(Ammo(gunner), 10) << "only the room";
  EXPECT_EQ(truck->route[0].requester.Get(), nullptr);
  ASSERT_EQ(truck->route[0].items.GetSize(), 1);
  EXPECT_EQ(truck->route[0].items[0].count, 2) << "the rest stays on board";
  EXPECT_EQ(gunner->workTick, CurrentGameTick()) << "stamped while supplied";
}

// Calls the hand-over directly, without the states around it. For each case the requester is
// cleared whether or not something was given, and what found no room stays in the entry.
TEST_F(SupplyWorkTest, TheHandOverGivesWhatEachPartHasRoomFor) {
  const i32 shell = GetRecordIdByName("Shell"), free = GetRecordIdByName("Free");
  struct Case {
    const char* what;
    const char* requester;
    i32 slot;
    i32 record;
    i32 amount;
    i32 ammoBefore;
    i32 ammoAfter;
    i32 left;  // -1: the item is used up
  };
  // The slot picks the receiving part: 0 and up are weapon slots, -1 is the mine store, and -11 is
  // a seat here. With 8 rounds on board, 4 shells fill the gun to 10 and 2 are left. Three of the
  // free record take the gun from 2 to 10 and use the item up.
  const Case cases[] = {
      {"room for all of it", "Gunner", 0, shell, 4, 2, 6, -1},
      {"less room than the item", "Gunner", 0, shell, 4, 8, 10, 2},
      {"no room at all", "Gunner", 0, shell, 4, 10, 10, 4},
      {"a free record fills up", "Gunner", 0, free, 3, 2, 10, -1},
      {"an empty weapon slot", "Gunner", 2, shell, 4, 2, 2, 4},
      {"a slot past the weapons", "Gunner", 9, shell, 4, 2, 2, 4},
      {"a seat past the crew", "Gunner", -11, shell, 4, 2, 2, 4},
      {"mines for no miner", "Gunner", -1, shell, 4, 2, 2, 4},
  };
  CSupplyUnit* truck = Truck("Truck", 10, 10);
  for (const Case& c : cases) {
    COwnedObject* gunner = Gunner(11, 10, c.ammoBefore);
    AddStop(*truck, gunner, 0, {{c.slot, c.record, c.amount}});
    // Entries from earlier cases stay in the route, so the one just added is found at the end and
    // not at index 0.
    truck->DeliverToRequester(truck->route.GetSize() - 1);
    const CSupplyRouteEntry& entry = truck->route[truck->route.GetSize() - 1];
    EXPECT_EQ(Ammo(gunner), c.ammoAfter) << c.what;
    EXPECT_EQ(entry.requester.Get(), nullptr) << c.what;
    if (c.left < 0) {
      EXPECT_TRUE(entry.items.IsEmpty()) << c.what;
    } else {
      ASSERT_EQ(entry.items.GetSize(), 1) << c.what;
      EXPECT_EQ(entry.items[0].count, c.left) << c.what;
    }
    // Frees cell (11, 10) for the gunner of the next case.
    gunner->Remove(0, nullptr);
  }
  auto* layer = static_cast<CMiner*>(Placed<CUnit>("Layer", 12, 10));
  layer->AddMines(-1, 2, 0);
  // The miner has 2 of at most 6 mines. The first item brings it to 5 and is used up; the second
  // finds room for 1 of its 5, so a single item with 4 is left.
  AddStop(*truck, layer, 0, {{-1, shell, 3}, {-1, shell, 5}});
  truck->DeliverToRequester(truck->route.GetSize() - 1);
  EXPECT_EQ(layer->GetMineCount(), 6u);
  const CSupplyRouteEntry& mines = truck->route[truck->route.GetSize() - 1];
  ASSERT_EQ(mines.items.GetSize(), 1);
  EXPECT_EQ(mines.items[0].count, 4) << "the second item had room for one";
}

// The truck's reach is 3 cells. From (20, 20) the requesters at (21, 20) and (22, 22) are within
// it and the one at (30, 20) is not, so two are served from the same spot.
TEST_F(SupplyWorkTest, AUnitWithReachServesTheFollowingRequestersWithoutMovingAndDropsWhatItEmptied) {
  CSupplyUnit* truck = Truck("FarTruck", 20, 20);
  const i32 shell = GetRecordIdByName("Shell");
  COwnedObject* first = Gunner(21, 20, 9);
  COwnedObject* near = Gunner(22, 22, 9);
  COwnedObject* far = Gunner(30, 20, 9);
  AddStop(*truck, first, 1, {{0, shell, 1}}, 1);
  AddStop(*truck, near, 2, {{0, shell, 1}}, 1);
  AddStop(*truck, far, 3, {{0, shell, 1}}, 1);
  // routeIndex is still -1 here, so this call finds no route to serve and the unit stays idle. The
  // call after the index is set is the one that starts.
  truck->StartSupplying();
  truck->routeIndex = 0;
  truck->StartSupplying();
  RunStates(*truck, 200);
  EXPECT_EQ(Ammo(first), 10);
  EXPECT_EQ(Ammo(near), 10);
  EXPECT_EQ(Ammo(far), 9) << "beyond the reach";
  // The current entry stays, although it is empty, because routeIndex still points to it. The
  // entry served in passing is taken out, which moves the far requester from index 2 to 1.
  ASSERT_EQ(truck->route.GetSize(), 2) << "the emptied entry served in passing is removed";
  EXPECT_EQ(truck->route[1].requester.Get(), far);
}

TEST_F(SupplyWorkTest, AFlyingUnitWithoutReachServesOneRequesterAStop) {
  CSupplyUnit* truck = Truck("FlyTruck", 20, 20);
  const i32 shell = GetRecordIdByName("Shell");
  std::vector<COwnedObject*> gunners;
  for (i32 i = 0; i < 2; ++i) {
    COwnedObject* gunner = Unowned<COwnedObject>("Gunner");
    // Both gunners are at the truck's own position, so distance cannot be the reason why the
    // second goes without. They are not placed in the grid; the flags alone make them count as
    // being on the map.
    gunner->position = truck->position;
    gunner->flags |= kFlagActive | kUnitOnMap;
    static_cast<TWeapon*>(gunner->GetWeapon(0))->ammo = 0;
    gunners.push_back(gunner);
    AddStop(*truck, gunner, 0, {{0, shell, 2}}, 2);
  }
  truck->routeIndex = 0;
  truck->StartSupplying();
  ASSERT_EQ(truck->GetState(), kSupplyTurn);
  // Its turn in the air is the flight code's; the stop begins once it is unfolded.
  truck->SetState(kSupplyUnfold);
  const std::vector<i32> states = RunStates(*truck, 200);
  EXPECT_EQ(states, (std::vector<i32>{kSupplyUnfold, kSupplySupplying, kSupplyFoldThenIdle, kStateIdle}));
  EXPECT_EQ(Ammo(gunners[0]), 2);
  EXPECT_EQ(Ammo(gunners[1]), 0);
  EXPECT_EQ(truck->route[1].requester.Get(), gunners[1]);
  EXPECT_EQ(truck->IsCommandAvailable(6), 1) << "flying kinds may land";
  // The route still refers to the second gunner, so the links are dropped before the fixture takes
  // the objects apart.
  truck->ReleaseLinks(0);
}

TEST_F(SupplyWorkTest, LosingTheDriverWhileSupplyingFoldsAndHandsEveryRequesterBack) {
  auto* depot = Placed<CBuilding>("Depot", 40, 40);
  CSupplyUnit* truck = Truck("Truck", 21, 20);
  COwnedObject* gunner = Gunner(22, 20, 0);
  COwnedObject* other = Gunner(30, 30, 0);
  AddStop(*truck, gunner, 7, {{0, GetRecordIdByName("Shell"), 4}}, 4);
  AddStop(*truck, other, 9, {{0, GetRecordIdByName("Shell"), 4}}, 4);
  truck->routeIndex = 0;
  truck->StartSupplying();
  while (truck->GetState() != kSupplySupplying) truck->Behave();
  // Nobody sits in the truck, so the flag that the helper set by hand is lost here, and the unit
  // reacts within this call.
  truck->UpdateCrewFlags();
  ASSERT_FALSE(truck->crewFlags & kCrewCanDrive);
  EXPECT_EQ(truck->GetState(), kSupplyFoldThenIdle);
  EXPECT_EQ(truck->destinationKind, kSupplyForNothing);
  EXPECT_TRUE(truck->route.IsEmpty());
  // Both requesters go back, the one being served and the one still to come, with the ticks of
  // their first requests, 7 and 9, so neither loses its age in the queue.
  ASSERT_EQ(depot->primaryRequests.GetSize(), 2);
  EXPECT_EQ(depot->primaryRequests[0].GetRequester(), gunner);
  EXPECT_EQ(depot->primaryRequests[0].time, 7u);
  EXPECT_EQ(depot->primaryRequests[1].time, 9u);
  EXPECT_EQ(depot->primaryRequests[1].priority, 0u) << "handed back with flag 0";
  truck->BehaveWithoutDriver();
  EXPECT_EQ(truck->GetState(), kStateIdle) << "the fold runs without a driver";
}

TEST_F(SupplyWorkTest, RemovalAndANewOwnerHandTheRouteBackButReleasingLinksDoesNot) {
  auto* depot = Placed<CBuilding>("Depot", 40, 40);
  // Way 0 takes the unit off the map, way 1 gives it to another player and way 2 just releases its
  // links. Each empties the route and the center, but only the first two put the requester back in
  // the depot's queue. Each way has its own row of cells.
  for (i32 way = 0; way < 3; ++way) {
    CSupplyUnit* truck = Truck("Truck", 21, 20 + 2 * way);
    COwnedObject* gunner = Gunner(22, 20 + 2 * way, 0);
    AddStop(*truck, gunner, u32(10 + way), {});
    truck->routeIndex = 0;
    truck->supplyCenter.Reset(depot);
    if (way == 0) truck->Remove(0, nullptr);
    if (way == 1) truck->ChangePlayer(&red, 0);
    if (way == 2) truck->ReleaseLinks(0);
    EXPECT_TRUE(truck->route.IsEmpty()) << way;
    EXPECT_EQ(truck->supplyCenter.Get(), nullptr) << way;
    EXPECT_EQ(depot->HasSupplyRequest(gunner), way < 2) << way;
  }
}

TEST_F(SupplyWorkTest, CommandsOutOfPlaceIdleOrFoldFirst) {
  auto* depot = Placed<CBuilding>("Depot", 20, 20);
  CSupplyUnit* truck = Truck("Truck", 30, 30);
  ASSERT_EQ(truck->SetSupplyCenter(depot), 1);
  truck->StartLoading();
  EXPECT_EQ(truck->GetState(), kStateIdle) << "away from the loading point";
  truck->StartSupplying();
  EXPECT_EQ(truck->GetState(), kStateIdle) << "no route";
  COwnedObject* gunner = Gunner(31, 30, 0);
  AddStop(*truck, gunner, 0, {});
  // Set by hand in place of StartRoute, so the entry becomes current without the route being
  // sorted.
  truck->routeIndex = 0;
  truck->SetState(kSupplySupplying);
  truck->StartSupplying();
  EXPECT_EQ(truck->GetState(), kSupplySupplying) << "already serving";
  truck->SetState(kSupplyUnfold);
  // With the only requester off the map the route has nobody left to serve, so the next command
  // gives it up. The unit is unfolded at that moment and has to fold before it can be idle.
  gunner->Remove(0, nullptr);
  truck->StartLoading();
  EXPECT_EQ(truck->routeIndex, -1) << "no requester left on the map";
  EXPECT_EQ(truck->GetState(), kSupplyFoldThenIdle) << "unfolded: folds first";
  truck->StopCommand();
  EXPECT_EQ(truck->supplyCenter.Get(), nullptr);
}

TEST_F(SupplyWorkTest, TheCurrentRequesterAndItsSkipping) {
  auto* depot = Placed<CBuilding>("Depot", 40, 40);
  CSupplyUnit* truck = Truck("Truck", 21, 20);
  COwnedObject* first = Gunner(22, 20, 0);
  COwnedObject* second = Gunner(30, 30, 0);
  EXPECT_EQ(truck->NextRequester(), 0);
  EXPECT_EQ(truck->HasRequesters(), 0);
  AddStop(*truck, first, 6, {});
  // An entry without a requester in the middle of the route, such as a served stop leaves behind.
  AddStop(*truck, nullptr, 7, {});
  AddStop(*truck, second, 8, {});
  EXPECT_EQ(truck->HasRequesters(), 0) << "routeIndex is -1";
  truck->StartRoute();
  ASSERT_EQ(truck->GetCurrentRequester(), first);
  EXPECT_EQ(truck->HasRequesters(), 1);
  EXPECT_EQ(truck->IsCurrentRequesterReady(), 1);
  EXPECT_EQ(truck->IsCurrentRequesterLost(), 0);
  EXPECT_EQ(truck->IsCurrentRequesterInReach(), 1);
  EXPECT_TRUE(truck->ServesRequester(second));
  EXPECT_EQ(truck->NextRequester(), 1) << "the empty entry is passed over";
  EXPECT_EQ(truck->GetCurrentRequester(), second);
  EXPECT_EQ(truck->GetLinkedObject(), second);
  EXPECT_FALSE(truck->ServesRequester(first));
  // Moving on hands the requester that was passed over back to the depot with its own tick, 6. The
  // empty entry adds no request.
  ASSERT_EQ(depot->primaryRequests.GetSize(), 1);
  EXPECT_EQ(depot->primaryRequests[0].time, 6u);
  second->Remove(0, nullptr);
  EXPECT_EQ(truck->IsCurrentRequesterLost(), 1);
  // After the last entry the answer is 0 and the index returns to -1, the same as for a route not
  // yet started.
  EXPECT_EQ(truck->NextRequester(), 0) << "the last entry";
  EXPECT_EQ(truck->routeIndex, -1);
  EXPECT_EQ(truck->GetLinkedObject(), nullptr);
}

TEST_F(SupplyWorkTest, ThePointsTheScriptAsksFor) {
  auto* depot = Placed<CBuilding>("Depot", 20, 20);
  CSupplyUnit* truck = Truck("Truck", 30, 31);
  // The approach point is shared: the call for X works it out and stores it, and the calls for Y
  // and level read what was stored. X therefore has to be asked first, and Y gives 0 after this
  // reset even though the truck stands at y 31.
  ResetSupplyApproachPoint();
  EXPECT_EQ(truck->GetRequesterApproachY(), 0) << "a zeroed point before any X";
  EXPECT_EQ(truck->GetLoadingPointX(), 30) << "no centre: its own cell";
  EXPECT_EQ(truck->GetLoadingPointY(), 31);
  EXPECT_EQ(truck->GetRequesterApproachX(), 30) << "no requester: its own cell";
  COwnedObject* gunner = Gunner(25, 31, 0);
  AddStop(*truck, gunner, 0, {});
  truck->StartRoute();
  // The gunner is at x 25 and the truck comes from x 30 in the same row, so the approach cell is
  // the one beside the gunner on the truck's side, x 26.
  EXPECT_EQ(truck->GetRequesterApproachX(), 26);
  EXPECT_EQ(truck->GetRequesterApproachY(), 31);
  EXPECT_EQ(truck->GetRequesterApproachLevel(), 0);
  depot->orderPoint = {12, 13, 1};
  EXPECT_EQ(truck->GetSupplyCenterOrderX(depot), 12);
  EXPECT_EQ(truck->GetSupplyCenterOrderY(depot), 13);
  EXPECT_EQ(truck->GetSupplyCenterOrderLevel(depot), 1);
  EXPECT_EQ(truck->GetSupplyCenterOrderX(gunner), 30) << "not a depot: its own cell";
  EXPECT_EQ(truck->FindNearestSupplyCenter(), depot);
}

}  // namespace

namespace {

using namespace testing_support;

constexpr u64 kSceneSeed = 0xCBF29CE484222325ull;
// The digest of 2000 ticks of the scene. It depends on each tick's positions, states, ammunition
// and mines and on the order they are mixed in, so a change to the scene, to Print or to the
// units' behaviour gives another number. Both scene tests compare with it.
constexpr u64 kPinnedSceneHash = 16453112472759453554ull;

u64 MixScene(u64 hash, u64 value) { return (hash ^ value) * 0x100000001B3ull; }

// The fake weapon keeps its rounds in its stream form, so that a saved scene keeps them.
class TSavedWeapon : public TWeapon {
 public:
  // The base part is written first and read first. If it fails, the rounds are left alone and the
  // failure is passed on.
  bool Save(CStream& stream) override {
    if (!TWeapon::Save(stream)) return false;
    WriteForm(stream, *this, TransferRounds);
    return true;
  }
  bool Load(CStream& stream) override {
    if (!TWeapon::Load(stream)) return false;
    ReadForm(stream, *this, TransferRounds);
    return true;
  }

 private:
  // One function serves both directions, so the order and width of the two values cannot differ
  // between saving and loading.
  static void TransferRounds(CTransfer& t, TSavedWeapon& w) { t.U32(w.ammo).U32(w.ammoRecord); }
};

// Two supply units load at a depot and serve gunners and two miners, which mine an area
// each and ask for mines when empty; a small driver plays the scripts' part.
class SupplySceneTest : public SupplyWorkTest {
 protected:
  SupplySceneTest() {
    // Registers the saving weapon under the class id the base fixture gave to TWeapon. This comes
    // before the first gunner is created, since its gun is made through that id.
    classes.Add<TSavedWeapon>(kClassWeapon).Add<CPlayer>(kClassPlayer);
    // The cell flags are global, so marks from an earlier test could otherwise be counted as
    // mines.
    std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
    worlds[0] = &level;
    player.worldIndex = 0;
    player.playerNumber = 3;
    player.money = 100000;
    player.bankCapacity = 100000;
    player.bankStored = 100000;
    depot = Placed<CBuilding>("Depot", 20, 20);
    depot->active = 1;
    for (i32 i = 0; i < 2; ++i) {
      trucks.push_back(Truck("Truck", 24 + 2 * i, 24));
      AddToObjectList(*player.GetSupplyUnits(), trucks.back());
      auto* miner = static_cast<CMiner*>(Placed<CUnit>("Layer", 30 + 6 * i, 12));
      miner->crewFlags |= kCrewCanDrive;
      // The areas span x 30 to 33 and 36 to 39, both with y 14 to 16. That is 12 cells each, twice
      // what a miner carries, so a miner has to be supplied again to finish.
      miner->SetDenseMineArea(30 + 6 * i, 14, 0, 33 + 6 * i, 16, 0);
      miners.push_back(miner);
      for (i32 k = 0; k < 2; ++k) {
        gunners.push_back(Gunner(12 + 4 * k, 30 + 4 * i, 0));
        // The gunners start without ammunition and ask the player for supply at once, so the
        // trucks have work from the first tick.
        player.RequestSupply(gunners.back(), 0);
      }
    }
  }
  ~SupplySceneTest() override {
    worlds[0] = nullptr;
    for (i32 y = 0; y < 64; ++y)
      for (i32 x = 0; x < 64; ++x) {
        // Mines laid during the run are not in kept, so they are looked up cell by cell. The
        // reference keeps a mine alive while it is being removed, and the loop goes on until the
        // cell has none.
        CObjectRef<CMine> mine;
        while (FindMineAt(x, y, 0, mine)) mine->Remove(0, nullptr);
      }
  }
  // Gives an order only when the unit is idle with no command pending, and each order leads to the
  // next: without a route it drives to the depot and loads, with one it approaches and serves a
  // requester. A served stop has no requester any more, so it is skipped, and after the last one
  // routeIndex is -1 and the cycle begins again.
  void DriveTruck(CSupplyUnit& truck) {
    if (truck.GetState() != kStateIdle || truck.HasCommand()) return;
    if (truck.routeIndex == -1) {
      // Loading drops the center, so it is set anew for each trip.
      if (!truck.supplyCenter) truck.SetSupplyCenter(depot);
      const i32 x = truck.GetLoadingPointX(), y = truck.GetLoadingPointY();
      if (truck.GetCellX() == x && truck.GetCellY() == y)
        truck.StartLoading();
      else
        truck.MoveTo(x, y, 0);
      return;
    }
    if (!truck.GetCurrentRequester() || truck.IsCurrentRequesterLost()) {
      truck.NextRequester();
    } else if (truck.IsCurrentRequesterInReach()) {
      truck.StartSupplying();
      servedOnce.push_back(&truck);
    } else {
      // X is fetched in a statement of its own because it computes the point that Y and level are
      // read from. As arguments of one call the three could be evaluated in any order.
      const i32 x = truck.GetRequesterApproachX();
      truck.MoveTo(x, truck.GetRequesterApproachY(), truck.GetRequesterApproachLevel());
    }
  }
  // Moves to the target cell first. If a mine already lies there, the target is advanced,
  // otherwise laying starts. Without mines the miner gets no order and waits for a truck.
  static void DriveMiner(CMiner& miner) {
    if (miner.GetState() != kStateIdle || miner.HasCommand() || !miner.HasMines() || !miner.HasMinePattern())
      return;
    const i32 x = miner.GetMineTargetX(), y = miner.GetMineTargetY();
    if (miner.GetCellX() != x || miner.GetCellY() != y) {
      miner.MoveTo(x, y, 0);
    } else if (cellMaps.cellFlags[CellIndex(x, y)] & kCellHasMine) {
      miner.NextMineTarget();
    } else {
      miner.StartLayingMine();
    }
  }
  // Takes in positions and states, the mines on board, the gunners' ammunition and the number of
  // mines on the ground. No address is used, so a loaded scene can give the same value as the
  // original.
  u64 Print() const {
    u64 hash = kSceneSeed;
    for (const CUnit* unit : {static_cast<const CUnit*>(trucks[0]), static_cast<const CUnit*>(trucks[1]),
                              static_cast<const CUnit*>(miners[0]), static_cast<const CUnit*>(miners[1])})
      hash = MixScene(MixScene(hash, u64(unit->position.x) << 16 | unit->position.y), u64(unit->GetState()));
    for (const CMiner* miner : miners) hash = MixScene(hash, u64(miner->mineCount));
    for (COwnedObject* gunner : gunners) hash = MixScene(hash, u64(Ammo(gunner)));
    hash = MixScene(hash, u64(MinesLaid()));
    return hash;
  }
  // Mines lie only in the miners' areas.
  static i32 MinesLaid() {
    i32 count = 0;
    // The rectangle covers x 25 to 49 and y 10 to 19 and so encloses both mine areas. Each cell
    // adds 0 or 1, however many mines lie in it.
    for (i32 y = 10; y < 20; ++y)
      for (i32 x = 25; x < 50; ++x) count += (cellMaps.cellFlags[CellIndex(x, y)] & kCellHasMine) != 0;
    return count;
  }
  // Folds each tick's print into all, the prints kept in order when asked.
  u64 Run(i32 ticks, u64 all = kSceneSeed, std::vector<u64>* prints = nullptr) {
    for (i32 tick = 0; tick < ticks; ++tick) {
      // The order within a tick is part of the pinned result: budgets first, then the trucks, then
      // the miners, each one given its order before it acts.
      movementBudgets->AdvanceMovementBudgets();
      for (CSupplyUnit* truck : trucks) {
        DriveTruck(*truck);
        truck->Behave();
      }
      for (CMiner* miner : miners) {
        DriveMiner(*miner);
        miner->Behave();
      }
      // The running value is the whole state of the fold, so a run of 700 ticks whose result is
      // passed on to a run of 1300 gives the same as 2000 in one go.
      all = MixScene(all, Print());
      if (prints) prints->push_back(Print());
    }
    return all;
  }

  // The order is fixed, because HeldRoutes and HandBack match routes to units by their index.
  std::vector<CUnit*> Movers() const { return {trucks[0], trucks[1], miners[0], miners[1]}; }
  // The player first, as a saved game holds it, then the world; the scene's own handles last.
  std::vector<u8> SaveScene() {
    return SavedBytes([&](CArchiveStream& archive) {
      // After a load the scene belongs to the loaded player, so a second save writes that one.
      // LoadScene reads the parts in the order they are written here.
      archive.WriteObjectRef(loadedPlayer ? loadedPlayer : static_cast<CPlayer*>(&player));
      WriteBlockLists(archive, BlocksOfWorld(level.rect));
      archive.WriteObjectRef(depot);
      for (CGeneric* object : trucks) archive.WriteObjectRef(object);
      for (CGeneric* object : miners) archive.WriteObjectRef(object);
      for (CGeneric* object : gunners) archive.WriteObjectRef(object);
    });
  }
  bool LoadScene(std::vector<u8> save) {
    // The stream needs a buffer that is not const. The argument was passed by value, so the
    // caller's bytes stay whole and can be loaded a second time.
    u8* buffer = save.data();
    u32 size = u32(save.size());
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
    loadedPlayer = ReadObjectAs<CPlayer>(archive, kClassPlayer);
    if (!loadedPlayer || !ReadBlockLists(archive, BlocksOfWorld(level.rect))) return false;
    depot = ReadObjectAs<CBuilding>(archive, kClassBuilding);
    for (CSupplyUnit*& truck : trucks) truck = ReadObjectAs<CSupplyUnit>(archive, kClassSupplyUnit);
    for (CMiner*& miner : miners) miner = ReadObjectAs<CMiner>(archive, kClassMiner);
    for (COwnedObject*& gunner : gunners) gunner = ReadObjectAs<COwnedObject>(archive, kClassOwnedObject);
    if (!archive.IsGood()) return false;
    // From here on a lookup of owner 3 finds the loaded player; DropLoaded puts the fixture's own
    // player back.
    owners.players[3] = loadedPlayer;
    // Units stand on what the other objects have registered.
    for (const bool units : {false, true})
      ForEachFreeObject(level, [&](CGeneric& object) {
        const u32 id = object.GetClassId();
        // Requires all bits of the unit class to be set and compares the answer with the pass: the
        // first pass registers the other map objects, the second the units.
        if (IsOfClass(id, kClassMapObject) && ((id & kClassUnit) == kClassUnit) == units)
          static_cast<CMapObject&>(object).RegisterSlot();
      });
    return true;
  }
  void DropLoaded() {
    // Everything leaves the map first, then the player lets go of its lists, and last the
    // references that LoadScene got from reading are released.
    RemoveEverything();
    loadedPlayer->ReleaseLinks();
    std::vector<CGeneric*> handles{depot};
    handles.insert(handles.end(), trucks.begin(), trucks.end());
    handles.insert(handles.end(), miners.begin(), miners.end());
    handles.insert(handles.end(), gunners.begin(), gunners.end());
    for (CGeneric* object : handles) {
      object->Uninitialize();
      object->Release();
    }
    // The owner table points to the fixture's player again before the loaded one is deleted.
    owners.players[3] = &player;
    delete loadedPlayer;
    loadedPlayer = nullptr;
  }
  // What a save leaves out by design: a moving unit's region route, and its step queue beyond
  // the step under way; the loaded unit plans them anew at its next step.
  struct HeldRoute {
    // Holds counted references, so the region nodes stay alive after the units that planned them
    // are removed.
    std::vector<CRefPtr<CRegionNode>> regions;
    u64 steps = 0;
    u64 savedSteps = 0;
  };
  std::vector<HeldRoute> HeldRoutes() const {
    std::vector<HeldRoute> routes;
    for (const CUnit* unit : Movers()) {
      HeldRoute& route = routes.emplace_back();
      for (const CRefPtr<CRegionNode>& region : unit->routeRegions) route.regions.push_back(region);
      route.steps = unit->pathSteps;
      route.savedSteps = unit->savedPathSteps;
    }
    return routes;
  }
  void HandBack(const std::vector<HeldRoute>& routes) {
    const std::vector<CUnit*> movers = Movers();
    for (size_t i = 0; i < movers.size(); ++i) {
      // The regions are appended, so this belongs directly after a load, while a unit's own region
      // list is still empty.
      for (const CRefPtr<CRegionNode>& region : routes[i].regions) movers[i]->routeRegions.Add(region);
      movers[i]->pathSteps = routes[i].steps;
      movers[i]->savedPathSteps = routes[i].savedSteps;
    }
  }
  // Gathered first: a removal shifts its block list under a walk.
  void RemoveEverything() {
    std::vector<CObjectRef<CGeneric>> all;
    ForEachFreeObject(level, [&](CGeneric& object) { all.emplace_back(&object); });
    for (CObjectRef<CGeneric>& object : all) object->Remove(0, nullptr);
  }

  CBuilding* depot = nullptr;
  std::vector<CSupplyUnit*> trucks;
  std::vector<CMiner*> miners;
  std::vector<COwnedObject*> gunners;
  std::vector<CSupplyUnit*> servedOnce;
  CPlayer* loadedPlayer = nullptr;
};

TEST_F(SupplySceneTest, TwoThousandTicksOfSupplyAndMiningGiveThePinnedHash) {
  const u64 hash = Run(2000);
  i32 full = 0;
  for (COwnedObject* gunner : gunners) full += Ammo(gunner) == 10;
  EXPECT_GT(full, 0) << "the trucks served";
  // Two miners with room for 6 mines each can lay at most 12 without new supplies, so more than 12
  // on the ground means that trucks brought some.
  EXPECT_GT(MinesLaid(), 12) << "the miners emptied, asked for mines, were served and laid on";
  EXPECT_EQ(hash, kPinnedSceneHash);
}

TEST_F(SupplySceneTest, ASaveAtTick700LoadsIntoAFreshWorldAndRunsOn) {
  const u64 upTo700 = Run(700);
  const std::vector<u8> save = SaveScene();
  // Copied at the moment of the save, because the run that follows changes the routes and the
  // removal takes the units away.
  const std::vector<HeldRoute> routes = HeldRoutes();
  std::vector<u64> unsaved;
  // 700 and 1300 ticks folded together have to give the 2000-tick value. This also shows that
  // saving did not disturb the running scene.
  EXPECT_EQ(Run(1300, upTo700, &unsaved), kPinnedSceneHash);
  const i32 minesUnsaved = MinesLaid();
  RemoveEverything();
  ASSERT_EQ(MinesLaid(), 0) << "the originals are gone";

  // The load is tried in two ways: first the units plan their routes again by themselves, then the
  // same bytes are loaded once more and the routes held at the save are handed back. Both have to
  // match the unsaved run tick by tick.
  ASSERT_TRUE(LoadScene(save));
  EXPECT_EQ(SaveScene(), save) << "the load kept everything the save holds";
  // The moving units plan their region routes again from where they stand: the same routes.
  std::vector<u64> replanned;
  EXPECT_EQ(Run(1300, upTo700, &replanned), kPinnedSceneHash);
  ASSERT_EQ(replanned.size(), unsaved.size());
  for (size_t t = 0; t < replanned.size(); ++t) ASSERT_EQ(replanned[t], unsaved[t]) << "tick " << 700 + t;
  EXPECT_EQ(MinesLaid(), minesUnsaved);
  // Clears the map and restores the fixture's player, so the second load starts from an empty
  // world as the first one did.
  DropLoaded();

  ASSERT_TRUE(LoadScene(save));
  HandBack(routes);
  std::vector<u64> loaded;
  EXPECT_EQ(Run(1300, upTo700, &loaded), kPinnedSceneHash);
  ASSERT_EQ(loaded.size(), unsaved.size());
  for (size_t t = 0; t < loaded.size(); ++t) ASSERT_EQ(loaded[t], unsaved[t]) << "tick " << 700 + t;
  DropLoaded();
}

}  // namespace
