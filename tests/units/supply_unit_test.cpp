// The supply unit's route: what fits its capacity, the order it serves in, what it hands back
// when it unloads at its depot, and its stream form.
#include "units/supply_unit.h"

#include <gtest/gtest.h>

#include <vector>

#include "buildings/building.h"
#include "buildings/building_fixture.h"
#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "core/object_list.h"
#include "objects/player_record.h"
#include "support/saved_bytes.h"
#include "support/supply_unit_bytes.h"
#include "unit_fixture.h"

namespace {

using namespace testing_support;

class SupplyUnitTest : public UnitTest {
 protected:
  SupplyUnitTest() {
    classes.Add<CSupplyUnit>(kClassSupplyUnit).Add<CBuilding>(kClassBuilding).Add<TWeapon>(kClassWeapon);
    ParRecord truck = UnitRecordOf("Truck", kGroundMovement);
    truck.fields[0] = Num(kClassSupplyUnit);
    truck.fields.resize(116, Num(0));
    truck.fields[kValueSupplyCapacity] = Num(10);
    ParRecord shell = ProjectileRecord("Shell", 1, 1);
    shell.fields[kValuePrice] = Num(5);
    shell.fields[41] = Num(1);
    ParRecord gunner = VehicleRecord("Gunner", kClassOwnedObject);
    Link(gunner, 45, "Gun");
    ParRecord twin = VehicleRecord("Twin", kClassOwnedObject);
    Link(twin, 45, "Gun");
    Link(twin, 47, "Gun");
    LoadUnitRecords({truck, shell, BuildingRecord("Depot", kBuildingSupplyDepot),
                     WeaponRecord("Gun", 1, 10, "Shell"), gunner, twin});
    player.iffNumber = 3;
    player.friendMask = 1u << 3;
    owners.players[3] = &player;
  }
  ~SupplyUnitTest() override {
    for (CGeneric* object : kept) {
      auto* placed = static_cast<CMapObject*>(object);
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
    kept.push_back(object);
    return static_cast<T*>(object);
  }
  template <class T>
  T* Placed(const char* record, i32 x, i32 y) {
    CGeneric* object = CreateObjectFromRecord(GetRecordIdByName(record), &player, 1);
    EXPECT_NE(object, nullptr) << record;
    kept.push_back(object);
    static_cast<CMapObject*>(object)->PlaceAtCell(x, y, 0, 0, 1);
    return static_cast<T*>(object);
  }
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
  const Step steps[] = {{6, 0, 1, 4, 1}, {5, 0, 0, 4, 1}, {4, 0, 1, 0, 2}, {3, 1, 1, -3, 3}};
  CSupplyRouteEntry entry;
  entry.requestTick = 9;
  entry.items.Add({2, 7, 3});
  for (const Step& s : steps) {
    i32 remaining = 1234;
    EXPECT_EQ(truck->AddRouteEntry(entry, s.amount, remaining, s.force), s.answer) << s.amount;
    EXPECT_EQ(remaining, s.remaining) << s.amount;
    EXPECT_EQ(truck->route.GetSize(), s.count) << s.amount;
  }
  EXPECT_EQ(truck->route[2].requestTick, 9u);
  ASSERT_EQ(truck->route[2].items.GetSize(), 1);
  EXPECT_EQ(truck->route[2].items[0].count, 3) << "the items are copied";
}

TEST_F(SupplyUnitTest, TheRouteStartsAtTheNearestStopAndGoesOnToTheNextNearest) {
  auto* truck = Placed<CSupplyUnit>("Truck", 10, 10);
  truck->StartRoute();
  EXPECT_EQ(truck->routeIndex, -1);
  EXPECT_EQ(truck->GetCurrentRequester(), nullptr);
  CGeneric* far = Placed<CUnit>("Tank", 20, 10);
  CGeneric* first = Placed<CUnit>("Tank", 12, 10);
  CGeneric* tie = Placed<CUnit>("Tank", 10, 12);
  CGeneric* middle = Placed<CUnit>("Tank", 10, 14);
  for (CGeneric* stop : {far, first, tie, middle}) AddStop(*truck, stop, 0, {});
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
  AddStop(*truck, nullptr, 8, {{2, shell, 2}}, 2);
  truck->StartRoute();
  player.bankCapacity = 1000;
  player.money = player.bankStored = 1;
  player.statistics.counters[kStatisticMoneySpent] = 100;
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

TEST_F(SupplyUnitTest, TheSupplyPartFollowsTheFieldTableAndSurvivesAReload) {
  auto* truck = Unowned<CSupplyUnit>("Truck");
  const i32 shell = GetRecordIdByName("Shell");
  AddStop(*truck, nullptr, 7, {{0, shell, 4}, {-3, shell, 1}}, 5);
  AddStop(*truck, nullptr, 8, {{-1, -1, 2}}, 2);
  truck->route[1].priority = 6;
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
  f.loadingDirection = 0x40, f.reservedWord = 0xBEEF, f.routeGrowBy = 0;
  f.route = {{NullReference(), 0, 7, 0, {{0, "Shell", 4}, {0xFFFFFFFD, "Shell", 1}}},
             {NullReference(), 6, 8, 3, {{0xFFFFFFFF, "", 2}}}};
  f.routeIndex = 1, f.routeLoad = 7, f.destinationKind = 2, f.supplyTicks = 30;
  f.animTicks = 4, f.animStep = 0xFF, f.hoverHeight = 0x0330, f.servedIndex = 0;

  const std::vector<u8> base = SavedBytes([&](CStream& s) { truck->CUnit::Save(s); });
  std::vector<u8> expected = base;
  PutBytes(expected, SupplyUnitTailBytes(f));
  EXPECT_EQ(SavedBytes([&](CStream& s) { truck->Save(s); }), expected);

  CGeneric* tank = Unowned<CUnit>("Tank");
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
  loaded->ReleaseLinks(0);
}

TEST_F(SupplyUnitTest, ARouteCountBeyondTheBytesLeftFailsTheLoad) {
  auto* truck = Unowned<CSupplyUnit>("Truck");
  std::vector<u8> saved = SaveObject(truck);
  // The route's count and grow-by come before the last eight fields.
  const size_t at = saved.size() - (4 + 4 + 1 + 4 + 4 + 1 + 2 + 4) - 8;
  ASSERT_EQ(std::vector<u8>(saved.begin() + at, saved.begin() + at + 8), U32Bytes({0, 0}));
  saved[at + 3] = 0x10;
  u32 state = 0;
  CRefPtr<CSupplyUnit> loaded;
  loaded.Attach(LoadObject<CSupplyUnit>(saved, kClassSupplyUnit, &state));
  EXPECT_EQ(state, u32(kStreamFailed));
  if (loaded) {
    EXPECT_TRUE(loaded->route.IsEmpty());
  }
}

u64 MixSupply(u64 hash, u64 value) { return (hash ^ value) * 0x100000001B3ull; }

// The scene's objects and what holds them outside a save: the block grid, this test, the
// player's supply-unit list.
struct SupplyScene {
  CBuilding* depot = nullptr;
  CSupplyUnit* truck = nullptr;
  std::vector<COwnedObject*> requesters;
};

class SupplySaveTest : public SupplyUnitTest {
 protected:
  ~SupplySaveTest() override { DeleteObjectList(*player.GetSupplyUnits()); }
  SupplyScene Build() {
    SupplyScene scene;
    player.money = 400;
    scene.depot = Placed<CBuilding>("Depot", 20, 20);
    scene.truck = Placed<CSupplyUnit>("Truck", 24, 20);
    AddToObjectList(*player.GetSupplyUnits(), scene.truck);
    const char* records[] = {"Gunner", "Twin", "Gunner", "Twin"};
    for (i32 i = 0; i < 4; ++i) {
      COwnedObject* requester = Placed<COwnedObject>(records[i], 30 + 3 * i, 22 + i);
      scene.requesters.push_back(requester);
      scene.depot->AddSupplyRequest(requester, i32(5 + i), i == 2 ? 1 : 0);
    }
    scene.depot->primaryRequests[1].plannedCodes.Insert(0);
    scene.truck->supplyCenter.Reset(scene.depot);
    scene.depot->AssignRequestsToSupplyUnit(scene.truck, -1);
    return scene;
  }
  u64 Print(const SupplyScene& scene) {
    auto where = [](const CGeneric* object) {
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
    for (CGeneric* object : all) static_cast<COwnedObject*>(object)->player = nullptr;
    const std::vector<u8> bytes = SavedBytes([&](CArchiveStream& archive) {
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
    DeleteObjectList(*player.GetSupplyUnits());
    std::vector<CGeneric*> objects = {saved.depot, saved.truck};
    for (COwnedObject* requester : saved.requesters) objects.push_back(requester);
    for (CGeneric* object : objects) {
      auto* placed = static_cast<CMapObject*>(object);
      placed->Remove(0, nullptr);
      object->Uninitialize();
    }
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
      if (!object) return {};
      static_cast<COwnedObject*>(object)->player = &player;
    }
    for (CGeneric* object : loaded) {
      auto* placed = static_cast<CMapObject*>(object);
      // The counts come back as saved: the holders outside the archive (the block grid, this
      // test, the player's list of supply units or of buildings) give theirs back once the
      // new ones hold.
      const bool listed = object == scene.truck || object == scene.depot;
      const u32 outside = listed ? 3 : 2;
      kept.push_back(object);
      object->AddRef();
      level.InsertIntoBlockGrid(placed, placed->GetCellX() >> 2, placed->GetCellY() >> 2);
      if (object == scene.truck) AddToObjectList(*player.GetSupplyUnits(), object);
      if (object == scene.depot) AddToObjectList(*player.GetBuildings(), object);
      for (u32 n = 0; n < outside; ++n) object->Release();
    }
    return scene;
  }
};

TEST_F(SupplySaveTest, ADepotBesideALoadedSupplyUnitGoesOnAfterALoadAsIfNeverSaved) {
  SupplyScene first = Build();
  ASSERT_FALSE(first.truck->route.IsEmpty());
  ASSERT_FALSE(first.depot->primaryRequests.IsEmpty());
  COwnedObject* late = Placed<COwnedObject>("Gunner", 50, 40);
  const std::vector<u64> unsaved = Run(first, late);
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
  late = Placed<COwnedObject>("Gunner", 50, 40);
  const i32 queued = second.depot->primaryRequests.GetSize();
  const std::vector<u8> bytes = SaveWithoutPlayer(second);
  SupplyScene loaded = ReplaceByLoaded(second, bytes);
  ASSERT_NE(loaded.depot, nullptr);
  ASSERT_EQ(loaded.depot->primaryRequests.GetSize(), queued);
  const std::vector<u64> after = Run(loaded, late);
  for (size_t tick = 0; tick < unsaved.size(); ++tick)
    ASSERT_EQ(after[tick], unsaved[tick]) << "tick " << tick + 1 << " after the load";
}

}  // namespace
