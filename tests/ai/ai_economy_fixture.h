// What the computer player's economy tests share: a funded computer player of slot 2 with
// priced unit and building records in its production lists, the player's own purchase
// orders, and small stand-in objects that keep the orders they begin.
#pragma once

#include <string>
#include <vector>

#include "ai/ai_group.h"
#include "ai_fixture.h"
#include "buildings/building.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/player_operations.h"
#include "players/player_technology.h"

namespace ai_testing {

// A one-cell object at a cell of a record that keeps the commands it begins.
class TEconomyObject : public COwnedObject {
 public:
  TEconomyObject(u32 classId, i32 record, i32 x, i32 y) : classId(classId) {
    flags |= 1 | kFlagActive;
    recordId = record;
    position = CMapPos{u16(x * 256 + 128), u16(y * 256 + 128), 0};
  }
  u32 GetClassId() const override { return classId; }
  i32 BeginOrder(COrder* order) override {
    commands.push_back(order->commandId);
    cells.push_back({order->firstPoint[0], order->firstPoint[1], order->secondPoint[0],
                     order->secondPoint[1]});
    return 1;
  }
  void SetScriptControlFlag(i32 flag) override { controlFlag = u8(flag); }
  u32 classId;
  std::vector<u16> commands;
  std::vector<std::vector<u8>> cells;
};

// A building of a kind, as the hooks and the site code see it.
class TEconomyBuilding : public CBuilding {
 public:
  TEconomyBuilding(i32 record, u32 buildingKind, i32 x, i32 y) {
    flags |= 1 | kFlagActive;
    recordId = record;
    kind = buildingKind;
    position = CMapPos{u16(x * 256 + 128), u16(y * 256 + 128), 0};
  }
};

class AIEconomyTest : public AITest {
 protected:
  // Unit records, then building records, each in a group of its own.
  static constexpr const char* kUnits[] = {"Tank", "HeavyTank", "Jeep", "Medic", "Spy",
                                           "Crew", "Rifle", "Taker", "Layer"};
  static constexpr const char* kBuildings[] = {"Base", "Depot", "Tower", "Bunker", "Fort",
                                               "Silo"};
  static constexpr i32 kUnitPrice = 10;

  AIEconomyTest() {
    ParFile file;
    for (const char* name : kUnits) {
      ParRecord record = DataRecord(name, 100);
      record.fields[kValuePrice] = Num(kUnitPrice);
      file.groups.push_back(ParGroup{0, 1, {record}});
    }
    for (const char* name : kBuildings) {
      ParRecord record = DataRecord(name, 100);
      record.fields[kValuePrice] = Num(100);
      file.groups.push_back(ParGroup{0, 4, {record}});
    }
    ++fileNumber;
    AddFile(fileNumber, file);
    EXPECT_EQ(Load({fileNumber}), 1);
    player = AddPlayer(2, kPlayerComputer);
    player->bankCapacity = 1000000;
    player->SetMoney(100000);
    player->requiresBuildings = 0;
    player->productionPoints.Add(CMapPos{20, 20, 0});
    player->activeProductionPoint = 0;
    CPlayerTechnology* technology = player->globalPlayer->technology;
    for (const char* name : kUnits) technology->productionUnits.Add(u32(Id(name)));
    for (const char* name : kBuildings) technology->productionBuildings.Add(u32(Id(name)));
    SetAIBehaviours(nullptr);
    // As once the think has registered the units the player started with.
    AI().featureWord2 &= ~0x1u;
  }
  ~AIEconomyTest() override {
    for (CObjectBase* object : made) object->Release();
  }

  static i32 Id(const std::string& name) { return GetRecordIdByName(name.c_str()); }
  CAIPlayer& AI() { return AIOf(player); }
  TEconomyObject* Object(u32 classId, const std::string& record, i32 x, i32 y) {
    auto* object = new TEconomyObject(classId, Id(record), x, y);
    made.push_back(object);
    return object;
  }
  TEconomyBuilding* Building(const std::string& record, u32 kind, i32 x, i32 y) {
    auto* building = new TEconomyBuilding(Id(record), kind, x, y);
    made.push_back(building);
    return building;
  }

  CPlayer* player = nullptr;
  std::vector<CObjectBase*> made;
  ScopedService<IPlayerOperations> operations{playerOperations, ServedPlayerOperations()};
};

}  // namespace ai_testing
