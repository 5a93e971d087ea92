// The think's schedule over a long run, the registration of the existing units, and the
// production pass on recorded pools and census.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai_fixture.h"
#include "core/object_list.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "players/player_technology.h"

namespace {

using namespace ai_testing;

// A squad unit of members members that keeps the commands it is given.
class FakeSquad final : public COwnedObject {
 public:
  explicit FakeSquad(u16 members) : memberCount(members) { flags |= 1; }
  u32 GetClassId() const override { return kClassHumanSquad; }
  u16 GetCrewCount() override { return memberCount; }
  i32 BeginOrder(COrder* order) override {
    commands.push_back(order->commandId);
    return 1;
  }
  u16 memberCount;
  std::vector<u16> commands;
};

class AIThinkTest : public AITest {
 protected:
  std::vector<u32> Expected(u32 modulus, u32 offset, u32 first = 11, u32 end = 6000) {
    std::vector<u32> ticks;
    for (u32 t = first; t < end; ++t)
      if (t % modulus == offset) ticks.push_back(t);
    return ticks;
  }
};

TEST_F(AIThinkTest, TheScheduleOverSixThousandTicksFollowsThePeriodsOfThePlayerNumber) {
  for (i32 p : {3, 11}) {
    SCOPED_TRACE(p);
    recorder.calls.clear();
    world->tickCounter = 0;
    CPlayer* player = AddPlayer(p, kPlayerComputer);
    CAIPlayer& ai = AIOf(player);
    auto* group = new COwnedObject;
    ai.groupLists[2].Add(CObjectRef<>(group));
    group->Release();
    RunTicks(player, 6000);

    const u32 up = u32(p);
    std::vector<u32> groups = recorder.TicksOf("UpdateGroup");
    ASSERT_FALSE(groups.empty());
    for (u32 t : groups) EXPECT_EQ(t % 2, 1u) << t;
    EXPECT_EQ(groups.size(), Expected(2, 1).size());
    EXPECT_EQ(recorder.TicksOf("CheckEnemy"), Expected(1, 0));
    EXPECT_EQ(recorder.TicksOf("TrackEnemyBuildings"), Expected(40, up + 3));
    EXPECT_EQ(recorder.TicksOf("BuildBase"), Expected(24, up + 7));
    EXPECT_EQ(recorder.TicksOf("StartPlannedConstruction"), Expected(50, up + 5));
    EXPECT_EQ(recorder.TicksOf("ManEmptyObjects"), Expected(120, 2 * up + 62));
    EXPECT_EQ(recorder.TicksOf("RallyAtGatheringPosition"), Expected(270, up + 207));
    EXPECT_EQ(recorder.TicksOf("PlanSlot5Strike"), Expected(3000, 12 * up + 39));
    // The planners of slots 4 and 6 wait for 1200 and 1800 thinks (the first think is at 11).
    EXPECT_EQ(recorder.TicksOf("PlanSlot4Strike"), Expected(120, 4 * up + 24, 1211));
    const std::vector<u32> slot6 = recorder.TicksOf("PlanSlot6Strike");
    ASSERT_FALSE(slot6.empty());
    EXPECT_EQ(slot6[0], p == 3 ? 1848u : 1888u);
    // No enemy: the enemy steps never run. Player 11's production offset is beyond 50.
    EXPECT_TRUE(recorder.TicksOf("PlanAttack").empty());
    EXPECT_TRUE(recorder.TicksOf("ManageLoneSoldier").empty());
    EXPECT_EQ(recorder.TicksOf("CountEnemyOrders"),
              p == 3 ? Expected(50, 36) : std::vector<u32>{});
    // The re-plan runs once, on the first think.
    EXPECT_EQ(recorder.TicksOf("GetBasePosition"), std::vector<u32>{11});
    EXPECT_EQ(recorder.TicksOf("MeasureSites"), (std::vector<u32>{11, 15}));
    EXPECT_EQ(recorder.TicksOf("CollectSites"), (std::vector<u32>{11, 15}));
  }
}

TEST_F(AIThinkTest, TablesAtFifteenThenTheExistingUnitsAndSixSquadsGatherOnce) {
  ParFile file;
  file.groups.push_back(ParGroup{0, 1, {DataRecord("Tank", 100)}});
  ++fileNumber;
  AddFile(fileNumber, file);
  ASSERT_EQ(Load({fileNumber}), 1);
  CPlayer* player = AddPlayer(0, kPlayerComputer);
  CAIPlayer& ai = AIOf(player);
  ai.ClassifyType("Tank", 3, 0);
  std::vector<FakeSquad*> squads;
  for (u16 members : {4, 3, 5, 4, 6, 4, 4, 9, 4}) {
    squads.push_back(new FakeSquad(members));
    AddToObjectList(*player->GetUnits(), squads.back());
  }
  ai.developmentLevel = 7;
  RunTicks(player, 15);
  EXPECT_TRUE(ai.typeTable.IsEmpty());
  RunTicks(player, 1);  // tick 15
  EXPECT_EQ(ai.typeTable.GetSize(), 1);
  EXPECT_TRUE(recorder.TicksOf("OnUnitAdded").empty());
  RunTicks(player, 10);
  EXPECT_EQ(recorder.TicksOf("OnUnitAdded"), std::vector<u32>(9, 16));
  EXPECT_EQ(ai.featureWord2 & kAIRegistrationBit, 0u);
  EXPECT_EQ(ai.developmentLevel, 0);
  EXPECT_EQ(ai.typeTable.GetSize(), 1);
  std::vector<size_t> ordered;
  for (FakeSquad* squad : squads) {
    ordered.push_back(squad->commands.size());
    for (u16 command : squad->commands) EXPECT_EQ(command, 46);
  }
  EXPECT_EQ(ordered, (std::vector<size_t>{1, 0, 1, 1, 1, 1, 1, 0, 0}));
  for (FakeSquad* squad : squads) squad->Release();
}

class ProductionPassTest : public AIThinkTest {
 protected:
  ProductionPassTest() {
    player = AddPlayer(0, kPlayerComputer);
    CAIPlayer& ai = AIOf(player);
    ai.replanRequest = 0;
    ai.featureWord2 &= ~kAIRegistrationBit;
  }
  // A fresh computer player in slot 0, for tables of cases that each need their own.
  void TearDownPlayer() {
    delete globalPlayers[0];
    globalPlayers[0] = nullptr;
    player = nullptr;
  }
  // One think at a production tick of player 0.
  void Pass(u32 tick = 80) {
    world->tickCounter = tick;
    AIOf(player).Think();
  }
  CPlayer* player = nullptr;
};

TEST_F(ProductionPassTest, TheRatiosChooseThePickAndFallBack) {
  struct Case {
    const char* what;
    bool advanced;
    i32 a, b, e1, e2;
    i32 picks[3];
    std::vector<BehaviourRecorder::Queued> queued;
  };
  const Case cases[] = {
      {"nothing owned: the fallback's mode 1", true, 0, 0, 0, 0, {7, 8, -1}, {{7, 1}}},
      {"nothing owned, not advanced: nothing", false, 0, 0, 0, 0, {7, 8, -1}, {}},
      {"RB 256 becomes 1, RA 128 wins", true, 2, 1, 0, 0, {7, 8, -1}, {{7, 1}}},
      {"RB 64 above RA 25: mode 2", false, 10, 16, 3, 0, {7, 8, -1}, {{8, 2}}},
      {"no mode-2 pick: the fallback's mode 1", true, 10, 16, 3, 0, {7, -1, -1}, {{7, 1}}},
      {"no mode-1 pick, 3B below A: mode 2", true, 10, 1, 0, 0, {-1, 8, -1}, {{8, 2}}},
      {"RA above RB, not advanced: nothing", false, 1, 4, 0, 0, {7, 8, -1}, {}},
      {"the enemy's strength raises RA", true, 1, 1, 0, 2, {7, 8, -1}, {{7, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAIPlayer& ai = AIOf(player);
    ai.featureWord3 = c.advanced ? 0xFFFFFFFF : ~kAIAdvancedProductionBit;
    recorder.queued.clear();
    recorder.orderedA = c.a;
    recorder.orderedB = c.b;
    recorder.enemyStrength = CAIEnemyStrength{{c.e1, c.e2, 0, 0, 0}};
    for (i32 i = 0; i < 3; ++i) recorder.picks[i] = c.picks[i];
    Pass();
    EXPECT_EQ(recorder.queued, c.queued);
  }
}

TEST_F(ProductionPassTest, AModeThreePickEndsTheThink) {
  CAIPlayer& ai = AIOf(player);
  auto* unit = new COwnedObject;
  ai.Pool(7).Add(CObjectRef<>(unit));
  unit->Release();
  recorder.picks[0] = 7;
  recorder.picks[2] = 9;
  Pass();
  // The crew balance asks first: the player has no crew type, so it asks for none (the queue
  // refuses it), then the category-9 balance asks for its pick and ends the think.
  EXPECT_EQ(recorder.queued, (std::vector<BehaviourRecorder::Queued>{{-1, 4}, {9, 3}}));
  EXPECT_TRUE(recorder.TicksOf("PickUnitForMode1").empty());
  EXPECT_TRUE(recorder.TicksOf("CountOrderedWithFlags").empty());
}

// The three requests ahead of the ratios: the late category-10 pair, the category-5 floor and
// the crew balance; each request placed ends the pass before the ratios are weighed.
TEST_F(ProductionPassTest, TheEarlyRequestsEndThePassBeforeTheRatios) {
  constexpr i32 kLateType = 10 << 16, kFloorType = 5 << 16, kCrewType = 21 << 16,
                kMedicType = 18 << 16, kFallbackType = 14 << 16;
  struct Case {
    const char* what;
    u32 tick;
    bool advanced;
    std::vector<i32> types;  // in type-table order, each of the category in its record's high word
    std::vector<i32> produced;  // in the player's production list
    i32 inLatePool, inPoolSeven;
    std::vector<BehaviourRecorder::Queued> queued;
    bool weighed;  // the pass went on to the ratios
  };
  const Case cases[] = {
      {"after tick 12,000 two of category 10 are wanted", 12030, false, {kLateType}, {kLateType}, 0, 0,
       {{kLateType, 4}}, false},
      {"not before", 11980, false, {kLateType}, {kLateType}, 0, 0, {}, true},
      {"two of them are enough", 12030, false, {kLateType}, {kLateType}, 2, 0, {}, true},
      {"fewer than three of category 5", 80, false, {kFloorType}, {kFloorType}, 0, 0,
       {{kFloorType, 4}}, false},
      {"only from the production list", 80, false, {kFloorType}, {}, 0, 0, {}, true},
      {"crews for the armoured: the first of category 21", 80, true, {kMedicType, kCrewType},
       {kMedicType, kCrewType}, 0, 1, {{kCrewType, 4}}, false},
      {"without it the medic that can be produced", 80, true, {kMedicType, kFallbackType},
       {kMedicType}, 0, 1, {{kMedicType, 4}}, false},
      {"a category-14 crew is left to the request server", 80, true, {kFallbackType},
       {kFallbackType}, 0, 1, {}, true},
      {"no crew type at all asks for none and ends the pass", 80, true, {}, {}, 0, 1, {{-1, 4}},
       false},
      {"no crew balance in a plain pass", 80, false, {}, {}, 0, 1, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProductionPassTest::TearDownPlayer();
    player = AddPlayer(0, kPlayerComputer);
    CAIPlayer& ai = AIOf(player);
    ai.replanRequest = 0;
    ai.featureWord2 &= ~kAIRegistrationBit;
    ai.featureWord3 = c.advanced ? 0xFFFFFFFF : ~kAIAdvancedProductionBit;
    for (i32 type : c.types) {
      CAITypeInfo info;
      info.words[0] = type;
      info.words[1] = type >> 16;
      info.words[2] = 1;
      info.words[16] = 0x0100;
      ai.typeTable.Add(info);
      ai.typeClasses.Add(CAITypeClass{type, type >> 16, 0x0100});
    }
    for (i32 type : c.produced) player->globalPlayer->technology->productionUnits.Add(u32(type));
    // Three of category 5 keep the floor out of the cases that are not about it.
    const bool floorCase = !c.types.empty() && c.types[0] == kFloorType;
    const i32 pools[][2] = {{10, c.inLatePool}, {7, c.inPoolSeven}, {5, floorCase ? 0 : 3}};
    for (auto [category, count] : pools)
      for (i32 i = 0; i < count; ++i) {
        auto* unit = new COwnedObject;
        ai.Pool(category).Add(CObjectRef<>(unit));
        unit->Release();
      }
    recorder.queued.clear();
    recorder.calls.clear();
    Pass(c.tick);
    EXPECT_EQ(recorder.queued, c.queued);
    EXPECT_EQ(!recorder.TicksOf("CountOrderedWithFlags").empty(), c.weighed);
  }
}

TEST_F(ProductionPassTest, UnclassifiedUnitsCountInBothStrengths) {
  CAIPlayer& ai = AIOf(player);
  ai.featureWord3 = ~kAIAdvancedProductionBit;
  for (i32 i = 0; i < 3; ++i) {
    auto* unit = new COwnedObject;
    ai.Pool(1).Add(CObjectRef<>(unit));
    unit->Release();
  }
  // A = B = 3: RA = 85, RB = 85, neither above the other; 3B is not below A.
  recorder.picks[1] = 8;
  Pass();
  EXPECT_TRUE(recorder.queued.empty());
  // One more with only its B rating counted keeps A at 3 and B at 4: RB 64 stays below RA.
  recorder.orderedB = 1;
  Pass();
  EXPECT_TRUE(recorder.queued.empty());
  recorder.orderedB = 0;
  recorder.orderedA = 7;  // A = 10: RA 25 below RB 85
  Pass();
  EXPECT_EQ(recorder.queued, (std::vector<BehaviourRecorder::Queued>{{8, 2}}));
}

TEST_F(ProductionPassTest, TheCategoryZeroRequestGoesToTheHeadWithModeZero) {
  CAIPlayer& ai = AIOf(player);
  CAITypeInfo worker;
  worker.words[0] = 5 << 16;
  worker.words[1] = 0;
  worker.words[2] = 1;
  ai.typeTable.Add(worker);
  ai.requestQueue.Add(CAIRequest{CMapPos{3, 4, 0}, 1 << 16, 4});
  ai.developmentLevel = 8;
  world->tickCounter = 100;  // T mod 200 = P + 100
  ai.Think();
  ASSERT_EQ(ai.requestQueue.GetSize(), 2);
  EXPECT_EQ(ai.requestQueue[0].recordId, 5 << 16);
  EXPECT_EQ(ai.requestQueue[0].mode, 0);
  EXPECT_EQ(ai.requestQueue[0].cell.x, 0);
  EXPECT_EQ(ai.requestQueue[1].recordId, 1 << 16);
  // Level 8 allows one: the pending one counts through the pool.
  auto* unit = new COwnedObject;
  ai.Pool(0).Add(CObjectRef<>(unit));
  unit->Release();
  world->tickCounter = 300;
  ai.Think();
  EXPECT_EQ(ai.requestQueue.GetSize(), 2);
}

}  // namespace
