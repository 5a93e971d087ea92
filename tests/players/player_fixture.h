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
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "players/player_operations.h"
#include "players/player_slots.h"
#include "support/scoped_service.h"

namespace testing_support {

// A map object of any class with an owner, crew seats and weapon slots of its own.
class TObject : public CGeneric {
 public:
  explicit TObject(u32 id, CObjectOwner* newOwner = nullptr) : classId(id), owner(newOwner) {
    flags = kFlagInitialized | kFlagActive | 4;
  }
  u32 GetClassId() const override { return classId; }
  CObjectOwner* GetPlayer() override { return owner; }
  i32 SetPlayer(CObjectOwner* player) override {
    owner = player;
    return 1;
  }
  CGeneric* GetCrewMember(i32 seat) override {
    return seat >= 0 && seat < 9 ? crew[seat] : nullptr;
  }
  CGeneric* GetWeapon(i32 slot) override { return slot >= 0 && slot < 4 ? weapons[slot] : nullptr; }
  u16 GetCrewCount() override {
    u16 count = 0;
    for (CGeneric* human : crew) count += human != nullptr;
    return count;
  }
  u16 GetExperienceLevel() override { return experienceLevel; }

  u32 classId = 0;
  CObjectOwner* owner = nullptr;
  CGeneric* crew[9] = {};     // not counted: the test keeps them
  CGeneric* weapons[4] = {};  // not counted
  u16 experienceLevel = 0;
};

// The object-side answers the players ask for, kept per object, and the orders received.
struct FakeObjectQueries : IPlayerObjectQueries {
  i32 ReceiveOrder(CGeneric& object, COrder* order, i32) override {
    received.emplace_back(&object, order->commandId);
    return 1;
  }
  i32 GetProducerNumber(CGeneric& object) override {
    auto found = producers.find(&object);
    return found == producers.end() ? -1 : found->second;
  }
  void SetProducerNumber(CGeneric& object, i32 number) override { producers[&object] = number; }
  i32 GetOwnerMark(CGeneric& object) override {
    auto found = marks.find(&object);
    return found == marks.end() ? -1 : found->second;
  }
  void ClearOwnerMark(CGeneric& object) override { marks[&object] = -1; }
  void ChangePlayer(CGeneric& object, CObjectOwner* player, i32 mode) override {
    changes.emplace_back(&object, mode);
    object.SetPlayer(player);
  }
  void ChangeScript(CGeneric& object, const CInt4&) override { scripted.push_back(&object); }
  i32 GetFunctionKind(CGeneric& building) override { return kinds[&building]; }
  i32 IsOperational(CGeneric& building) override { return working[&building]; }
  u32 GetCrewFlags(CGeneric& object) override { return crewFlags[&object]; }

  std::vector<std::pair<CGeneric*, u16>> received;
  std::vector<std::pair<CGeneric*, i32>> changes;
  std::vector<CGeneric*> scripted;
  std::map<CGeneric*, i32> producers;
  std::map<CGeneric*, i32> marks;
  std::map<CGeneric*, i32> kinds;
  std::map<CGeneric*, i32> working;
  std::map<CGeneric*, u32> crewFlags;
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
    level.SetRectangle(0, 0, 128, 128);
    worlds[0] = &level;
    currentWorld = &level;
  }
  ~PlayerTest() override {
    for (CGlobalPlayer*& slot : globalPlayers) {
      delete slot;
      slot = nullptr;
    }
    worlds[0] = nullptr;
    currentWorld = nullptr;
  }

  // Slot number n with its player in world 0.
  CPlayer& AddPlayer(i32 number, u32 kind = kPlayerHuman) {
    auto* slot = new CGlobalPlayer;
    slot->Init(u16(1u << number), number, 0, kind, 0, u"");
    globalPlayers[number] = slot;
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
