// Fixtures of the player tests: player slots with their players in one world, objects that
// belong to them, and recording stand-ins for the object and player operations the players
// hand on to.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/worlds.h"
#include "objects/generic.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "players/player_operations.h"
#include "players/slot_lookup.h"
#include "support/scoped_service.h"

namespace testing_support {

// The orders owned objects received, in delivery order.
using CDelivery = std::pair<CGeneric*, u16>;
inline std::vector<CDelivery>& ReceivedOrders() {
  static std::vector<CDelivery> received;
  return received;
}

// An owned object of any class, with crew seats and weapon slots the test fills (the test
// keeps what it puts there), which records the orders and owner changes it receives.
class TObject : public COwnedObject {
 public:
  explicit TObject(u32 id, CObjectOwner* owner = nullptr) : classId(id) {
    player = owner;
    flags = kFlagInitialized | kFlagActive | 4;
  }
  u32 GetClassId() const override { return classId; }
  i32 SetPlayer(CObjectOwner* newPlayer) override {
    player = newPlayer;
    return 1;
  }
  CGeneric* GetCrewMember(i32 seat) override {
    return seat >= 0 && seat < 9 ? seats[seat] : nullptr;
  }
  CGeneric* GetWeapon(i32 slot) override { return slot >= 0 && slot < 4 ? mounts[slot] : nullptr; }
  u16 GetCrewCount() override {
    u16 count = 0;
    for (CGeneric* human : seats) count += human != nullptr;
    return count;
  }
  i32 ReceiveOrder(COrder* order, i32) override {
    ReceivedOrders().emplace_back(this, order->commandId);
    return 1;
  }
  void ChangePlayer(CObjectOwner* newPlayer, i32 mode) override {
    changes.push_back(mode);
    player = newPlayer;
  }

  u32 classId = 0;
  CGeneric* seats[9] = {};
  CGeneric* mounts[4] = {};
  std::vector<i32> changes;
};

// What the players ask of buildings and units beyond the owned object, kept per object.
struct FakeObjectQueries : IPlayerObjectQueries {
  void OnOwnerMarkCleared(COwnedObject& object) override { cleared.push_back(&object); }
  void ChangeScript(CGeneric& object, const CInt4&) override { scripted.push_back(&object); }
  i32 GetFunctionKind(CGeneric& building) override { return kinds[&building]; }
  i32 IsOperational(CGeneric& building) override { return working[&building]; }
  i32 GetStoredMoney(CGeneric& building) override { return stored[&building]; }
  void SetStoredMoney(CGeneric& building, i32 amount) override { stored[&building] = amount; }
  i32 GetStorageCapacity(CGeneric& building) override { return capacity[&building]; }
  CGeneric* GetCargoObject(CGeneric& transport, i32 index) override {
    const std::vector<CGeneric*>& carried = cargo[&transport];
    return index >= 0 && index < i32(carried.size()) ? carried[size_t(index)] : nullptr;
  }

  std::vector<CGeneric*> cleared;
  std::vector<CGeneric*> scripted;
  std::map<CGeneric*, i32> kinds;
  std::map<CGeneric*, i32> working;
  std::map<CGeneric*, i32> stored;
  std::map<CGeneric*, i32> capacity;
  std::map<CGeneric*, std::vector<CGeneric*>> cargo;
};

// Records the events the registers raise in the world's mission script.
class TMissionHost : public CMissionScriptHost {
 public:
  void OnUnitAdded(CObjectBase* unit) override { events.emplace_back(12, unit); }
  void OnBuildingAdded(CObjectBase* building) override { events.emplace_back(13, building); }
  void OnUnitRemoved(CObjectBase* unit, i32) override { events.emplace_back(14, unit); }
  void OnBuildingRemoved(CObjectBase* building, i32) override { events.emplace_back(15, building); }
  std::vector<std::pair<i32, CObjectBase*>> events;
};

// World 0 with slots made on demand; everything is taken down again.
class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() {
    ReceivedOrders().clear();
    level.SetRectangle(0, 0, 128, 128);
    worlds[0] = &level;
    currentWorld = &level;
  }
  ~PlayerTest() override {
    for (i32 number = 0; number < 16; ++number) {
      delete GetSlot(number);
      SetSlot(number, nullptr);
    }
    worlds[0] = nullptr;
    currentWorld = nullptr;
  }

  // Slot number n with its player in world 0.
  CPlayer& AddPlayer(i32 number, u32 kind = kPlayerHuman) {
    auto* slot = new CGlobalPlayer;
    slot->Init(u16(1u << number), number, 0, kind, 0, u"");
    SetSlot(number, slot);
    slot->AddWorldPlayer(&level, 0);
    return *slot->GetWorldPlayer(0);
  }
  static void MakeAllies(CPlayer& a, CPlayer& b) {
    a.globalPlayer->allyMask |= b.globalPlayer->playerBit;
    b.globalPlayer->allyMask |= a.globalPlayer->playerBit;
    a.friendMask |= b.globalPlayer->playerBit;
    b.friendMask |= a.globalPlayer->playerBit;
  }

  // Kept alive until the players have let go of it.
  TObject* Make(u32 classId, CObjectOwner* owner) {
    made.emplace_back();
    made.back().Attach(new TObject(classId, owner));
    return made.back().Get();
  }

  std::vector<CObjectRef<TObject>> made;
  CLevel level;
  FakeObjectQueries objects;
  ScopedService<IPlayerObjectQueries> objectQueries{playerObjectQueries, objects};
};

}  // namespace testing_support
