// What the computer player's tests share: a parameter set, one world with start points, player
// slots whose players get real computer players, and a recorder in place of the behaviours.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ai_behaviours.h"
#include "ai/ai_player.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/object_fixture.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_classes.h"
#include "players/player_slots.h"
#include "support/call_log.h"
#include "support/scoped_service.h"

namespace ai_testing {

using namespace testing_support;

// Sets up the global state a computer player needs and takes it down again. AITest installs a
// factory that makes real CAIPlayer objects, puts a recorder in place of the behaviours, and fills
// the global world and player tables. AddPlayer then creates a slot and returns its player in
// world 0. When the computer player calls a behaviour, the recorder notes its name and tick and
// gives a fixed answer. Since the tables are global, they are cleared both before and after each
// test.
class TestComputerPlayers final : public IComputerPlayers {
 public:
  CComputerPlayer* Create(CPlayer* player) override {
    return player ? new CAIPlayer(player) : new CAIPlayer;
  }
};

// Every behaviour call with the world tick it came on; the answers are "not now".
class BehaviourRecorder final : public CAIBehaviours {
 public:
  struct Call {
    u32 tick;
    std::string name;
  };
  std::vector<Call> calls;

  // A tick appears once for each call, so two calls in one tick give it twice.
  std::vector<u32> TicksOf(const std::string& name) const {
    std::vector<u32> ticks;
    for (const Call& call : calls)
      if (call.name == name) ticks.push_back(call.tick);
    return ticks;
  }

// Turns the method's name into the recorded text, so the two cannot drift apart if the argument is
// kept equal to the method. It needs a parameter called ai in scope.
#define AI_RECORD(name) Note(ai, #name)
  i32 UpdateGroup(CAIPlayer& ai, CObjectBase*) override { return AI_RECORD(UpdateGroup); }
  i32 CollectSites(CAIPlayer& ai) override { return AI_RECORD(CollectSites); }
  i32 MeasureSites(CAIPlayer& ai) override { return AI_RECORD(MeasureSites); }
  i32 CollectProductionPoints(CAIPlayer& ai) override { return AI_RECORD(CollectProductionPoints); }
  i32 CountSiteOwners(CAIPlayer& ai) override { return AI_RECORD(CountSiteOwners); }
  i32 SurveyProductionPoints(CAIPlayer& ai) override { return AI_RECORD(SurveyProductionPoints); }
  i32 TrackEnemyBuildings(CAIPlayer& ai) override { return AI_RECORD(TrackEnemyBuildings); }
  i32 GetBasePosition(CAIPlayer& ai) override { return AI_RECORD(GetBasePosition); }
  i32 CheckEnemy(CAIPlayer& ai) override { return AI_RECORD(CheckEnemy); }
  i32 PlanSlot4Strike(CAIPlayer& ai) override { return AI_RECORD(PlanSlot4Strike); }
  i32 PlanSlot5Strike(CAIPlayer& ai) override { return AI_RECORD(PlanSlot5Strike); }
  i32 PlanSlot6Strike(CAIPlayer& ai) override { return AI_RECORD(PlanSlot6Strike); }
  i32 BuildBase(CAIPlayer& ai) override { return AI_RECORD(BuildBase); }
  i32 FortifySites(CAIPlayer& ai) override { return AI_RECORD(FortifySites); }
  i32 EvacuateSlotBuilding(CAIPlayer& ai) override { return AI_RECORD(EvacuateSlotBuilding); }
  i32 PlanSiteCapture(CAIPlayer& ai) override { return AI_RECORD(PlanSiteCapture); }
  i32 DirectCrewUnits(CAIPlayer& ai) override { return AI_RECORD(DirectCrewUnits); }
  i32 ManEmptyObjects(CAIPlayer& ai) override { return AI_RECORD(ManEmptyObjects); }
  i32 MaintainSpecialUnits(CAIPlayer& ai) override { return AI_RECORD(MaintainSpecialUnits); }
  i32 StartPlannedConstruction(CAIPlayer& ai) override {
    return AI_RECORD(StartPlannedConstruction);
  }
  i32 ManageLoneSoldier(CAIPlayer& ai) override { return AI_RECORD(ManageLoneSoldier); }
  i32 PlanAttack(CAIPlayer& ai) override { return AI_RECORD(PlanAttack); }
  i32 InterceptEnemyMoves(CAIPlayer& ai) override { return AI_RECORD(InterceptEnemyMoves); }
  i32 DefendBase(CAIPlayer& ai) override { return AI_RECORD(DefendBase); }
  i32 RallyAtGatheringPosition(CAIPlayer& ai, i32) override {
    return AI_RECORD(RallyAtGatheringPosition);
  }
  i32 ServeRequestQueue(CAIPlayer& ai) override { return AI_RECORD(ServeRequestQueue); }
  // Hands out the strength the test stored in enemyStrength, but still returns 0 like the plain
  // overrides.
  i32 CountEnemyOrders(CAIPlayer& ai, CAIEnemyStrength& strength) override {
    strength = enemyStrength;
    return AI_RECORD(CountEnemyOrders);
  }
  i32 OnUnitAdded(CAIPlayer& ai, CGeneric*, i32) override { return AI_RECORD(OnUnitAdded); }
  // Keeps the record, mode and cell for the test to compare; the last argument is dropped.
  i32 QueueRequest(CAIPlayer& ai, i32 recordId, i32 mode, i32 x, i32 y, i32) override {
    queued.push_back({recordId, mode, x, y});
    return AI_RECORD(QueueRequest);
  }
  // The comma operator throws away the 0 from the note and returns the pick, which is -1 unless a
  // test sets it.
  i32 PickUnitForMode1(CAIPlayer& ai) override { return AI_RECORD(PickUnitForMode1), picks[0]; }
  i32 PickUnitForMode2(CAIPlayer& ai) override { return AI_RECORD(PickUnitForMode2), picks[1]; }
  i32 PickUnitForMode3(CAIPlayer& ai) override { return AI_RECORD(PickUnitForMode3), picks[2]; }
  // Mask 0xF000 is answered with orderedA and any other mask with orderedB.
  i32 CountOrderedWithFlags(CAIPlayer& ai, u32 mask) override {
    AI_RECORD(CountOrderedWithFlags);
    return mask == 0xF000 ? orderedA : orderedB;
  }
#undef AI_RECORD

  // The cell defaults to (0, 0), so a test can write an expected request with just record and
  // mode.
  struct Queued {
    i32 recordId;
    i32 mode;
    i32 x = 0;
    i32 y = 0;
    bool operator==(const Queued&) const = default;
  };
  std::vector<Queued> queued;
  CAIEnemyStrength enemyStrength;
  // Index 0 answers mode 1, index 1 mode 2 and index 2 mode 3.
  i32 picks[3] = {-1, -1, -1};
  i32 orderedA = 0, orderedB = 0;

 private:
  // Writes to the shared call log as well as to calls, so a test can check the order against other
  // logged calls. The 0 it returns serves as the override's own answer.
  i32 Note(CAIPlayer& ai, const char* name) {
    calllog::Record(name);
    calls.push_back({ai.GetWorldTick(), name});
    return 0;
  }
};

class AITest : public ObjectTest {
 protected:
  // The members are built before this body runs, so the factory is already in place when the first
  // player is made.
  AITest() {
    RegisterPlayerClasses();
    SetAIBehaviours(&recorder);
    // Must come before the new world is stored, or it would delete that world again.
    ClearTables();
    world = new CLevel;
    world->SetRectangle(0, 0, 64, 64);
    worlds[0] = world;
    currentWorld = world;
  }
  // The destructor of a derived fixture runs before this one, so its objects can be released while
  // the world and players still exist. The tables are cleared while the recorder is still
  // installed.
  ~AITest() override {
    ClearTables();
    SetAIBehaviours(nullptr);
    UnregisterPlayerClasses();
  }
  static void ClearTables() {
    // The loop variable is a reference to the table entry, so setting it to null changes the table
    // itself. That makes a second call harmless.
    for (CGlobalPlayer*& slot : globalPlayers) {
      delete slot;
      slot = nullptr;
    }
    for (CLevel*& level : worlds) {
      delete level;
      level = nullptr;
    }
    // It would otherwise point at a world deleted just above.
    currentWorld = nullptr;
  }
  // Slot n with its player in world 0, its start point set unless told otherwise.
  CPlayer* AddPlayer(i32 n, u32 kind, bool startPoint = true) {
    // Slot 2, for example, starts at (6, 7), so the slots do not share a start point.
    if (startPoint) SetPlayerStartPoint(world->info, n, 4 + n, 5 + n);
    auto* slot = new CGlobalPlayer;
    // The first argument has only bit n set: 1 for slot 0, 4 for slot 2.
    slot->Init(u16(1u << n), n, 0, kind, 0, u"");
    // From here the table owns the slot, and ClearTables deletes it.
    globalPlayers[n] = slot;
    return slot->GetWorldPlayer(0);
  }
  // The computer player's bytes alone, without its player's stream.
  static std::vector<u8> SaveAlone(CAIPlayer& ai) {
    CPlayer* owner = ai.player;
    // The player is taken away only while saving and put back below, so the caller's object ends
    // up unchanged.
    ai.player = nullptr;
    std::vector<u8> bytes = SaveObject(&ai);
    ai.player = owner;
    return bytes;
  }
  // The cast is not checked. It holds because the factory makes nothing but CAIPlayer objects, and
  // the player must have a computer player.
  static CAIPlayer& AIOf(CPlayer* player) { return *static_cast<CAIPlayer*>(player->GetAIPlayer()); }
  // Ticks the world's clock and the player's computer player.
  void RunTicks(CPlayer* player, u32 count) {
    for (u32 i = 0; i < count; ++i) {
      // Updating before the clock moves means that 3 ticks from tick 0 are seen as 0, 1 and 2.
      player->GetAIPlayer()->Update(0);
      ++world->tickCounter;
    }
  }

  TestComputerPlayers factory;
  // Has to be declared after the factory it refers to, so that it is destroyed first.
  ScopedService<IComputerPlayers> computers{computerPlayers, factory};
  BehaviourRecorder recorder;
  CLevel* world = nullptr;
};

}  // namespace ai_testing
