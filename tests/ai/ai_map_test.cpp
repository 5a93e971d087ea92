// The computer player on the map: its home, free cells and sites, the enemy it chooses, the
// route helpers and the rally.
#include <gtest/gtest.h>

#include <vector>

#include "ai_fixture.h"
#include "core/object_list.h"
#include "gamedata/cell_word.h"
#include "gamedata/path_regions.h"
#include "gamedata/route_search.h"
#include "objects/order.h"
#include "objects/owned_object.h"
#include "support/path_maps.h"

namespace {

using namespace ai_testing;

// A one-cell object of a record at a cell that keeps the commands it is given.
class FakeObject final : public COwnedObject {
 public:
  // A cell spans 256 position units and the object stands at its middle: cell 30 becomes 7,808.
  // Cell 255 gives 65,408, the last that fits in a u16.
  FakeObject(i32 record, i32 x, i32 y) {
    flags |= 1;
    recordId = record;
    position = CMapPos{u16(x * 256 + 128), u16(y * 256 + 128), 0};
  }
  i32 BeginOrder(COrder* order) override {
    commands.push_back(order->commandId);
    cells.push_back({order->firstPoint[0], order->firstPoint[1]});
    return 1;
  }
  u32 GetClassId() const override { return classId; }
  u16 GetMaxAmmo() override { return maxAmmo; }
  std::vector<u16> commands;
  std::vector<std::pair<u8, u8>> cells;
  u32 classId = kClassOwnedObject;
  u16 maxAmmo = 0;
};

// The path maps are global, so they are cleared before and after each test. Objects made through
// the helpers are held as plain pointers in made and released by the destructor, while the base
// fixture still stands.
class AIMapTest : public AITest {
 protected:
  AIMapTest() {
    ClearPathMaps();
    world->SetRectangle(0, 0, 256, 256);
  }
  ~AIMapTest() override {
    for (FakeObject* object : made) object->Release();
    ClearPathMaps();
  }
  // Puts the building in the player's list only; its own player link stays unset.
  FakeObject* Building(CPlayer* player, i32 record, i32 x, i32 y) {
    made.push_back(new FakeObject(record, x, y));
    AddToObjectList(*player->GetBuildings(), made.back());
    return made.back();
  }
  FakeObject* Unit(CAIPlayer& ai, i32 category, i32 x, i32 y) {
    made.push_back(new FakeObject(-1, x, y));
    ai.Pool(category).Add(CObjectRef<>(made.back()));
    return made.back();
  }
  std::vector<FakeObject*> made;
};

// Each step for player 3 adds a stronger candidate and leaves the weaker ones in place, so a new
// answer shows it winning over them. The result is 1 for a building or an assembly point and 0 for
// the start point or nothing.
TEST_F(AIMapTest, HomeIsTheAssemblyPointThenTheBestBuildingThenTheStartPoint) {
  CPlayer* player = AddPlayer(3, kPlayerComputer);
  CAIPlayer& ai = AIOf(player);
  CMapPos out;
  // Start point (4 + 3, 5 + 3), nothing owned.
  EXPECT_EQ(ai.GetBasePosition(out), 0);
  EXPECT_EQ(out.x, 7);
  EXPECT_EQ(out.y, 8);
  EXPECT_EQ(recorder.TicksOf("MeasureSites").size(), 1u);
  // A lone building of no home slot: home is the first building owned, and the sites are
  // measured again.
  ai.keyBuildings[9] = 9 << 16;
  Building(player, 9 << 16, 30, 31);
  EXPECT_EQ(ai.GetBasePosition(out), 1);
  EXPECT_EQ(ai.homePosition.x, 30);
  EXPECT_EQ(recorder.TicksOf("MeasureSites").size(), 2u);
  // Slot 5 beats slot 0.
  ai.keyBuildings[0] = 1 << 16;
  ai.keyBuildings[5] = 5 << 16;
  Building(player, 1 << 16, 40, 41);
  Building(player, 5 << 16, 50, 51);
  EXPECT_EQ(ai.GetBasePosition(out), 1);
  EXPECT_EQ(out.x, 50);
  EXPECT_EQ(ai.CountBuildingsOfSlot(0), 1);
  EXPECT_EQ(ai.CountBuildingsOfSlot(-1), 0);
  // The assembly point wins over all of them.
  player->productionPoints.Add(CMapPos{60, 61, 1});
  player->activeProductionPoint = 0;
  EXPECT_EQ(ai.GetBasePosition(out), 1);
  EXPECT_EQ(out.x, 60);
  EXPECT_EQ(out.z, 1);
  // Without a start point and without anything: (0, 0).
  CPlayer* other = AddPlayer(5, kPlayerComputer, false);
  out = CMapPos{9, 9, 2};
  EXPECT_EQ(AIOf(other).GetBasePosition(out), 0);
  EXPECT_EQ(out.x, 0);
  // x is reset but z keeps the caller's 2, so z has to be set before the call if it is to be used.
  EXPECT_EQ(out.z, 2);
}

TEST_F(AIMapTest, AFreeCellIsSearchedRingByRingAndCornersReadNothingOutside) {
  CPlayer* player = AddPlayer(0, kPlayerComputer);
  CAIPlayer& ai = AIOf(player);
  auto kind = [](i32 x, i32 y, u32 k) {
    cellMaps.cellWords[CellIndex(x, y)] = WithCellKind(0, k);
  };
  struct Case {
    std::vector<std::pair<i32, i32>> blocked;
    i32 radius;
    i32 found, x, y;
  };
  // Radius 0 tries the start cell alone, and a failure leaves x and y as they were. In the ring of
  // radius 1 around (20, 20), (19, 21) comes first; once the three cells of row 21 are blocked,
  // (19, 19) is found before the side cell (19, 20).
  const Case cases[] = {
      {{}, 0, 1, 20, 20},
      {{{20, 20}}, 0, 0, 20, 20},
      {{{20, 20}}, 1, 1, 19, 21},
      {{{20, 20}, {19, 21}, {20, 21}, {21, 21}}, 1, 1, 19, 19},
  };
  for (const Case& c : cases) {
    ClearPathMaps();
    for (auto [x, y] : c.blocked) kind(x, y, 8);
    i32 x = 20, y = 20;
    EXPECT_EQ(ai.FindFreeCellNear(x, y, c.radius), c.found);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  ClearPathMaps();
  ai.plannedFootprints.Set(0, 0);
  i32 x = 0, y = 0;
  EXPECT_EQ(ai.FindFreeCellNear(x, y, 13), 0);  // the radius clamps to 0 at the corner
  for (auto [cx, cy] : {std::pair{0, 0}, {255, 255}, {0, 255}}) {
    FakeObject corner(-1, cx, cy);
    ai.ReserveAroundObject(corner, cx, cy);
    EXPECT_EQ(ai.IsSiteClear(corner, cx, cy, 0), 0) << cx << "," << cy;
  }
}

TEST_F(AIMapTest, AOneCellObjectReservesFourCellsAndBridgesNearAFootprintRefuseIt) {
  CPlayer* player = AddPlayer(0, kPlayerComputer);
  CAIPlayer& ai = AIOf(player);
  FakeObject object(-1, 10, 10);
  ai.ReserveAroundObject(object, 10, 10);
  // The loop runs one cell past the reserved block on each side. An object at cell 10 takes cells
  // 9 and 10 on each axis, not 10 and 11.
  for (i32 y = 8; y <= 11; ++y)
    for (i32 x = 8; x <= 11; ++x)
      EXPECT_EQ(ai.reservedCells.Test(x, y) != 0, (x == 9 || x == 10) && (y == 9 || y == 10))
          << x << "," << y;
  struct Case {
    i32 dx, dy;
    u32 kind;
    i32 clear;
  };
  // Kind 5 refuses the site from one cell away, at (31, 31) or (29, 30), but not from two, at (32,
  // 32). On the cell itself kinds 7 and 4 pass and 6 does not.
  for (const Case& c : {Case{0, 0, 7, 1}, Case{0, 0, 4, 1}, Case{1, 1, 5, 0}, Case{-1, 0, 5, 0},
                        Case{0, 0, 6, 0}, Case{2, 2, 5, 1}}) {
    ClearPathMaps();
    cellMaps.cellWords[CellIndex(30 + c.dx, 30 + c.dy)] = WithCellKind(0, c.kind);
    EXPECT_EQ(ai.IsSiteClear(object, 30, 30, 0), c.clear) << c.dx << "," << c.dy << " " << c.kind;
  }
  // The last case left the site clear, so the refusal below comes from this reserved cell alone.
  ai.reservedCells.Set(29, 29);
  EXPECT_EQ(ai.IsSiteClear(object, 30, 30, 0), 0);
}

TEST_F(AIMapTest, SiteSearchesWithoutAPrototypeOrRingsAndPassivesWithoutRingsFindNothing) {
  CPlayer* player = AddPlayer(0, kPlayerComputer);
  CAIPlayer& ai = AIOf(player);
  i32 x = 7, y = 7;
  EXPECT_EQ(ai.FindSiteInSquareRings(3, 20, 20, 4, x, y, 1), 0);
  EXPECT_EQ(ai.FindSiteFacingEnemy(3, 20, 20, 1, 4, x, y, 1), 0);
  EXPECT_EQ(ai.FindSiteInSquareRings(15, 20, 20, 4, x, y, 1), 0);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(ai.FindPassiveTargetNear(20, 20, 0), nullptr);
  EXPECT_EQ(ai.FindPassiveTargetNear(0, 0, 5), nullptr);
  // Sites of a slot near a cell, the plan searched first.
  ai.keyBuildings[2] = 2 << 16;
  ai.constructionPlan.Add(CAIBuildSite{CMapPos{30, 30, 0}, 0, 0, 2 << 16});
  ai.startedConstructions.Add(CAIBuildSite{CMapPos{33, 30, 0}, 1, 0, 2 << 16});
  EXPECT_EQ(ai.CountSlotSitesNear(2, 31, 30, 2), 2);
  EXPECT_EQ(ai.CountSlotSitesNear(2, 31, 30, 1), 1);
  // The slot is the last argument here but the first in CountSlotSitesNear; all are integers, so a
  // swap would still compile.
  EXPECT_EQ(ai.HasSlotSiteAt(33, 30, 2), 1);
  EXPECT_EQ(ai.HasSlotSiteAt(33, 30, 3), 0);
  Building(player, 2 << 16, 40, 40);
  i32 bx = 0, by = 0;
  // Fails, yet writes bx, so callers must look at the result before using the cell.
  EXPECT_EQ(ai.FindSlotBuildingNear(2, 10, 10, 3, bx, by), 0);
  EXPECT_EQ(bx, 40);  // the last building of the slot seen
  EXPECT_EQ(ai.FindSlotBuildingNear(2, 42, 38, 2, bx, by), 1);
  EXPECT_EQ(ai.CountSlotBuildingsNear(2, 42, 38, 2), 1);
  EXPECT_EQ(ai.HasSlotBuildingAt(40, 40, 2), 1);
}

TEST_F(AIMapTest, TheNearestHumanBecomesTheEnemyAndOtherComputersTurnNeutral) {
  CPlayer* computer = AddPlayer(0, kPlayerComputer);
  AddPlayer(1, kPlayerComputer);
  CPlayer* far = AddPlayer(2, kPlayerHuman);
  AddPlayer(4, kPlayerHuman);
  AddPlayer(6, kPlayerHuman);
  SetPlayerStartPoint(world->info, 6, 80, 80);
  CAIPlayer& ai = AIOf(computer);
  // Homes: 0 at (4, 5), 2 at (6, 7), 4 at (8, 9): 2 and 4 are not equally near; make them so.
  SetPlayerStartPoint(world->info, 2, 2, 3);
  // Players 2 and 4 are now both 2 cells off (4, 5) on each axis, and the tie goes to 2, the lower
  // number.
  SetPlayerStartPoint(world->info, 4, 6, 7);
  ai.CheckEnemy();
  EXPECT_EQ(ai.enemyPlayer, 2);
  EXPECT_EQ(ai.featureWord2 & kAIChooseEnemyBit, kAIChooseEnemyBit);
  // The enemy leaves the game: dropped, and the search runs again.
  AIOf(far).featureWord &= ~kAIInGameBit;
  ai.CheckEnemy();
  EXPECT_EQ(ai.enemyPlayer, 4);

  // With no human left in the game the search ends: its bit is cleared and the other computer,
  // player 1, gets bit 0x2 of the neutral mask.
  for (i32 n : {2, 4, 6}) AIOf(globalPlayers[n]->GetWorldPlayer(0)).featureWord &= ~kAIInGameBit;
  ai.enemyPlayer = -1;
  ai.CheckEnemy();
  EXPECT_EQ(ai.enemyPlayer, -1);
  EXPECT_EQ(ai.featureWord2 & kAIChooseEnemyBit, 0u);
  EXPECT_EQ(globalPlayers[0]->neutralMask & 0x2, 0x2);
}

TEST_F(AIMapTest, RoutesMeasureAndPointThroughTheSectors) {
  CPathWorld paths;
  paths.Build();
  CPlayer* player = AddPlayer(0, kPlayerComputer);
  CAIPlayer& ai = AIOf(player);
  // Distance is the larger axis difference plus half the smaller: 6 + 4 / 2 = 8.
  EXPECT_EQ(ai.GetRouteDistance(20, 20, 24, 26), 8);
  struct Case {
    i32 dx, dy, code;
  };
  // Code 0 points to smaller y, 1 to larger x, 2 to larger y and 3 to smaller x. An exact diagonal
  // takes the first of its two sides in that cycle: (3, -3) gives 0 and (-3, -3), between 3 and 0,
  // gives 3.
  for (const Case& c : {Case{0, -5, 0}, Case{3, -3, 0}, Case{3, 3, 1}, Case{4, -1, 1},
                        Case{-3, 3, 2}, Case{-3, -3, 3}, Case{-5, 0, 3}, Case{0, 4, 2}}) {
    i32 sx = 0, sy = 0;
    EXPECT_EQ(ai.GetFirstRouteStep(24, 24, 24 + c.dx, 24 + c.dy, sx, sy), c.code)
        << c.dx << "," << c.dy;
  }
  i32 sx = -1, sy = -1;
  // A goal on the start cell also answers 0, the code for smaller y, and leaves sx at its preset.
  EXPECT_EQ(ai.GetFirstRouteStep(24, 24, 24, 24, sx, sy), 0);
  EXPECT_EQ(sx, -1);

  // Across three sectors the third node is left out: the first leg and the last node's to the goal.
  CRegionRoute route;
  FindSectorRoute(20, 20, 0, 50, 20, 0, 0, route);
  ASSERT_EQ(route.GetSize(), 3);
  auto octile = [](i32 dx, i32 dy) {
    dx = std::abs(dx);
    dy = std::abs(dy);
    return dx > dy ? dx + dy / 2 : dy + dx / 2;
  };
  EXPECT_EQ(ai.GetRouteDistance(20, 20, 50, 20),
            octile(route[1]->x - route[0]->x, route[1]->y - route[0]->y) +
                octile(50 - route[1]->x, 20 - route[1]->y));

  EXPECT_EQ(AreCellsConnected(20, 20, 0, 50, 20, 0), 1);
  EXPECT_EQ(AreCellsConnected(20, 20, 1, 20, 20, 1), 0);  // layer 1 has no regions here
}

TEST_F(AIMapTest, TheMarkerSkipsBlockedCellsAndTheRallyLeavesCategoryTenAndTheBorder) {
  CPathWorld paths;
  paths.Build();
  CPlayer* player = AddPlayer(0, kPlayerComputer);
  CPlayer* enemy = AddPlayer(1, kPlayerHuman);
  SetPlayerStartPoint(world->info, 1, 120, 40);
  CAIPlayer& ai = AIOf(player);
  (void)enemy;

  u32& word = cellMaps.cellWords[CellIndex(60, 60)];
  word = WithCellObjectMarker(word, 0, 4);
  ai.PlaceGatheringMarker(60, 60, 2);
  EXPECT_EQ(ai.gatheringPosition.x, 59);
  EXPECT_EQ(ai.gatheringPosition.y, 59);

  ai.enemyPlayer = 1;
  ai.homePosition = CMapPos{40, 40, 0};
  FakeObject* far = Unit(ai, 5, 100, 100);
  FakeObject* skipped = Unit(ai, 10, 100, 100);
  ai.RallyAtGatheringPosition(10);
  // The point is read back instead of fixed, and the units below are placed relative to it; the
  // second rally has to choose the same point for that to hold.
  const i32 px = ai.gatheringPosition.x, py = ai.gatheringPosition.y;
  EXPECT_GT(px, 40);  // toward the enemy
  ASSERT_EQ(far->commands, std::vector<u16>{7});
  EXPECT_EQ(far->cells[0], (std::pair<u8, u8>{u8(px), u8(py)}));
  EXPECT_TRUE(skipped->commands.empty());
  // 10 off on both axes is still at the rally and gets no order; 11 on one axis is outside.
  FakeObject* border = Unit(ai, 6, px + 10, py - 10);
  FakeObject* outside = Unit(ai, 6, px + 11, py);
  ai.RallyAtGatheringPosition(10);
  EXPECT_TRUE(border->commands.empty());
  EXPECT_EQ(outside->commands.size(), 1u);
}

TEST_F(AIMapTest, ASurveyListsAnArmedEnemyNearSeveralNodesOnce) {
  CPathWorld paths;
  paths.Build();
  CPlayer* player = AddPlayer(0, kPlayerComputer);
  CPlayer* enemy = AddPlayer(2, kPlayerHuman);
  CAIPlayer& ai = AIOf(player);
  auto unit = [&](CPlayer* owner, i32 x, i32 y, u16 ammo) {
    FakeObject* object = new FakeObject(-1, x, y);
    made.push_back(object);
    object->classId = kClassUnit;
    object->maxAmmo = ammo;
    object->SetPlayer(owner);
    // The grid holds blocks of 4 by 4 cells: cell (33, 22) falls in block (8, 5).
    world->InsertIntoBlockGrid(object, x >> 2, y >> 2);
    return object;
  };
  FakeObject* armed = unit(enemy, 33, 22, 5);
  unit(enemy, 36, 22, 0);   // unarmed
  unit(player, 37, 22, 5);  // own
  CAIObjectRefArray found;
  i32 c11 = -1, c12 = -1, c13 = -1;
  ai.SurveyRoute(20, 20, 50, 20, found, c11, c12, c13);
  EXPECT_TRUE(found.IsEmpty());  // no enemy chosen yet
  ai.enemyPlayer = 2;
  ai.SurveyRoute(20, 20, 50, 20, found, c11, c12, c13);
  ASSERT_EQ(found.GetSize(), 1);
  EXPECT_EQ(found[0].Get(), armed);
  EXPECT_EQ(c11 + c12 + c13, 0);
  CAIObjectRefArray near;
  EXPECT_EQ(ai.CollectEnemyUnitsNear(33, 22, 0, near), 1);
  // (30, 22) is 3 cells from the armed unit, yet radius 2 reaches it: cells 30 and 33 lie in
  // neighbouring blocks 7 and 8. The result stays 1 although near already holds the unit.
  EXPECT_EQ(ai.CollectEnemyUnitsNear(30, 22, 2, near), 1);
  // All objects here were put in the grid, so each is taken out of the same block and off its
  // player before the fixture releases it.
  for (FakeObject* object : made) {
    world->RemoveFromBlockGrid(object, object->GetCellX() >> 2, object->GetCellY() >> 2);
    object->SetPlayer(nullptr);
  }
}

}  // namespace
