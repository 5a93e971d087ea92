// What the tests of the computer player in the field share: objects that keep the orders they
// are given (and make each one their current order), a strike building that does the same, and
// a world with a computer player (0) whose enemy is player 1.
#pragma once

#include <vector>

#include "ai_fixture.h"
#include "ai/ai_cells.h"
#include "buildings/building.h"
#include "core/object_list.h"
#include "gamedata/block_grid.h"
#include "objects/owned_object.h"
#include "objects/commandable_object.h"
#include "objects/order.h"

namespace ai_testing {

struct GivenOrder {
  u16 command;
  i32 x, y;
  CGeneric* target;
  u8 parameter;
  bool operator==(const GivenOrder&) const = default;
};

inline GivenOrder Given(const COrder& order) {
  return {order.commandId, order.firstPoint[0], order.firstPoint[1], order.GetTarget(),
          order.secondPoint[0]};
}

// A commandable object of any class id at a cell.
class FieldObject final : public CCommandableObject {
 public:
  FieldObject(u32 classPath, i32 record, i32 x, i32 y) : classId(classPath) {
    flags |= kFlagInitialized | kAIFlagLive;
    recordId = record;
    position = CMapPos{u16(x * 256 + 128), u16(y * 256 + 128), 0};
  }
  i32 BeginOrder(COrder* order) override {
    orders.push_back(Given(*order));
    currentOrder = CRefPtr<COrder>(order);
    return 1;
  }
  u32 GetClassId() const override { return classId; }
  u16 GetAmmo() override { return ammo; }
  u16 GetMaxAmmo() override { return maxAmmo; }
  u16 GetHitPoints() override { return hitPoints; }
  u16 GetMaxHitPoints() override { return maxHitPoints; }
  CGeneric* GetCrewMember(i32 seat) override {
    return seat >= 0 && seat < i32(members.size()) ? members[seat] : nullptr;
  }
  u16 GetCrewCount() override { return u16(members.size() ? members.size() : crewCount); }
  i32 GetBuildingScriptValue() override { return buildingKind; }
  void ClearOrders() {
    orders.clear();
    currentOrder = CRefPtr<COrder>();
  }
  std::vector<u16> Commands() const {
    std::vector<u16> commands;
    for (const GivenOrder& order : orders) commands.push_back(order.command);
    return commands;
  }

  std::vector<GivenOrder> orders;
  std::vector<CGeneric*> members;
  u32 classId;
  u16 ammo = 1;
  u16 maxAmmo = 1;
  u16 hitPoints = 100;
  u16 maxHitPoints = 100;
  i32 buildingKind = 0;
};

// A ready strike building that keeps its orders; refuse makes it turn them down.
class FieldBuilding final : public CBuilding {
 public:
  FieldBuilding(i32 record, i32 x, i32 y) {
    flags |= kFlagInitialized | kAIFlagLive;
    recordId = record;
    position = CMapPos{u16(x * 256 + 128), u16(y * 256 + 128), 0};
    kind = kBuildingStrike;
    state = u32(kStrikeReady);
  }
  i32 BeginOrder(COrder* order) override {
    orders.push_back(Given(*order));
    return refuse ? 0 : 1;
  }
  u16 GetHitPoints() override { return hitPoints; }
  u16 GetMaxHitPoints() override { return maxHitPoints; }
  std::vector<GivenOrder> orders;
  bool refuse = false;
  u16 hitPoints = 100;
  u16 maxHitPoints = 100;
};

class AIFieldTest : public AITest {
 protected:
  AIFieldTest() {
    world->SetRectangle(0, 0, 96, 96);
    own = AddPlayer(0, kPlayerComputer);
    enemy = AddPlayer(1, kPlayerHuman);
    ai = &AIOf(own);
    ai->enemyPlayer = 1;
    ai->homePosition = CMapPos{20, 20, 0};
  }
  ~AIFieldTest() override {
    ClearBlockGrid();
    // Containers are not counted: none may outlive another.
    for (CObjectBase* object : made)
      if (auto* generic = dynamic_cast<CGeneric*>(object)) generic->container = nullptr;
    for (CObjectBase* object : made) object->Release();
  }
  // Enters the object in the block grid, where the searches of the map find it.
  template <class T>
  T* Placed(T* object) {
    world->InsertIntoBlockGrid(object, object->GetCellX() >> 2, object->GetCellY() >> 2);
    return object;
  }
  // An object of the player (null: nobody's), listed as its unit or building.
  FieldObject* Object(CPlayer* owner, u32 classPath, i32 record, i32 x, i32 y) {
    auto* object = new FieldObject(classPath, record, x, y);
    made.push_back(object);
    object->player = owner;
    if (owner) {
      const bool building = IsOfClass(classPath, kClassBuilding);
      AddToObjectList(building ? *owner->GetBuildings() : *owner->GetUnits(), object);
    }
    return object;
  }
  FieldObject* Unit(CPlayer* owner, i32 record, i32 x, i32 y) {
    return Object(owner, kClassUnit, record, x, y);
  }
  // An own unit in the pool of its category.
  FieldObject* PoolUnit(i32 category, i32 record, i32 x, i32 y) {
    FieldObject* unit = Unit(own, record, x, y);
    ai->Pool(category).Add(CObjectRef<>(unit));
    return unit;
  }
  FieldBuilding* StrikeBuilding(CPlayer* owner, i32 record, i32 x, i32 y) {
    auto* building = new FieldBuilding(record, x, y);
    made.push_back(building);
    building->player = owner;
    AddToObjectList(*owner->GetBuildings(), building);
    return building;
  }
  void Classify(i32 record, i32 category, i32 rating) {
    ai->typeClasses.Add(CAITypeClass{record, category, rating});
  }
  // A type-table entry of the player's race: record, category, the rating word.
  void Rate(i32 record, i32 category, i32 rating = 0) {
    CAITypeInfo info;
    info.words[0] = record;
    info.words[1] = category;
    info.words[2] = 1;
    info.words[16] = rating;
    ai->typeTable.Add(info);
  }

  // A category-5 type of the record whose units can hurt each other, classified.
  void AddDuelType(i32 record) {
    CAITypeInfo info;
    info.words[0] = record;
    info.words[1] = 5;
    info.words[4] = 100;
    info.words[7] = 10;
    ai->typeTable.Add(info);
    Classify(record, 5, 0);
  }

  CPlayer* own = nullptr;
  CPlayer* enemy = nullptr;
  CAIPlayer* ai = nullptr;
  std::vector<CObjectBase*> made;
};

}  // namespace ai_testing
