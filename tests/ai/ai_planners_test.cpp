// The planners that send groups: the main attack in its tick window and its reinforcement for
// a site, the defence against clusters of intruders, and the shelter near home.
#include <gtest/gtest.h>

#include "ai/ai_group.h"
#include "ai_field_fixture.h"
#include "gamedata/session_state.h"
#include "support/path_maps.h"

namespace {

using namespace ai_testing;

// The session's clock at a tick of the test's choosing.
class GameClock final : public ISessionState {
 public:
  u32 GameTick() override { return tick; }
  u32 tick = 0;
};

class PlannerTest : public AIFieldTest {
 protected:
  PlannerTest() { ai->featureWord3 &= ~kAIAdvancedProductionBit; }
  // A manned enemy site the attack goes for.
  FieldObject* EnemySite(i32 x, i32 y) {
    FieldObject* site = Object(enemy, kClassBuilding, 3 << 16, x, y);
    site->buildingKind = 3;
    site->crewFlags |= kCrewPresent;
    ai->enemyBuildings.Add(CAIObjectValue{CObjectRef<>(site), 5});
    return site;
  }
  // An enemy unit whose current order moves it to the cell.
  FieldObject* Heading(i32 x, i32 y, i32 toX, i32 toY) {
    FieldObject* unit = Unit(enemy, -1, x, y);
    CObjectRef<COrder> order = MakeMoveOrder(toX, toY, 0);
    unit->BeginOrder(order.Get());
    return unit;
  }
};

TEST_F(PlannerTest, TheLateWindowOpensAtTick11200AndASiteTakesTwoMoreFromPoolsFiveThenNine) {
  EnemySite(60, 60);
  for (i32 i = 0; i < 3; ++i) PoolUnit(8, -1, 20, 20);
  std::vector<FieldObject*> five, nine;
  for (i32 i = 0; i < 3; ++i) five.push_back(PoolUnit(5, -1, 21, 20));
  for (i32 i = 0; i < 3; ++i) nine.push_back(PoolUnit(9, -1, 22, 20));
  // The game's clock decides, whatever the world's: closed at 11,199 with the world at 11,200,
  // open at 11,200 with the world at 0.
  GameClock clock;
  ScopedService<ISessionState> session{sessionState, clock};
  clock.tick = 11199;
  world->tickCounter = 11200;
  EXPECT_EQ(ai->PlanAttack(), 0);
  EXPECT_TRUE(ai->groupLists[0].IsEmpty());
  clock.tick = 11200;
  world->tickCounter = 0;
  EXPECT_EQ(ai->PlanAttack(), 1);
  ASSERT_EQ(ai->groupLists[0].GetSize(), 1);
  auto* group = static_cast<CAIGroup*>(ai->groupLists[0][0].Get());
  // Three drawn, one escort, two of cover, then the last of pool 5 and the first left in 9.
  EXPECT_EQ(group->GetMemberCount(), 8);
  EXPECT_TRUE(ai->Pool(5).IsEmpty());
  EXPECT_EQ(ai->Pool(9).GetSize(), 1);
  EXPECT_EQ(five[2]->orders.front().command, 5) << "each is stopped first";
  EXPECT_EQ(nine[1]->orders.front().command, 5);
}

TEST_F(PlannerTest, WithTooFewUnitsForASiteTheAttackIsDropped) {
  EnemySite(60, 60);
  for (i32 i = 0; i < 3; ++i) PoolUnit(8, -1, 20, 20);
  for (i32 i = 0; i < 2; ++i) PoolUnit(5, -1, 21, 20);
  for (i32 i = 0; i < 2; ++i) PoolUnit(9, -1, 22, 20);
  ai->featureWord2 &= ~(1u << 16);
  EXPECT_EQ(ai->PlanAttack(), 0);
  EXPECT_TRUE(ai->groupLists[0].IsEmpty());
}

TEST_F(PlannerTest, IntrudersHeadingTenApartClusterAndOneUnitNeverTriggersADefence) {
  struct Case {
    std::vector<std::pair<i32, i32>> goals;
    bool defended;
  };
  const Case cases[] = {
      {{{60, 60}}, false},
      {{{60, 60}, {70, 50}}, true},
      {{{60, 60}, {75, 60}}, false},
  };
  for (const Case& c : cases) {
    std::vector<FieldObject*> units;
    for (auto [x, y] : c.goals) units.push_back(Heading(80, 80, x, y));
    FieldObject* defender = PoolUnit(8, -1, 20, 20);
    ai->InterceptEnemyMoves();
    EXPECT_EQ(ai->groupLists[2].GetSize(), c.defended ? 1 : 0) << c.goals.size();
    if (c.defended) {
      auto* group = static_cast<CAIGroup*>(ai->groupLists[2][0].Get());
      EXPECT_EQ(group->GetMember(0), defender);
      EXPECT_EQ(group->target.Get(), units[0]);
      ai->DisbandGroup(group);
    }
    for (FieldObject* unit : units) unit->flags &= ~kFlagInitialized;
    ai->Pool(8).RemoveAll();
  }
}

TEST_F(PlannerTest, AFirstClusterNearerTheEnemysHomeEndsTheScan) {
  ClearPathMaps();
  testing_support::CPathWorld paths;
  paths.Build();
  AIOf(enemy).keyBuildings[5] = 5 << 16;
  Object(enemy, kClassBuilding, 5 << 16, 80, 80);
  FieldObject* far[] = {Heading(85, 85, 78, 78), Heading(85, 86, 76, 77)};
  Heading(30, 30, 24, 24);
  Heading(30, 31, 25, 23);
  PoolUnit(8, -1, 20, 20);
  ai->InterceptEnemyMoves();
  EXPECT_TRUE(ai->groupLists[2].IsEmpty());
  // Without it the cluster heading for home is met.
  for (FieldObject* unit : far) unit->flags &= ~kFlagInitialized;
  ai->InterceptEnemyMoves();
  EXPECT_EQ(ai->groupLists[2].GetSize(), 1);
  ClearPathMaps();
}

TEST_F(PlannerTest, TwoSheltersWithinSixteenOfHomeStopFurtherPlans) {
  ai->developmentLevel = 15;
  ai->keyBuildings[11] = 11 << 16;
  AIOf(enemy).keyBuildings[4] = 4 << 16;
  Object(enemy, kClassBuilding, 4 << 16, 80, 80);
  Object(own, kClassBuilding, 11 << 16, 30, 30);
  Object(own, kClassBuilding, 11 << 16, 10, 10);
  const i32 planned = ai->constructionPlan.GetSize();
  ai->DefendBase();
  EXPECT_EQ(ai->constructionPlan.GetSize(), planned);
}

}  // namespace
