// What the computer player counts: the enemy's buildings and its nearest target, the enemy's
// forces, who holds the sites and production points, the plan's order and the special units'
// upkeep.
#include <gtest/gtest.h>

#include <vector>

#include "ai_economy_fixture.h"
#include "ai/ai_behaviours.h"
#include "buildings/passives/production_point.h"
#include "core/object_list.h"
#include "gamedata/cell_word.h"
#include "support/path_maps.h"
#include "units/miner.h"

namespace {

using namespace ai_testing;

// Fills the computer player's lists, feature words and key building slots by hand, runs a single
// planning or counting routine, and checks the counters, queues and unit commands it leaves. The
// fixtures build on one another's economy base but set different scenes: an enemy in slot 5 with
// home at cell 20,20, a table of key buildings for the plan, a rival whose purchase reveals how
// far the base steps ran, and a minelayer that records its areas. Since the lists persist between
// calls, several tests run in stages, each starting from what the last one left.
class AICensusTest : public AIEconomyTest {
 protected:
  AICensusTest() {
    ClearPathMaps();
    world->SetRectangle(0, 0, 256, 256);
    enemy = AddPlayer(5, kPlayerComputer);
    AI().enemyPlayer = 5;
    AI().homePosition = CMapPos{20, 20, 0};
  }
  ~AICensusTest() override { ClearPathMaps(); }
  TEconomyBuilding* EnemyBuilding(const char* record, u32 kind, i32 x, i32 y, bool manned) {
    TEconomyBuilding* building = Building(record, kind, x, y);
    building->player = enemy;
    if (manned) building->crewFlags |= kCrewPresent;
    AddToObjectList(*enemy->GetBuildings(), building);
    return building;
  }
  CPlayer* enemy = nullptr;
};

TEST_F(AICensusTest, TheNearestMannedEnemyBuildingByStoredDistanceElseTheNearestUnitByRoute) {
  CPathWorld paths;
  paths.Build();
  CAIPlayer& ai = AI();
  struct Entry {
    bool manned;
    i32 distance;
  };
  // All six stand on the same cell, so only the stored distance can decide. The manned entries at
  // 0 and -1 are passed over but stay listed, the unmanned one at 3 is removed, and of the two at
  // 7 the first wins, which is index 4.
  const Entry entries[] = {{true, 0}, {true, -1}, {true, 9}, {false, 3}, {true, 7}, {true, 7}};
  std::vector<TEconomyBuilding*> buildings;
  for (const Entry& e : entries) {
    buildings.push_back(EnemyBuilding("Fort", kBuildingOrdinary, 40, 40, e.manned));
    CAIObjectValue value;
    value.object.Reset(buildings.back());
    value.value = e.distance;
    ai.enemyBuildings.Add(value);
  }
  i32 distance = 0;
  EXPECT_EQ(ai.ChooseNearestEnemyTarget(distance), buildings[4]);
  EXPECT_EQ(distance, 7);
  EXPECT_EQ(ai.enemyBuildings.GetSize(), 5) << "the unmanned one left the list";

  // Only unmanned buildings: the enemy's unit nearest by route.
  for (TEconomyBuilding* building : buildings) building->crewFlags = 0;
  TEconomyObject* far = Object(kClassUnit, "Tank", 60, 20);
  TEconomyObject* near = Object(kClassUnit, "Tank", 24, 20);
  // The far unit is added first, so taking the first of the list would fail: the near one is 4
  // cells from home, the other 40.
  for (TEconomyObject* unit : {far, near}) {
    unit->player = enemy;
    AddToObjectList(*enemy->GetUnits(), unit);
  }
  EXPECT_EQ(ai.ChooseNearestEnemyTarget(distance), near);
  EXPECT_EQ(distance, ai.GetRouteDistance(20, 20, 24, 20));
  EXPECT_TRUE(ai.enemyBuildings.IsEmpty());

  // Without an enemy nothing is written.
  ai.featureWord &= ~kAIEnemyActionsBit;
  distance = 5;
  EXPECT_EQ(ai.ChooseNearestEnemyTarget(distance), nullptr);
  EXPECT_EQ(distance, 5);
}

TEST_F(AICensusTest, TrackingAddsOneBuildingACallAndTheForcesCountByCategory) {
  CPathWorld paths;
  paths.Build();
  CAIPlayer& ai = AI();
  EnemyBuilding("Fort", kBuildingOrdinary, 30, 20, true);
  EnemyBuilding("Tower", kBuildingOrdinary, 40, 20, true);
  // Each call adds at most one building, so two buildings take two calls and the third finds
  // nothing new.
  EXPECT_EQ(ai.TrackEnemyBuildings(), 1);
  EXPECT_EQ(ai.TrackEnemyBuildings(), 1);
  EXPECT_EQ(ai.TrackEnemyBuildings(), 0);
  ASSERT_EQ(ai.enemyBuildings.GetSize(), 2);
  EXPECT_EQ(ai.enemyBuildings[0].value, ai.GetRouteDistance(20, 20, 30, 20));

  ai.ClassifyType("Tank", 8, 0);
  ai.ClassifyType("Jeep", 2, 0);
  ai.ClassifyType("Spy", 16, 0);
  for (const char* name : {"Tank", "Jeep", "Spy", "Spy", "Rifle"}) {
    TEconomyObject* unit = Object(kClassUnit, name, 50, 50);
    AddToObjectList(*enemy->GetUnits(), unit);
  }
  CAIEnemyStrength strength;
  ai.CountEnemyUnits(strength);
  // The three counters checked here add up to 4 for the five units listed.
  EXPECT_EQ(strength.counts[0], 2);
  EXPECT_EQ(strength.counts[3], 1);
  EXPECT_EQ(strength.counts[4], 1);
}

TEST_F(AICensusTest, SitesCountAsHeldOnlyWhenMannedAndThirdPlayersAreNotCounted) {
  CAIPlayer& ai = AI();
  CPlayer* third = AddPlayer(3, kPlayerComputer);
  CPlayer* fourteen = AddPlayer(14, kPlayerComputer, false);
  struct Case {
    CPlayer* owner;
    bool manned;
  };
  // Only the second case counts as own and the third as enemy. Free are the own unmanned site, the
  // one of player 14, the ownerless one and the third player's unmanned one, which makes 4; the
  // third player's manned site goes into no counter.
  const Case cases[] = {{player, false}, {player, true}, {enemy, true}, {fourteen, true},
                        {third, true},   {nullptr, false}, {third, false}};
  for (const Case& c : cases) {
    TEconomyBuilding* site = Building("Base", kBuildingMoneySource, 30, 30);
    site->player = c.owner;
    if (c.manned) site->crewFlags |= kCrewPresent;
    ai.siteList.Add(CObjectRef<>(site));
  }
  // The eighth entry is inactive and is dropped from the list during the count, leaving 7.
  TEconomyBuilding* gone = Building("Base", kBuildingMoneySource, 31, 30);
  gone->flags &= ~kFlagActive;
  ai.siteList.Add(CObjectRef<>(gone));
  EXPECT_EQ(ai.CountSiteOwners(), 1);
  EXPECT_EQ(ai.ownSites, 1);
  EXPECT_EQ(ai.enemySites, 1);
  EXPECT_EQ(ai.freeSites, 4);
  EXPECT_EQ(ai.siteList.GetSize(), 7);
}

TEST_F(AICensusTest, ThePointGuardIsTheBestCategoryUnitAndThePointsAreCountedByOwner) {
  CAIPlayer& ai = AI();
  // Slot 2 is the computer player's own and 5 its enemy; -1 and 15 both count as free, and 3
  // belongs to neither side and is left out.
  for (i32 owner : {2, 5, -1, 15, 3}) {
    auto* point = new CProductionPoint;
    point->flags |= 1 | kFlagActive;
    point->ownerSlot = owner;
    made.push_back(point);
    ai.productionPoints.Add(CObjectRef<>(point));
  }
  ai.productionPointTarget = CMapPos{22, 23, 0};
  TEconomyObject* rifle = Object(kClassUnit, "Rifle", 5, 5);
  TEconomyObject* tank = Object(kClassUnit, "Tank", 6, 5);
  ai.Pool(5).Add(CObjectRef<>(rifle));
  ai.Pool(8).Add(CObjectRef<>(tank));
  EXPECT_EQ(ai.SurveyProductionPoints(), 1);
  EXPECT_EQ(ai.ownProductionPoints, 1);
  EXPECT_EQ(ai.enemyProductionPoints, 1);
  EXPECT_EQ(ai.freeProductionPoints, 2);
  EXPECT_TRUE(rifle->commands.empty());
  ASSERT_EQ(tank->commands, (std::vector<u16>{7}));
  EXPECT_EQ(tank->cells[0][0], 22);
  EXPECT_EQ(tank->cells[0][1], 23);
}

TEST_F(AICensusTest, TheTakerPrefersAFreePointAndAMissingTakerIsRequestedOnce) {
  CAIPlayer& ai = AI();
  ai.ClassifyType("Taker", 2, 0);
  ai.BuildTypeTable();
  ai.featureWord2 |= 0x8;
  EXPECT_EQ(ai.MaintainSpecialUnits(), 1);
  // The second call finds the request already queued and must not add another.
  EXPECT_EQ(ai.MaintainSpecialUnits(), 1);
  ASSERT_EQ(ai.requestQueue.GetSize(), 1);
  EXPECT_EQ(ai.requestQueue[0].recordId, Id("Taker"));
  EXPECT_EQ(ai.requestQueue[0].mode, 4);
  ai.requestQueue.RemoveAll();

  auto point = [&](i32 owner, i32 x, i32 y) {
    auto* p = new CProductionPoint;
    p->flags |= 1 | kFlagActive;
    p->ownerSlot = owner;
    // Positions have 256 units to a cell, and 128 puts the point in the middle: cell 40 becomes
    // 10368.
    p->position = CMapPos{u16(x * 256 + 128), u16(y * 256 + 128), 0};
    made.push_back(p);
    ai.productionPoints.Add(CObjectRef<>(p));
  };
  // The free point is 30 cells away on each axis and the enemy's only one cell, so a choice by
  // distance alone would send the taker to 11 instead of 40.
  point(-1, 40, 40);
  point(5, 11, 10);
  TEconomyObject* taker = Object(kClassUnit, "Taker", 10, 10);
  ai.Pool(2).Add(CObjectRef<>(taker));
  ai.MaintainSpecialUnits();
  ASSERT_EQ(taker->commands, (std::vector<u16>{7}));
  EXPECT_EQ(taker->cells[0][0], 40);
  // Without a free point the enemy's nearest.
  ai.productionPoints.RemoveAt(0);
  ai.MaintainSpecialUnits();
  ASSERT_EQ(taker->commands.size(), 2u);
  EXPECT_EQ(taker->cells[1][0], 11);
}

// Slots hold record ids, with -1 for an unused one. Plan calls accept either form: AddToPlan takes
// the record and finds its slot, PlanBuildingAt takes the slot.
class AIPlanTest : public AIEconomyTest {
 protected:
  AIPlanTest() {
    for (i32 slot = 0; slot < kKeyBuildingSlots; ++slot) AI().keyBuildings[slot] = -1;
    AI().keyBuildings[2] = Id("Base");
    AI().keyBuildings[6] = Id("Silo");
    AI().keyBuildings[9] = Id("Tower");
    AI().keyBuildings[10] = Id("Bunker");
    AI().keyBuildings[12] = Id("Fort");
    AI().keyBuildings[13] = Id("Depot");
  }
  std::vector<i32> PlanRecords() {
    std::vector<i32> records;
    for (const CAIBuildSite& site : AI().constructionPlan) records.push_back(site.recordId);
    return records;
  }
};

TEST_F(AIPlanTest, BaseBuildingsGoBeforeTheOthersAndAPlannedCellIsNotPlannedTwice) {
  CAIPlayer& ai = AI();
  EXPECT_EQ(ai.AddToPlan(10, 10, 0, Id("Fort")), 1);
  EXPECT_EQ(ai.AddToPlan(11, 10, 7, Id("Tower")), 1);
  // Base, in slot 2, moves ahead of the two entries planned earlier, which keep their order. The
  // cell is cut to 8 bits, so 300 becomes 44, and the slot is stored in the upper half of value.
  EXPECT_EQ(ai.AddToPlan(300, 10, 1, Id("Base")), 1);
  EXPECT_EQ(PlanRecords(), (std::vector<i32>{Id("Base"), Id("Fort"), Id("Tower")}));
  EXPECT_EQ(ai.constructionPlan[0].cell.x, 300 & 255);
  EXPECT_EQ(ai.constructionPlan[0].value, 2u << 16);
  EXPECT_EQ(ai.constructionPlan[2].rotation, 0u);
  EXPECT_EQ(ai.AddToPlan(1, 1, 0, Id("Tank")), 0) << "not a building of the list";

  // A started construction occupies its cell just as a planned one does: the result is 2 and the
  // plan keeps its three entries. Slot 12 then counts 2, one Fort planned and one started.
  ai.startedConstructions.Add(CAIBuildSite{CMapPos{30, 31, 0}, 0, 12u << 16, Id("Fort")});
  EXPECT_EQ(ai.PlanBuildingAt(12, 30, 31, 0), 2);
  EXPECT_EQ(ai.constructionPlan.GetSize(), 3);
  EXPECT_EQ(ai.CountPlannedOfSlot(12), 2);
  EXPECT_EQ(ai.CountPlannedOfSlot(15), 0);
}

TEST_F(AIPlanTest, AnExpensivePlanWithoutStorageIsDroppedAndDefencesAreUpgraded) {
  CAIPlayer& ai = AI();
  // One below the 24000 with which the base steps reach their slot-6 building.
  player->capacityTotal = 23999;
  ai.AddToPlan(12, 12, 0, Id("Silo"));
  ai.productionMode = 1;
  EXPECT_EQ(ai.StartPlannedConstruction(), 0);
  EXPECT_TRUE(ai.constructionPlan.IsEmpty());
  EXPECT_EQ(ai.productionMode, 0);

  // With this bit set, the Bunker of slot 10 is started as the Depot of slot 13, keeping its
  // rotation of 2. The capacity is still 23999, so that limit does not hold this record back.
  ai.featureWord3 = 1u << 13;
  ai.AddToPlan(40, 40, 2, Id("Bunker"));
  ai.productionMode = 1;
  EXPECT_EQ(ai.StartPlannedConstruction(), 1);
  EXPECT_TRUE(ai.constructionPlan.IsEmpty());
  ASSERT_EQ(ai.startedConstructions.GetSize(), 1);
  EXPECT_EQ(ai.startedConstructions[0].recordId, Id("Depot"));
  EXPECT_EQ(ai.startedConstructions[0].rotation, 2u);
  EXPECT_EQ(ai.plannerCounter, 1);
  EXPECT_EQ(ai.productionMode, 0);
  EXPECT_EQ(player->GetPendingOrders().GetSize(), 1);
}

TEST_F(AIPlanTest, ASearchWithoutAPlaceableBuildingEndsWithNothing) {
  CAIPlayer& ai = AI();
  // With the whole map open, the search cannot fail for lack of room, only for lack of a building
  // to place.
  world->SetRectangle(0, 0, 256, 256);
  i32 x = -1, y = -1;
  EXPECT_EQ(ai.FindBuildingSite(nullptr, 128, 128, 5, x, y, 0), 0);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(ai.PlanBuildingNear(2, -1, -1, 0), 0);
}

}  // namespace

namespace {

// The base steps without a placeable prototype: a step that wants a building fails to plan
// and ends the walk, so whether the slot-6 step (late in the order) is reached shows which
// earlier steps wanted one. Reaching it with a rival's pending slot-8 purchase lifts the
// development level to 30.
class AIBaseStepsTest : public AIEconomyTest {
 protected:
  // Slots left at -1 name no building, so only the steps for slots 0, 3 and 6 have something to
  // want.
  AIBaseStepsTest() {
    rival = AddPlayer(5, kPlayerComputer);
    AI().enemyPlayer = 5;
    for (CAIPlayer* ai : {&AI(), &AIOf(rival)})
      for (i32 slot = 0; slot < kKeyBuildingSlots; ++slot) ai->keyBuildings[slot] = -1;
    AI().keyBuildings[0] = Id("Base");
    AI().keyBuildings[3] = Id("Depot");
    AI().keyBuildings[6] = Id("Silo");
    AIOf(rival).keyBuildings[8] = Id("Fort");
    player->capacityTotal = 24000;
    // The slot-6 building stands, so its step is satisfied once reached.
    AddToObjectList(*player->GetBuildings(), Building("Silo", kBuildingOrdinary, 60, 60));
  }
  void PendingRivalPurchase() {
    CProductionQueue& queue = rival->productionQueues.FindOrInsert(u32(Id("Fort")));
    queue.orders.AddNew().recordId = Id("Fort");
  }
  CPlayer* rival = nullptr;
};

TEST_F(AIBaseStepsTest, AStepThatWantsABuildingEndsTheWalkBeforeTheLaterSteps) {
  struct Case {
    const char* name;
    u32 bits;  // of the third feature word
    i32 level, counter, capacity;
    bool slot0Building, slot3Planned;
    i32 levelAfter;
  };
  constexpr u32 kSlot0 = 1u << 5, kSlot3 = 1u << 8, kSlot6 = 1u << 7;
  // Slot 0 is wanted only from level 16 and counter 4 on: 15 or 3 lets the walk go on to slot 6
  // and level 30. Slot 3 is satisfied by one Depot while no Base stands, but with a Base one is
  // too few and the walk ends there. The level stays as set whenever slot 6 is not reached or
  // storage is short.
  const Case cases[] = {
      {"slot 6 reached", kSlot6, 0, 0, 24000, false, false, 30},
      {"storage short", kSlot6, 0, 0, 23999, false, false, 0},
      {"slot 0 wants one", kSlot0 | kSlot6, 16, 4, 24000, false, false, 16},
      {"slot 0 at level 15", kSlot0 | kSlot6, 15, 4, 24000, false, false, 30},
      {"slot 0 with counter 3", kSlot0 | kSlot6, 16, 3, 24000, false, false, 30},
      {"slot 0 already stands", kSlot0 | kSlot6, 16, 4, 24000, true, false, 30},
      {"slot 3 wants its first", kSlot3 | kSlot6, 0, 0, 24000, false, false, 0},
      {"slot 3 has one of one", kSlot3 | kSlot6, 0, 0, 24000, false, true, 30},
      {"slot 3 wants three", kSlot3 | kSlot6, 0, 0, 24000, true, true, 0},
  };
  PendingRivalPurchase();
  for (const Case& c : cases) {
    CAIPlayer& ai = AI();
    ai.featureWord3 = c.bits;
    ai.developmentLevel = c.level;
    ai.plannerCounter = c.counter;
    player->capacityTotal = c.capacity;
    ai.startedConstructions.RemoveAll();
    if (c.slot3Planned) ai.startedConstructions.Add(CAIBuildSite{CMapPos{9, 9, 0}, 0, 0, Id("Depot")});
    TEconomyBuilding* base = Building("Base", kBuildingOrdinary, 70, 70);
    if (c.slot0Building) AddToObjectList(*player->GetBuildings(), base);
    EXPECT_EQ(ai.BuildBase(), 1) << c.name;
    EXPECT_EQ(ai.developmentLevel, c.levelAfter) << c.name;
    // A Base left standing would raise what slot 3 wants, and the later case with one Depot would
    // no longer reach slot 6.
    base->flags &= ~kFlagInitialized;  // the list's next walk drops it
  }
}

}  // namespace

namespace {

// A minelayer that keeps the areas it is told to mine.
class TMinelayer final : public CMiner {
 public:
  TMinelayer() {
    flags |= 1 | kFlagActive;
    mineCount = 5;
  }
  // Replaces the real mining order, so the mines and the map stay untouched and only the area's
  // two corners are kept.
  i32 BeginOrder(COrder* order) override {
    areas.push_back({order->firstPoint[0], order->firstPoint[1], order->secondPoint[0],
                     order->secondPoint[1]});
    return 1;
  }
  std::vector<std::vector<u8>> areas;
};

class AIMinelayerTest : public AIEconomyTest {
 protected:
  AIMinelayerTest() {
    world->SetRectangle(0, 0, 64, 64);
    for (i32 i = 0; i < kMapCells; ++i) {
      cellMaps.cellWords[i] = 0;
      cellMaps.cellFlags[i] = 0;
    }
    AI().featureWord2 |= 0x8;
    layer = new TMinelayer;
    made.push_back(layer);
    AI().Pool(3).Add(CObjectRef<>(layer));
  }
  // The cell maps are shared beyond this fixture, and mined marks left behind would reach later
  // tests.
  ~AIMinelayerTest() override {
    for (i32 i = 0; i < kMapCells; ++i) cellMaps.cellFlags[i] = 0;
  }
  void Site(i32 x, i32 y) {
    TEconomyBuilding* site = Building("Base", kBuildingMoneySource, x, y);
    AddToObjectList(*player->GetBuildings(), site);
  }
  TMinelayer* layer = nullptr;
};

TEST_F(AIMinelayerTest, AnAllMinedSiteIsSkippedAndAnAreaAtTheEdgeStaysInTheWorld) {
  Site(30, 30);
  Site(2, 61);
  // Every free cell around the first site is mined already.
  for (i32 y = 25; y < 35; ++y)
    for (i32 x = 25; x < 35; ++x) cellMaps.cellFlags[CellIndex(x, y)] |= 0x04;
  AI().MaintainSpecialUnits();
  ASSERT_EQ(layer->areas.size(), 1u);
  // The area runs 5 cells each way from the site at 2,61. Its left edge of -3 is raised to 0 and
  // its lower edge of 66 is cut to 63, the last row of the 64-cell world; 7 and 56 need no change.
  EXPECT_EQ(layer->areas[0], (std::vector<u8>{0, 56, 7, 63}));

  // Outside cells are not free: a site whose in-world cells are all mined is skipped too.
  for (i32 y = 56; y < 64; ++y)
    for (i32 x = 0; x < 7; ++x) cellMaps.cellFlags[CellIndex(x, y)] |= 0x04;
  layer->areas.clear();
  AI().MaintainSpecialUnits();
  EXPECT_TRUE(layer->areas.empty());
}

}  // namespace
