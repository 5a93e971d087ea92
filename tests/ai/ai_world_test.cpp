// The site search and the base-building steps on ground where the slot buildings really stand:
// a search from an open cell or beside a building, and a funded player whose ordered buildings
// are placed as they are bought.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ai/ai_cells.h"
#include "ai_world_fixture.h"
#include "support/path_maps.h"

namespace {

using namespace ai_testing;

// From an open cell the first pass (over cells holding an object) has nothing to walk and the
// second takes the start itself; beside a building the second pass keeps a cell between.
TEST_F(AIWorldTest, AnEmptyFirstPassMovesOnToTheSecond) {
  CAIPlayer& ai = AI();
  CObjectRef<> hold;
  CMapObject* prototype = AIPrototype(player, SlotRecord(1), 0, hold);
  ASSERT_NE(prototype, nullptr);
  i32 x = -1, y = -1;
  ASSERT_EQ(ai.FindBuildingSite(prototype, 30, 30, 0, x, y, 0), 1);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 30);

  PlaceSlotBuilding(2, 30, 30);
  ASSERT_EQ(ai.FindBuildingSite(prototype, 30, 30, 0, x, y, 0), 1);
  EXPECT_EQ(std::max(std::abs(x - 30), std::abs(y - 30)), 2) << x << " " << y;
  EXPECT_NE(static_cast<CBuilding*>(prototype)->CanPlaceAt(CMapPos{u16(x), u16(y), 0}, 0, 0, 0), 0);
  // Without the clearance a neighbour of the building will do.
  ASSERT_EQ(ai.FindBuildingSite(prototype, 30, 30, 0, x, y, 1), 1);
  EXPECT_EQ(std::max(std::abs(x - 30), std::abs(y - 30)), 1) << x << " " << y;
}

// Every key-building step on, storage, level and counter high enough for all of them: the
// first step walk plans the base in step order, and each entry goes out as order 291 at
// T mod 50 = P + 5 in a window where the production mode is 1, one every other window. Once
// slot 0 stands, slot 3 wants three.
TEST_F(AIWorldTest, TheBaseRisesInStepOrderOneOrderEveryOtherProductionWindow) {
  CAIPlayer& ai = AI();
  ai.featureWord3 = 0x1FF;
  ai.developmentLevel = 30;
  ai.plannerCounter = 4;
  player->capacityTotal = 24000;
  const u32 p = u32(player->playerNumber);
  const i32 money = player->money;
  std::vector<i32> firstPlan, ordered;
  std::vector<u32> orderTicks;
  i32 seen = 0;
  for (u32 t = 0; t < 1500; ++t) {
    const i32 mode = ai.productionMode;
    player->GetAIPlayer()->Update(0);
    if (firstPlan.empty())
      for (const CAIBuildSite& site : ai.constructionPlan) firstPlan.push_back(ai.GetSlotOfRecord(site.recordId));
    for (; seen < ai.startedConstructions.GetSize(); ++seen) {
      const CAIBuildSite site = ai.startedConstructions[seen];
      EXPECT_GE(mode, 1) << world->tickCounter;
      ordered.push_back(ai.GetSlotOfRecord(site.recordId));
      orderTicks.push_back(world->tickCounter);
      PlaceSlotBuilding(ordered.back(), site.cell.x, site.cell.y);
      player->NotifyAIBuildingPlaced(site.cell.x, site.cell.y, 0, 0, site.recordId, 0);
    }
    seen = ai.startedConstructions.GetSize();
    ++world->tickCounter;
  }
  EXPECT_EQ(firstPlan, (std::vector<i32>{5, 7, 1, 3, 2, 4, 0, 6, 8}));
  EXPECT_EQ(ordered, (std::vector<i32>{5, 7, 1, 3, 2, 4, 0, 6, 8, 3, 3}));
  ASSERT_EQ(orderTicks.size(), ordered.size());
  for (size_t i = 0; i < orderTicks.size(); ++i) {
    EXPECT_EQ(orderTicks[i] % 50, p + 5) << i;
    if (i > 0) {
      EXPECT_EQ(orderTicks[i] - orderTicks[i - 1], 100u) << i;
    }
  }
  EXPECT_EQ(ai.CountBuildingsOfSlot(3), 3);
  EXPECT_TRUE(ai.constructionPlan.IsEmpty());
  EXPECT_EQ(player->money, money - i32(ordered.size()) * kBuildingPrice);
}

}  // namespace

namespace {

// Sites held by the player at (20, 40) and (40, 40), the enemy's base at (54, 54), sectors
// over open ground: the defences the site upkeep plans.
class AIFortifyTest : public AIWorldTest {
 protected:
  AIFortifyTest() {
    paths.Build();
    enemy = AddPlayer(5, kPlayerComputer);
    AI().enemyPlayer = 5;
    AddToObjectList(*enemy->GetBuildings(), Building("Base", kBuildingOrdinary, 54, 54));
    for (i32 x : {20, 40}) {
      TEconomyObject* site = Object(kClassBuilding, "Tower", x, 40);
      site->player = player;
      AI().siteList.Add(CObjectRef<>(site));
    }
    AI().ownSites = 2;
  }
  std::vector<CAIBuildSite> Planned(i32 slot) {
    std::vector<CAIBuildSite> sites;
    for (const CAIBuildSite& site : AI().constructionPlan)
      if (AI().GetSlotOfRecord(site.recordId) == slot) sites.push_back(site);
    return sites;
  }
  CPathWorld paths;
  CPlayer* enemy = nullptr;
};

TEST_F(AIFortifyTest, TheDefenceKindFollowsTheLevelAndGoesToTheSiteNearestTheEnemy) {
  struct Case {
    u32 bits;
    i32 level;
    i32 slot;  // planned, -1 none
  };
  constexpr u32 k12 = 1u << 12, k13 = 1u << 13;
  for (const Case& c : {Case{k12, 11, -1}, Case{k12, 12, 12}, Case{k12 | k13, 50, 12},
                        Case{k12 | k13, 51, 13}, Case{k13, 51, 13}, Case{k13, 50, -1}}) {
    SCOPED_TRACE(testing::Message() << c.bits << " at level " << c.level);
    CAIPlayer& ai = AI();
    ai.constructionPlan.RemoveAll();
    ai.plannedFootprints.ClearAll();
    ai.featureWord3 = c.bits;
    ai.developmentLevel = c.level;
    EXPECT_EQ(ai.FortifySites(), 1);
    if (c.slot < 0) {
      EXPECT_TRUE(ai.constructionPlan.IsEmpty());
      continue;
    }
    const std::vector<CAIBuildSite> planned = Planned(c.slot);
    ASSERT_EQ(planned.size(), 1u);
    EXPECT_EQ(ai.constructionPlan.GetSize(), 1);
    // Beside the eastern site, nearer the enemy by route.
    EXPECT_LE(std::abs(planned[0].cell.x - 40), 9) << planned[0].cell.x;
    EXPECT_LE(std::abs(planned[0].cell.y - 40), 9) << planned[0].cell.y;
  }
}

TEST_F(AIFortifyTest, TwoSitesCrowdedWithDefencesGetSlotNineBuildingsBesideThem) {
  CAIPlayer& ai = AI();
  ai.featureWord3 = 1u << 12 | 1u << 10;
  ai.developmentLevel = 12;
  for (i32 x : {20, 40})
    for (i32 dy : {-3, 3}) PlaceSlotBuilding(12, x, 40 + dy);
  EXPECT_EQ(ai.FortifySites(), 1);
  EXPECT_TRUE(Planned(12).empty());
  const std::vector<CAIBuildSite> beside = Planned(9);
  ASSERT_EQ(beside.size(), 2u);
  EXPECT_LE(std::abs(beside[0].cell.x - 20), 6);
  EXPECT_LE(std::abs(beside[1].cell.x - 40), 6);
  // Without bit 10 the crowded sites get nothing.
  ai.constructionPlan.RemoveAll();
  ai.featureWord3 = 1u << 12;
  EXPECT_EQ(ai.FortifySites(), 1);
  EXPECT_TRUE(ai.constructionPlan.IsEmpty());
}

}  // namespace
