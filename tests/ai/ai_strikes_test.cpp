// Special-weapon strikes: planning at the head of the queue, firing, the counters, the warning
// that moves units away, and the choice of the target cell.
#include <gtest/gtest.h>

#include "ai_field_fixture.h"

namespace {

using namespace ai_testing;

constexpr i32 kSlot4 = 4 << 16, kSlot5 = 5 << 16, kSlot6 = 6 << 16;
constexpr i32 kShelter = 11 << 16, kSlot10 = 10 << 16, kSlot12 = 12 << 16, kSlot13 = 13 << 16;

class StrikeTest : public AIFieldTest {
 protected:
  StrikeTest() {
    ai->keyBuildings[4] = kSlot4;
    ai->keyBuildings[5] = kSlot5;
    ai->keyBuildings[6] = kSlot6;
    CAIPlayer& theirs = AIOf(enemy);
    theirs.keyBuildings[10] = kSlot10;
    theirs.keyBuildings[11] = kShelter;
    theirs.keyBuildings[12] = kSlot12;
    theirs.keyBuildings[13] = kSlot13;
  }
  FieldObject* EnemyBuilding(i32 record, i32 x, i32 y) {
    return Object(enemy, kClassBuilding, record, x, y);
  }
  std::pair<i32, i32> Chosen(bool unitStrike) {
    i32 x = -1, y = -1;
    const i32 found = unitStrike ? ai->ChooseUnitStrikeTarget(x, y) : ai->ChooseStrikeTarget(x, y);
    return found ? std::pair{x, y} : std::pair{-1, -1};
  }
};

TEST_F(StrikeTest, OnlyTheFirstBuildingOfTheSlotIsAskedAndACodeIsQueuedOnce) {
  FieldBuilding* first = StrikeBuilding(own, kSlot5, 10, 10);
  StrikeBuilding(own, kSlot5, 12, 10);
  EnemyBuilding(kSlot13, 30, 20);
  first->state = 0;
  EXPECT_EQ(ai->PlanSlot5Strike(), 0) << "the second, ready building is not asked";
  EXPECT_TRUE(ai->requestQueue.IsEmpty());

  first->state = u32(kStrikeReady);
  ai->requestQueue.Add(CAIRequest{CMapPos{}, 77 << 16, 4});
  EXPECT_EQ(ai->PlanSlot5Strike(), 1);
  ASSERT_EQ(ai->requestQueue.GetSize(), 2);
  EXPECT_EQ(ai->requestQueue[0].recordId, kAIStrikeSlot5);
  EXPECT_EQ(ai->requestQueue[0].cell.x, 30);
  EXPECT_EQ(ai->strikeTargets.GetSize(), 1);
  EXPECT_EQ(ai->PlanSlot5Strike(), 1) << "already waiting";
  EXPECT_EQ(ai->requestQueue.GetSize(), 2);
  // Without the feature bit, no slot-4 strike at all.
  StrikeBuilding(own, kSlot4, 14, 10);
  ai->featureWord3 &= ~(1u << 17);
  EXPECT_EQ(ai->PlanSlot4Strike(), 0);
}

TEST_F(StrikeTest, FiringResetsItsCounterAndARefusedStrikeBlocksTheHead) {
  struct Case {
    i32 code, record;
    u16 command;
    bool resetsFirst, resetsSecond;
  };
  const Case cases[] = {
      {kAIStrikeSlot5, kSlot5, 258, false, true},
      {kAIStrikeSlot6, kSlot6, 257, false, true},
      {kAIStrikeSlot4, kSlot4, 257, true, false},
  };
  for (const Case& c : cases) {
    FieldBuilding* building = StrikeBuilding(own, c.record, 10, 10);
    ai->requestQueue.InsertAt(0, CAIRequest{CMapPos{40, 41, 0}, c.code, 0});
    ai->strikeTargets.Add(CMapPos{40, 41, 0});
    ai->firstStrikeCounter = ai->secondStrikeCounter = 500;
    ai->productionMode = -2;
    building->refuse = true;
    EXPECT_EQ(ai->FireStrike(c.code), 0);
    EXPECT_EQ(ai->requestQueue.GetSize(), 1) << "the refused strike stays at the head";
    building->refuse = false;
    EXPECT_EQ(ai->FireStrike(c.code), 1);
    EXPECT_EQ(building->orders.back(), (GivenOrder{c.command, 40, 41, nullptr, 0}));
    EXPECT_TRUE(ai->requestQueue.IsEmpty());
    EXPECT_TRUE(ai->strikeTargets.IsEmpty());
    EXPECT_EQ(ai->firstStrikeCounter, c.resetsFirst ? 0u : 500u) << c.code;
    EXPECT_EQ(ai->secondStrikeCounter, c.resetsSecond ? 0u : 500u) << c.code;
    EXPECT_EQ(ai->productionMode, 1) << "below -2 it starts again at 1";
    building->recordId = -1;
  }
  // Without a firing building the request is dropped.
  ai->requestQueue.Add(CAIRequest{CMapPos{40, 41, 0}, kAIStrikeSlot5, 0});
  EXPECT_EQ(ai->FireStrike(kAIStrikeSlot5), 0);
  EXPECT_TRUE(ai->requestQueue.IsEmpty());
}

TEST_F(StrikeTest, AnAnnouncedStrikeMovesUnitsNearerThanFourSixCellsFurther) {
  FieldObject* east3 = PoolUnit(5, -1, 53, 50);
  FieldObject* east4 = PoolUnit(5, -1, 54, 50);
  FieldObject* corner = PoolUnit(7, -1, 94, 94);
  ai->OnStrikeAnnounced(nullptr, 50, 50);
  ASSERT_EQ(east3->orders.size(), 1u);
  EXPECT_EQ(east3->orders[0], (GivenOrder{7, 56, 44, nullptr, 0}));
  EXPECT_TRUE(east4->orders.empty());
  // Near the edge the cell stays on the world instead of wrapping.
  ai->OnStrikeAnnounced(nullptr, 93, 93);
  ASSERT_EQ(corner->orders.size(), 1u);
  EXPECT_EQ(corner->orders[0], (GivenOrder{7, 95, 95, nullptr, 0}));
  // Without the evasion bit nobody moves.
  ai->featureWord3 &= ~(1u << 19);
  ai->OnStrikeAnnounced(nullptr, 50, 50);
  EXPECT_EQ(east3->orders.size(), 1u);
}

TEST_F(StrikeTest, StandingUnitsClusterWithinSixAndGuardedOrMovingOnesAreSkipped) {
  struct Case {
    std::vector<std::pair<i32, i32>> units;
    i32 moving;  // index of a moving unit, -1 none
    i32 guard;   // index of a category-10 unit, -1 none
    std::pair<i32, i32> target;
  };
  const Case cases[] = {
      // 6 apart: one cluster whose first unit is the target, though the second is nearer.
      {{{40, 20}, {34, 20}}, -1, -1, {40, 20}},
      // 7 apart: two clusters, the nearer one wins.
      {{{40, 20}, {33, 20}}, -1, -1, {33, 20}},
      {{{40, 20}, {33, 20}}, 1, -1, {40, 20}},
      {{{40, 20}, {33, 20}}, -1, 1, {40, 20}},
  };
  for (const Case& c : cases) {
    std::vector<FieldObject*> units;
    for (i32 i = 0; i < i32(c.units.size()); ++i) {
      units.push_back(Unit(enemy, (20 + i) << 16, c.units[i].first, c.units[i].second));
      if (i == c.moving) units.back()->flags |= kAIFlagMoving;
      if (i == c.guard) Classify(units.back()->recordId, 10, 0);
    }
    EXPECT_EQ(Chosen(false), c.target);
    // Out of play, the lists drop them.
    for (FieldObject* unit : units) unit->flags &= ~kFlagInitialized;
    ai->typeClasses.RemoveAll();
  }
}

TEST_F(StrikeTest, ABuildingNeedsAFreeApproachOfAtMostFourCellsTowardHome) {
  ai->homePosition = CMapPos{10, 10, 0};
  EnemyBuilding(kSlot13, 90, 26);
  // Approach cells (80, 24), (70, 22), (60, 20), (50, 18): the step across comes from 8.
  FieldObject* shelter = EnemyBuilding(kShelter, 41, 18);
  EXPECT_EQ(Chosen(false), (std::pair{-1, -1}));
  shelter->position.x = 39 * 256 + 128;
  EXPECT_EQ(Chosen(false), (std::pair{90, 26})) << "no fifth cell is tested";
}

TEST_F(StrikeTest, TheUnitStrikeIsKeptFurtherFromShelterAndSkipsCellsOthersChose) {
  EnemyBuilding(kSlot12, 30, 20);
  EnemyBuilding(kShelter, 43, 20);
  EXPECT_EQ(Chosen(true), (std::pair{-1, -1})) << "13 cells protect against the unit strike";
  EXPECT_EQ(Chosen(false), (std::pair{30, 20})) << "the area strike minds 12";

  // A cell another computer player waits to fire at is not chosen again.
  CPlayer* other = AddPlayer(2, kPlayerComputer);
  AIOf(other).strikeTargets.Add(CMapPos{30, 20, 0});
  EXPECT_EQ(Chosen(false), (std::pair{-1, -1}));
  // Units of categories 8, 7, 9 come first, in that order.
  FieldObject* seven = Unit(enemy, 7 << 16, 60, 60);
  FieldObject* eight = Unit(enemy, 8 << 16, 70, 70);
  Classify(seven->recordId, 7, 0);
  Classify(eight->recordId, 8, 0);
  EXPECT_EQ(Chosen(true), (std::pair{70, 70}));
  eight->flags |= kAIFlagMoving;
  EXPECT_EQ(Chosen(true), (std::pair{60, 60}));
}

}  // namespace
