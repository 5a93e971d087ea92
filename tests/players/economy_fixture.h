// The economy tests' fixture: a player of slot 2 in a 256 x 256 world with priced unit,
// squad and building records of their own types, a race with its delivery vehicles, and
// recording stand-ins for object creation, the object queries and the vehicles.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "area_fixture.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "objects/object_creation.h"
#include "player_fixture.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/bomber_runs.h"
#include "players/player_operations.h"
#include "players/vehicle_operations.h"

namespace testing_support {

// What happened to the made objects, in order: "<record> <event> <values>".
inline std::vector<std::string>& EconomyLog() {
  // One list shared by all the fakes, so entries keep their order across objects, queries and
  // vehicles. It outlives a test, which is why the fixture's constructor clears it.
  static std::vector<std::string> log;
  return log;
}

// An unknown id and a record without a name both give "?", so log lines can be built for objects
// that have no record.
inline std::string RecordNameOf(i32 recordId) {
  const CRecordEntry* entry = GetRecordEntry(recordId);
  return entry && entry->GetName() ? entry->GetName() : "?";
}

// Zero bytes are left out and leave no gap: bytes 0, 5, 0, 2 print as "5 2" after the command id,
// so the text does not tell which byte held a value.
inline std::string OrderText(const COrder& order) {
  std::string text = std::to_string(order.commandId);
  for (u8 b : {order.firstPoint[0], order.firstPoint[1], order.firstPoint[2], order.secondPoint[0]})
    if (b) text += " " + std::to_string(b);
  return text;
}

// A made object: it logs the orders it receives or starts, and keeps the crew it is given.
class TMade : public TObject {
 public:
  using TObject::TObject;
  // The order is logged and reported as taken, but not carried out or stored.
  i32 ReceiveOrder(COrder* order, i32) override {
    EconomyLog().push_back(RecordNameOf(recordId) + " order " + OrderText(*order));
    return 1;
  }
  i32 BeginOrder(COrder* order) override {
    EconomyLog().push_back(RecordNameOf(recordId) + " begin " + OrderText(*order));
    return 1;
  }
};

// Serves object creation with TMade objects of the record's class, and fills squads with a crew at
// once.
struct MadeObjects : IRecordObjects {
  CGeneric* Create(i32 recordId, CObjectOwner* player, i32) override {
    const CRecordEntry* entry = GetRecordEntry(recordId);
    // Refusal comes before anything is made, so a failed creation changes neither kept nor made.
    if (!entry || refuse) return nullptr;
    auto* object = new TMade(entry->GetValue(kValueClassId), player);
    object->recordId = recordId;
    object->AddRef();
    kept.emplace_back();
    kept.back().Attach(object);
    // Counted by record name. The crew created below is not counted.
    ++made[RecordNameOf(recordId)];
    // Each human goes into the seat with its own number, starting at 0. The humans get no record
    // id here, and squadSize must not exceed the seats an object has.
    if (IsOfClass(object->classId, kClassHumanSquad))
      for (i32 seat = 0; seat < squadSize; ++seat) {
        auto* human = new TMade(kClassHuman, player);
        kept.emplace_back();
        kept.back().Attach(human);
        object->seats[seat] = human;
      }
    return object;
  }
  // References to the made objects in creation order, a squad directly before its crew.
  std::vector<CObjectRef<TMade>> kept;
  std::map<std::string, i32> made;
  i32 squadSize = 2;
  // Set to true to make each creation fail with a null result.
  bool refuse = false;
};

// Places a unit where the test says, or finds none; footprints are single cells.
struct EconomyQueries : FakeObjectQueries {
  // The search is logged before the answer is chosen, so a failed one shows up too. On success the
  // place is x + placeOffset: a search at 40,40 yields 41,40. On failure the outputs are left
  // untouched.
  bool FindFreeUnitPlace(const CLevelMaps&, CGeneric& unit, i32 layer, i32 x, i32 y, i32& outX,
                         i32& outY) override {
    EconomyLog().push_back(RecordNameOf(unit.recordId) + " search " + std::to_string(x) + "," +
                           std::to_string(y) + "," + std::to_string(layer));
    if (!freePlace) return false;
    outX = x + placeOffset;
    outY = y;
    return true;
  }
  // Logs the placement and reports success without writing to the level maps.
  i32 PlaceUnit(CGeneric& unit, i32 x, i32 y, i32 layer, u8 facing, i32 listCode, i32) override {
    EconomyLog().push_back(RecordNameOf(unit.recordId) + " placed " + std::to_string(x) + "," +
                           std::to_string(y) + "," + std::to_string(layer) + " facing " +
                           std::to_string(facing) + " list " + std::to_string(listCode));
    return 1;
  }
  // Dividing by 64 turns the 256 directions into quarters 0 to 3, so direction 128 gives 2.
  CFootprint GetFootprint(CGeneric&, i32, i32, u8 direction) override {
    return CFootprint{1, 0, direction / 64, 0};
  }
  // Neighbouring cells count as overlapping: on one layer x 40 and 41 collide, 40 and 42 do not.
  // An empty mask on either side never collides.
  bool FootprintsOverlap(i32 x1, i32 y1, i32 layer1, const CFootprint& first, i32 x2, i32 y2,
                         i32 layer2, const CFootprint& second) override {
    return second.occupiedMask != 0 && first.occupiedMask != 0 && layer1 == layer2 &&
           std::abs(x1 - x2) <= 1 && std::abs(y1 - y2) <= 1;
  }
  void CapturePoint(CGeneric& point, CObjectOwner& player) override {
    captured.emplace_back(&point, &player);
  }
  bool freePlace = true;
  // Not zero by default, so a test can tell the found place from the place asked for.
  i32 placeOffset = 1;
  // Captures in call order, as plain pointers that keep nothing alive.
  std::vector<std::pair<CGeneric*, CObjectOwner*>> captured;
};

struct LoggedVehicles : IVehicleOperations {
  // Static so that LoggedAircraft can write its lines in the same form.
  static void Log(CGeneric& vehicle, const std::string& what) {
    EconomyLog().push_back(RecordNameOf(vehicle.recordId) + " " + what);
  }
  // A line reads like "Truck kit Depot 40,40,0 64": the transport, the building record, the cell
  // with its layer, and the direction.
  void LoadBuildingKit(CGeneric& transport, i32 recordId, i32 x, i32 y, i32 layer,
                       u8 direction) override {
    Log(transport, "kit " + RecordNameOf(recordId) + " " + std::to_string(x) + "," +
                       std::to_string(y) + "," + std::to_string(layer) + " " +
                       std::to_string(direction));
  }
  void MarkAsDeliveryCarrier(CGeneric& carrier) override { Log(carrier, "carrier"); }
  void Load(CGeneric& carrier, CGeneric&, CGeneric&, i32) override { Log(carrier, "load human"); }
  void RemoveCargoObject(CGeneric& carrier, CGeneric& squad) override {
    Log(carrier, "drop cargo " + RecordNameOf(squad.recordId));
  }
  void SetCollectObject(CGeneric& transport, CGeneric&) override { Log(transport, "collect"); }
  // Cell 7,7 is the one reserved cell, on each layer and for each vehicle, which gives tests a
  // fixed spot to run into.
  bool ReservesCell(CGeneric&, i32 x, i32 y, i32) override { return x == 7 && y == 7; }
};

struct LoggedAircraft : IBomberRuns {
  void LaunchDeliveryAircraft(CGeneric& aircraft, const CMapPos& start, const CMapPos& target, i32 recordId,
                              i32 dropFlag) override {
    LoggedVehicles::Log(aircraft, "launch " + std::to_string(start.x) + "," + std::to_string(start.y) + "," +
                                      std::to_string(start.z) + " to " + std::to_string(target.x) + "," +
                                      std::to_string(target.y) + "," + std::to_string(target.z) + " " +
                                      RecordNameOf(recordId) + " drop " + std::to_string(dropFlag));
  }
};

// Standing-order answers of the unit scripts, by record name, counted per question.
struct ScriptOffers : IPlayerOperations {
  u32 ScriptCommandOffers(CPlayer&, i32 recordId) override {
    ++asked[RecordNameOf(recordId)];
    // Looking up a name that was not set inserts 0, so a record offers nothing until a test says
    // otherwise.
    return offers[RecordNameOf(recordId)];
  }
  void ExecutePurchaseOrder(CPlayer& player, const COrder& order) override {
    ServedPlayerOperations().ExecutePurchaseOrder(player, order);
  }
  std::map<std::string, u32> offers;
  std::map<std::string, i32> asked;
};

inline ParRecord EconomyRecord(const char* name, u32 classId, i32 price, i32 ticks,
                               u32 buyFlags = 0) {
  ParRecord record = ObjectRecord(name, classId, 100);
  // A negative price is stored as its unsigned bit pattern: -5 becomes 0xFFFFFFFB.
  record.fields[kValuePrice] = Num(u32(price));
  record.fields[kValueProductionTicks] = Num(u32(ticks));
  record.fields[kValueBuyFlags] = Num(buyFlags);
  // The three linked records sit two values apart and are set to all ones, which as a signed id is
  // -1, the value Order() uses for no record.
  for (i32 i = 0; i < 3; ++i) record.fields[size_t(kValueFirstLinked + 2 * i)] = Num(0xFFFFFFFF);
  record.fields[kValueApproachDistance] = Num(10);
  record.fields[kValueApproachHeight] = Num(2);
  return record;
}

// Connects one player with the fakes. The members are built before the constructor body runs, so
// the player is initialised with the fakes already served.
class EconomyTest : public AreaTest {
 protected:
  EconomyTest() {
    EconomyLog().clear();
    ParRecord race = DataRecord("Race", 39);
    ParFile file;
    // Each call opens a group of its own, which is what gives the records separate types. Tank and
    // Tank2 share one call and therefore one type.
    const auto group = [&](std::vector<ParRecord> records) {
      file.groups.push_back(ParGroup{0, 1, std::move(records)});
    };
    group({EconomyRecord("Tank", kClassUnit, 100, 16), EconomyRecord("Tank2", kClassUnit, 150, 16)});
    group({EconomyRecord("Scout", kClassUnit, 50, 8, kBuyWithoutProductionPoint)});
    group({EconomyRecord("Depot", kBuilding, 200, 0)});
    group({EconomyRecord("Factory", kBuilding, 300, 4)});
    group({EconomyRecord("Squad", kClassHumanSquad, 80, 2)});
    group({EconomyRecord("Truck", kClassTransport, 0, 0)});
    group({EconomyRecord("Carrier", kClassTransport, 0, 0)});
    group({EconomyRecord("Plane", kClassUnit, 0, 0)});
    group({EconomyRecord("Broken", kClassUnit, -5, 1, kBuyWithoutProductionPoint)});
    group({MeshRecord("Marker", kClassProductionPoint, {"Small"})});
    file.groups.push_back(ParGroup{0, 10, {race}});
    AddFile(++fileNumber, file);
    // EXPECT rather than ASSERT, because a fatal assertion returns and cannot be used in a
    // constructor.
    EXPECT_EQ(Load({fileNumber}), 1);
    // Record ids exist only after loading, so the race gets its vehicles and its marker here and
    // not in the file.
    SetRaceValue(kValueRaceTransport, "Truck");
    SetRaceValue(kValueRaceInfantryCarrier, "Carrier");
    SetRaceValue(kValueRaceDeliveryAircraft, "Plane");
    SetRaceValue(kValueRaceAssemblyMarker, "Marker");
    // The slot comes first, since the player is initialised from it. Slot 2 owns bit 1 << 2 = 4.
    slot.Init(u16(1u << 2), 2, 0, kPlayerHuman, 0, u"");
    player.Init(&slot);
    player.SetWorld(&level, 0);
    player.bankCapacity = 100000;
  }
  // Runs before the members are destroyed, so links are released while the made objects and the
  // fakes are still there.
  ~EconomyTest() override { player.ReleaseLinks(); }

  static i32 Id(const char* name) { return GetRecordIdByName(name); }
  // Changes the loaded race record in place. A null name stores all ones, which takes the vehicle
  // or marker away from the race.
  static void SetRaceValue(i32 index, const char* record) {
    GetMutableRecordEntry(Id("Race"))->SetValue(index, record ? u32(Id(record)) : 0xFFFFFFFFu);
  }
  void Fund(i32 amount) { player.SetMoney(amount); }
  void GivePoint(i32 x = 40, i32 y = 40) { player.AddProductionPoint(x, y, 0, 0); }
  // By default 20 cells from the default production point in x, so the two can be told apart in
  // the log.
  void GiveAssemblyPoint(i32 x = 60, i32 y = 40) { player.assemblyPoint = CMapPos{u16(x), u16(y), 0}; }
  // Fills the same four bytes that OrderText prints, in the same order. A null record name gives
  // the id -1.
  static COrder Order(u16 id, const char* record, u8 b0 = 0, u8 b1 = 0, u8 b2 = 0, u8 b3 = 0) {
    COrder order(id);
    order.firstRecordId = record ? Id(record) : -1;
    order.firstPoint[0] = b0, order.firstPoint[1] = b1, order.firstPoint[2] = b2;
    order.secondPoint[0] = b3;
    return order;
  }
  // Hands the order to the player as its queue's dispatch would.
  i32 Execute(COrder order) { return player.ExecuteOrder(&order); }
  // Each order's progress, queue by queue.
  std::vector<std::vector<i32>> Progress() const {
    // Two queues, the first with orders at 3 and 0 and the second empty, give {{3, 0}, {}}. An
    // empty queue keeps its place in the result.
    std::vector<std::vector<i32>> all;
    for (i32 q = 0; q < player.productionQueues.GetSize(); ++q) {
      all.emplace_back();
      for (i32 n = 0; n < player.productionQueues[q].orders.GetSize(); ++n)
        all.back().push_back(player.productionQueues[q].orders[n].progress);
    }
    return all;
  }

  // Declared before player, which is given its address, so the slot is still alive when the player
  // is destroyed.
  CGlobalPlayer slot;
  CPlayer player;
  MadeObjects madeObjects;
  EconomyQueries queries;
  LoggedVehicles vehicles;
  LoggedAircraft aircraft;
  ScriptOffers offers;
  // The scoped services follow the fakes they serve, so they are taken down before the fakes are
  // destroyed.
  ScopedService<IRecordObjects> creation{recordObjects, madeObjects};
  ScopedService<IPlayerObjectQueries> querySlot{playerObjectQueries, queries};
  ScopedService<IVehicleOperations> vehicleSlot{vehicleOperations, vehicles};
  ScopedService<IBomberRuns> aircraftSlot{bomberRuns, aircraft};
  ScopedService<IPlayerOperations> operationSlot{playerOperations, offers};
};

}  // namespace testing_support
