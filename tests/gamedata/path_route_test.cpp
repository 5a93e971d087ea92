// Route search: node routes, the unit's step codes, routes on a maze against a reference
// search over the same cells, the stamp's wrap and a detour after a wall goes up.
#include "gamedata/route_search.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "gamedata/cell_map_services.h"
#include "gamedata/path_regions.h"
#include "gamedata/path_scratch.h"
#include "gamedata/step_codes.h"
#include "support/path_maps.h"
#include "support/sanitized_runs.h"
#include "support/scoped_service.h"

namespace {

using testing_support::CPathWorld;
using testing_support::FillKind;

// Every crossable kind costs 1, so a flood's distance counts cells.
constexpr u16 kUnitKindCosts[16] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr u16 kUnitMarkerCosts[8] = {0, 64, 256, 4096, 65535, 65535, 65535, 0};

struct CWalk {
  i32 x = 0;
  i32 y = 0;
  i32 steps = 0;
  i32 requests = 0;
  bool arrived = false;
};

// Asks for step codes and walks them until the goal, a code of no step or a request cap.
CWalk WalkTo(const CLevelMaps& level, i32 x, i32 y, i32 gx, i32 gy, CRegionRoute& route) {
  CWalk walk{x, y, 0, 0, false};
  while (walk.requests < 4000 && !(walk.x == gx && walk.y == gy)) {
    const u64 code = FindUnitRoute(level, walk.x, walk.y, 0, gx, gy, 0, 0, kUnitKindCosts, kUnitMarkerCosts, route);
    ++walk.requests;
    if (StepCount(code) == 0) break;
    for (i32 i = 0; i < StepCount(code); ++i) {
      const i32 d = StepDirection(code, i);
      walk.x += kStepDx[d];
      walk.y += kStepDy[d];
    }
    walk.steps += StepCount(code);
  }
  walk.arrived = walk.x == gx && walk.y == gy;
  return walk;
}

// The reference: breadth first over four-way moves between crossable cells, the only steps
// the fixture opens without diagonals. -1 when the goal is not reached.
i32 ReferenceLength(i32 x, i32 y, i32 gx, i32 gy) {
  static std::vector<i32> length(kMapCells);
  std::fill(length.begin(), length.end(), -1);
  std::deque<i32> open{CellIndex(x, y)};
  length[std::size_t(CellIndex(x, y))] = 0;
  static constexpr i32 kDx[4] = {1, -1, 0, 0}, kDy[4] = {0, 0, 1, -1};
  while (!open.empty()) {
    const i32 c = open.front();
    open.pop_front();
    if (c == CellIndex(gx, gy)) return length[std::size_t(c)];
    for (i32 d = 0; d < 4; ++d) {
      const i32 nx = c % kMapSize + kDx[d], ny = c / kMapSize + kDy[d];
      if (!testing_support::IsCrossable(nx, ny) || length[std::size_t(CellIndex(nx, ny))] >= 0) continue;
      length[std::size_t(CellIndex(nx, ny))] = length[std::size_t(c)] + 1;
      open.push_back(CellIndex(nx, ny));
    }
  }
  return -1;
}

TEST(PathRoute, StepCodesStopAtTheGoalTheCapOrNowhere) {
  CPathWorld world;
  world.Build();
  struct Case {
    i32 x = 0, y = 0, gx = 0, gy = 0;
    i32 steps = 0;
    bool arrived = false;
  } cases[] = {
      {40, 40, 40, 40, 0, false},  // already there: no step
      {40, 40, 45, 40, 5, true},   // same node: straight onto the goal
      {40, 40, 45, 45, 5, true},   // diagonal steps cost the same
      {20, 40, 120, 40, 19, false},
  };
  for (const Case& c : cases) {
    CRegionRoute route;
    const u64 code = FindUnitRoute(world.level, c.x, c.y, 0, c.gx, c.gy, 0, 0, kUnitKindCosts, kUnitMarkerCosts, route);
    EXPECT_EQ(StepCount(code), c.steps) << c.gx;
    EXPECT_EQ((code & kStepCodeArrived) != 0, c.arrived) << c.gx;
    if (c.steps == 0) {
      EXPECT_EQ(code, 0u);
      EXPECT_TRUE(route.IsEmpty());
    }
  }
  // Along one row every step is a move to the right.
  CRegionRoute route;
  const u64 code = FindUnitRoute(world.level, 40, 40, 0, 45, 40, 0, 0, kUnitKindCosts, kUnitMarkerCosts, route);
  for (i32 i = 0; i < 5; ++i) EXPECT_EQ(StepDirection(code, i), 1);
}

TEST(PathRoute, StepWalkMarksTheRouteChangedWhenItEntersANodeOffTheRoute) {
  CPathWorld world;
  world.Build();
  CRegionNode* a = RegionNodeOfCell(40, 40, 0, 0);
  CRegionNode* b = RegionNodeOfCell(56, 40, 0, 0);
  for (bool known : {false, true}) {
    CRegionRoute route;
    route.Add(CRefPtr<CRegionNode>(a));
    if (known) route.Add(CRefPtr<CRegionNode>(b));
    PrepareDistanceWindow(world.level.rect, a, b, nullptr);
    ASSERT_NE(CellFlood(40, 40, 52, 40, 0, kUnitKindCosts, kUnitMarkerCosts), 0);
    const u64 code = BuildStepCode(40, 40, 0, 0, -1, route);
    EXPECT_EQ(StepCount(code), 12);
    EXPECT_EQ((code & kStepCodeRouteChanged) != 0, !known);
    ASSERT_EQ(route.GetSize(), 2);
    EXPECT_EQ(route[1].Get(), b);
  }
}

TEST(PathRoute, SectorRouteCountsNodesOrAnswersMinusOne) {
  CPathWorld world;
  // A walled box around cells 100..103 whose inside no route reaches.
  FillKind({99, 99, 105, 105}, testing_support::kWallKind);
  FillKind({100, 100, 104, 104}, 0);
  world.Build();
  struct Case {
    i32 x = 0, y = 0, gx = 0, gy = 0;
    i32 answer = 0;
  } cases[] = {{40, 40, 40, 40, 0},  {40, 40, 41, 40, 1},   {40, 40, 72, 40, 3},
               {40, 40, 101, 101, -1}, {101, 101, 40, 40, -1}, {99, 99, 40, 40, -1},
               {40, 40, 300, 40, -1}};
  for (const Case& c : cases) {
    CRegionRoute route;
    EXPECT_EQ(FindSectorRoute(c.x, c.y, 0, c.gx, c.gy, 0, 0, route), c.answer) << c.gx << "," << c.gy;
    EXPECT_EQ(route.GetSize(), c.answer < 0 ? 0 : c.answer);
  }
  CRegionRoute route;
  ASSERT_EQ(FindSectorRoute(40, 40, 0, 72, 40, 0, 0, route), 3);
  EXPECT_EQ(route[0].Get(), RegionNodeOfCell(40, 40, 0, 0));
  EXPECT_EQ(route[2].Get(), RegionNodeOfCell(72, 40, 0, 0));
}

TEST(PathRoute, DisabledLinksAreNotSearched) {
  CPathWorld world;
  // A corridor two sectors long: the link between them is the only way.
  FillKind(world.Interior(), testing_support::kWallKind);
  FillKind({40, 40, 56, 41}, 0);
  world.Build();
  CRegionNode* a = RegionNodeOfCell(40, 40, 0, 0);
  CRegionNode* b = RegionNodeOfCell(55, 40, 0, 0);
  const i32 link = a->FindLink(b);
  ASSERT_GE(link, 0);
  EXPECT_EQ(a->FindLink(a), -1);
  a->SetLinkDisabled(a->LinkCount(), 1);  // past the end: nothing happens
  EXPECT_NE(SectorGraphDistance(*a, *b), 0u);
  a->SetLinkDisabled(link, 1);
  EXPECT_EQ(SectorGraphDistance(*a, *b), 0u);
  EXPECT_NE(SectorGraphDistance(*b, *a), 0u);  // the way back is the other node's word
  a->SetLinkDisabled(link, 0);
  EXPECT_EQ(SectorGraphDistance(*a, *b), a->links[link]);
}

TEST(PathRoute, UnreachableGoalLeadsToTheNearestReachedNode) {
  CPathWorld world;
  // A wall from top to bottom; the goal lies beyond it.
  FillKind({128, 16, 129, 240}, testing_support::kWallKind);
  world.Build();
  // From far off, and from the sector beside the wall's own, where the nearest reached cells
  // are in the start's sector.
  for (const i32 startX : {40, 120}) {
    SCOPED_TRACE(startX);
    CRegionRoute route;
    ASSERT_EQ(FindSectorRoute(startX, 40, 0, 140, 40, 0, 0, route), -1);
    const CWalk walk = WalkTo(world.level, startX, 40, 140, 40, route);
    EXPECT_FALSE(walk.arrived);
    // It ends on the near side of the wall, in the sector beside it.
    EXPECT_EQ(walk.x >> 4, 7);
    EXPECT_GE(walk.x, 124);
    EXPECT_LE(std::abs(walk.y - 40), 8);
  }
}

// The walk back from an unreached goal keeps to the line towards the start, on both sides of
// the longer axis.
TEST(PathRoute, SectorWalkFromAnUnreachedGoalKeepsToTheLineTowardsTheStart) {
  CPathWorld world;
  FillKind({144, 16, 145, 240}, testing_support::kWallKind);
  world.Build();
  struct Case {
    i32 ax = 0, ay = 0, gx = 0, gy = 0;
    i32 sx = 0, sy = 0;  // sector of the node found
  } cases[] = {{40, 40, 168, 104, 8, 5}, {40, 200, 168, 136, 8, 9}, {40, 40, 40, 40, 2, 2},
               // The wall runs through the start's own sector: its near side there.
               {136, 40, 168, 40, 8, 2}, {136, 40, 152, 200, 8, 2}};
  for (const Case& c : cases) {
    CRegionNode* a = RegionNodeOfCell(c.ax, c.ay, 0, 0);
    CRegionNode* east = RegionNodeOfCell(200, 40, 0, 0);
    ASSERT_EQ(SectorGraphDistance(*a, *east), 0u);
    const CRegionNode* n = FindReachedNodeTowardGoal(c.ax, c.ay, c.gx, c.gy, 0);
    ASSERT_NE(n, nullptr) << c.gy;
    EXPECT_EQ(n->x >> 4, c.sx) << c.gy;
    EXPECT_EQ(n->y >> 4, c.sy) << c.gy;
  }
}

TEST(PathRoute, MazeRoutesMatchAReferenceSearchForAThousandPairs) {
  CPathWorld world;
  testing_support::CarveMaze(world.Interior(), 12345);
  world.Build(false);
  std::vector<i32> passages;
  for (i32 y = 16; y < 240; ++y)
    for (i32 x = 16; x < 240; ++x)
      if (testing_support::IsCrossable(x, y)) passages.push_back(CellIndex(x, y));
  u32 seed = 777;
  auto draw = [&] {
    seed = seed * 214013u + 2531011u;
    return passages[((seed >> 16) & 0x7FFF) * passages.size() / 0x8000];
  };
  i32 mismatches = 0;
  // The sanitized build walks a sample of the pairs.
  const i32 pairs = testing_support::FullOrSampled(1000, 150);
  for (i32 pair = 0; pair < pairs; ++pair) {
    const i32 from = draw(), to = draw();
    const i32 x = from % kMapSize, y = from / kMapSize, gx = to % kMapSize, gy = to / kMapSize;
    const i32 expected = ReferenceLength(x, y, gx, gy);
    CRegionRoute nodes;
    const i32 count = FindSectorRoute(x, y, 0, gx, gy, 0, 0, nodes);
    CRegionRoute route;
    const CWalk walk = WalkTo(world.level, x, y, gx, gy, route);
    EXPECT_EQ(count < 0, expected < 0);
    EXPECT_TRUE(walk.arrived) << x << "," << y << " -> " << gx << "," << gy;
    if (walk.steps != expected) ++mismatches;
    EXPECT_EQ(walk.steps, expected) << x << "," << y << " -> " << gx << "," << gy;
    if (mismatches > 5) break;
  }
}

TEST(PathRoute, StampWrapClearsEveryNodeBeforeTheSearchGoesOn) {
  CPathWorld world;
  FillKind({127, 16, 129, 240}, testing_support::kWallKind);
  world.Build();
  CRegionNode* a = RegionNodeOfCell(40, 40, 0, 0);
  CRegionNode* b = RegionNodeOfCell(41, 60, 0, 0);
  CRegionNode* east = RegionNodeOfCell(140, 40, 0, 0);
  while (SearchStamp() != 65534) SectorGraphDistance(*a, *b);
  // The last stamp before the wrap marks the east side's node as reached.
  CRegionRoute route;
  ASSERT_GT(FindSectorRoute(200, 40, 0, 140, 40, 0, 0, route), 0);
  ASSERT_EQ(east->stamp, 65535);
  SectorGraphDistance(*a, *b);
  EXPECT_EQ(SearchStamp(), 1);
  EXPECT_EQ(east->stamp, 0);
  // Once round, the stamp is the east node's old one. A goal in the wall has no node, so the
  // one search is the west side's, and the node by the goal is east's: left uncleared, the
  // search would take it for reached.
  while (SearchStamp() != 65534) SectorGraphDistance(*a, *b);
  ASSERT_EQ(RegionNodeOfCell(128, 40, 0, 0), nullptr);
  ASSERT_EQ(RegionNodeOfCell(129, 40, 0, 0), east);
  route.SetSize(0);
  EXPECT_EQ(FindSectorRoute(40, 40, 0, 128, 40, 0, 0, route), -1);
  EXPECT_EQ(SearchStamp(), 65535);
  EXPECT_TRUE(route.IsEmpty());
}

TEST(PathRoute, WallAcrossTheRouteIsDetouredAfterTheSectorUpdate) {
  CPathWorld world;
  FillKind({128, 16, 129, 200}, testing_support::kWallKind);
  world.Build(false);
  CRegionRoute route;
  const CWalk first = WalkTo(world.level, 120, 40, 136, 40, route);
  ASSERT_TRUE(first.arrived);
  EXPECT_EQ(first.steps, ReferenceLength(120, 40, 136, 40));
  // The gap below the wall closes and a new one opens at the top.
  FillKind({128, 200, 129, 240}, testing_support::kWallKind);
  FillKind({128, 16, 129, 24}, 0);
  testing_support::OpenSteps(world.level.rect, false);
  // The cell maps' own update rebuilds the sectors once the analysis reports the change.
  struct CChangedTerrain : ITerrainAnalysis {
    bool RecomputeTerrainCells(CLevelMaps&, const CCellRect&, i32) override { return true; }
  } changed;
  testing_support::ScopedService<ITerrainAnalysis> analysis{terrainAnalysis, changed};
  world.level.UpdateCellMapsInRect({128, 16, 129, 240}, 0, 0);
  const CWalk back = WalkTo(world.level, 136, 40, 120, 40, route);
  EXPECT_TRUE(back.arrived);
  EXPECT_EQ(back.steps, ReferenceLength(136, 40, 120, 40));
}

}  // namespace
