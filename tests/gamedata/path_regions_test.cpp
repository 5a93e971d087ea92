// Regions of the three movement passes, the two-way links between neighbouring sectors, the
// rebuild of one sector, a small rebuild against a whole one, an update of changed sectors
// only, and a sector with more regions than a byte can number.
#include "gamedata/path_regions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "gamedata/cell_word.h"
#include "gamedata/passage_targets.h"
#include "gamedata/route_search.h"
#include "support/path_maps.h"
#include "support/scoped_service.h"

namespace {

using testing_support::CarveMaze;
using testing_support::CPathWorld;
using testing_support::FillKind;
using testing_support::IsCrossable;
using testing_support::kWallKind;
using testing_support::PaintKinds;

CRegionNode& Node(i32 sx, i32 sy, i32 index) { return *SectorRegions(sx, sy, 0)[index]; }

// The sector at cells 32..47: land on the left half, shallow water on the right.
TEST(PathRegions, PassesNumberLandAmphibiousAndWaterRegionsInTheirMaps) {
  CPathWorld world;
  FillKind({40, 32, 48, 48}, 8);
  world.Build();
  CRefPtrArray<CRegionNode>& list = SectorRegions(2, 2, 0);
  ASSERT_EQ(list.GetSize(), 3);
  struct Case {
    i32 x = 0, y = 0, map = 0;
    u8 region = 0;
  } cases[] = {{32, 32, 0, 1}, {39, 47, 0, 1}, {40, 32, 0, 3}, {47, 47, 0, 3},
               {32, 32, 1, 2}, {47, 47, 1, 2}};
  for (const Case& c : cases) EXPECT_EQ(RegionNumber(c.x, c.y, c.map), c.region) << c.x << "," << c.y;
  const u8 passes[] = {0, 1, 2};
  for (i32 i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i]->flags, kNodeBuilt | passes[i] << 1) << i;
    EXPECT_EQ(RegionNodeOfCell(list[i]->x, list[i]->y, 0, list[i]->Pass() & 1), list[i].Get());
  }
  EXPECT_EQ((CCellRect{list[0]->x0, list[0]->y0, list[0]->x1, list[0]->y1}), (CCellRect{32, 32, 40, 48}));
  EXPECT_EQ((CCellRect{list[2]->x0, list[2]->y0, list[2]->x1, list[2]->y1}), (CCellRect{40, 32, 48, 48}));
  // The cell nearest the sector's centre represents the region.
  EXPECT_EQ(list[1]->x, 40);
  EXPECT_EQ(list[1]->y, 40);
  EXPECT_EQ(list[2]->x, 40);
}

TEST(PathRegions, UncrossableCellsAndShutMarkedCellsJoinNoRegion) {
  CPathWorld world;
  FillKind({48, 48, 64, 64}, 11);
  PaintKinds(63, 63, {"###", "#.#", "###"});
  u32& marked = cellMaps.cellWords[CellIndex(64, 64)];
  marked = WithCellObjectMarker(marked, 0, 4);
  world.Build();
  EXPECT_EQ(SectorRegions(3, 3, 0).GetSize(), 0);
  EXPECT_EQ(RegionNumber(64, 64, 0), 0);
  EXPECT_EQ(RegionNumber(64, 64, 1), 0);
  // The same marker with an open step starts a region.
  marked = WithCellObjectMarker(marked, 0, 0);
  PaintKinds(64, 64, {".."});
  testing_support::OpenSteps(world.level.rect, true);
  world.Build();
  EXPECT_NE(RegionNumber(64, 64, 0), 0);
}

TEST(PathRegions, LinksAreTwoWayAndCostTheKindsWalkedBetweenRepresentatives) {
  struct Case {
    u32 kind = 0;
    i32 pass = 0;
    u16 cost = 0;  // 16 cells from centre to centre
  } cases[] = {{0, 0, 64}, {2, 0, 48}, {7, 0, 80}, {8, 2, 96}, {10, 1, 80}};
  for (const Case& c : cases) {
    CPathWorld world;
    FillKind(world.Interior(), c.kind);
    world.Build();
    CRegionNode* a = nullptr;
    for (CRefPtr<CRegionNode>& n : SectorRegions(4, 4, 0))
      if (n->Pass() == c.pass) a = n.Get();
    ASSERT_NE(a, nullptr) << c.kind;
    CRegionNode* b = RegionNodeOfCell(a->x + 16, a->y, 0, c.pass & 1);
    const i32 ab = a->FindLink(b);
    const i32 ba = b->FindLink(a);
    ASSERT_GE(ab, 0) << c.kind;
    ASSERT_GE(ba, 0) << c.kind;
    EXPECT_EQ(a->links[ab], c.cost) << c.kind;
    EXPECT_EQ(b->links[ba], c.cost) << c.kind;
    EXPECT_EQ(a->LinkCount(), 8) << c.kind;
  }
}

TEST(PathRegions, RegionsTouchingOnlyAtAClosedStepStayUnlinked) {
  CPathWorld world;
  world.Build();
  u32& word = cellMaps.cellWords[CellIndex(48, 40)];
  CRegionNode* left = RegionNodeOfCell(47, 40, 0, 0);
  // A wall column along the sector edge except one cell whose step is then closed by hand.
  FillKind({47, 16, 48, 240}, 11);
  FillKind({47, 40, 48, 41}, 0);
  testing_support::OpenSteps(world.level.rect, false);
  word &= ~CellStepBit(0, kStepLeft);
  UpdatePathSectors(world.level, world.level.rect, 0);
  left = RegionNodeOfCell(46, 40, 0, 0);
  CRegionNode* right = RegionNodeOfCell(48, 40, 0, 0);
  EXPECT_LT(left->FindLink(right), 0);
  word |= CellStepBit(0, kStepLeft);
  UpdatePathSectors(world.level, {32, 32, 64, 48}, 0);
  left = RegionNodeOfCell(46, 40, 0, 0);
  right = RegionNodeOfCell(48, 40, 0, 0);
  EXPECT_GE(left->FindLink(right), 0);
}

TEST(PathRegions, OneSectorRebuildRelinksOnlyItAndItsEightNeighbours) {
  CPathWorld world;
  world.Build();
  struct Snapshot {
    CRegionNode* node = nullptr;
    std::vector<CRegionNode*> neighbours;
  };
  auto snapshot = [] {
    std::vector<Snapshot> all;
    for (i32 sy = 1; sy < 15; ++sy)
      for (i32 sx = 1; sx < 15; ++sx)
        for (CRefPtr<CRegionNode>& n : SectorRegions(sx, sy, 0)) {
          Snapshot s{n.Get(), {}};
          for (i32 i = 0; i < n->LinkCount(); ++i) s.neighbours.push_back(n->Neighbour(i));
          all.push_back(s);
        }
    return all;
  };
  const std::vector<Snapshot> before = snapshot();
  CRefPtr<CRegionNode> old(&Node(5, 5, 0));
  UpdatePathSectors(world.level, {80, 80, 96, 96}, 0);
  EXPECT_FALSE(old->IsBuilt());
  EXPECT_EQ(old->LinkCount(), 0);
  CRegionNode& fresh = Node(5, 5, 0);
  ASSERT_NE(&fresh, old.Get());
  EXPECT_EQ(fresh.LinkCount(), 8);
  const std::vector<Snapshot> after = snapshot();
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    const i32 sx = before[i].node->x >> 4, sy = before[i].node->y >> 4;
    const bool near = std::abs(sx - 5) <= 1 && std::abs(sy - 5) <= 1;
    if (sx == 5 && sy == 5) continue;
    EXPECT_EQ(after[i].node, before[i].node);
    EXPECT_EQ(after[i].neighbours.size(), before[i].neighbours.size()) << sx << "," << sy;
    const CRegionNode* rebuilt = SectorRegions(5, 5, 0)[before[i].node->Pass() & 1].Get();
    if (near) {
      EXPECT_GE(after[i].node->FindLink(rebuilt), 0) << sx << "," << sy;
    } else {
      EXPECT_EQ(after[i].neighbours, before[i].neighbours) << sx << "," << sy;
    }
  }
}

// Everything a rebuild leaves behind: the region maps and each node with its links, a link
// named by the neighbour's sector and region. A full rebuild makes links in another order.
struct CRegionGraph {
  std::vector<u8> regionMaps;
  std::vector<std::tuple<i32, i32, i32, u8, i32, i32, i32, i32>> nodes;
  std::vector<std::vector<std::tuple<i32, i32, u16>>> links;
  bool operator==(const CRegionGraph&) const = default;
};

CRegionGraph CaptureRegionGraph() {
  CRegionGraph g;
  g.regionMaps.assign(cellMaps.regions[0], cellMaps.regions[0] + kMapCells);
  g.regionMaps.insert(g.regionMaps.end(), cellMaps.regions[1], cellMaps.regions[1] + kMapCells);
  for (i32 list = 0; list < kSectorListCount / 2; ++list)
    for (CRefPtr<CRegionNode>& n : SectorRegionsAt(list)) {
      g.nodes.emplace_back(list, n->x, n->y, n->flags, n->x0, n->y0, n->x1, n->y1);
      std::vector<std::tuple<i32, i32, u16>> links;
      for (i32 i = 0; i < n->LinkCount(); ++i) {
        const CRegionNode& o = *n->Neighbour(i);
        links.emplace_back(SectorListIndex(o.x >> 4, o.y >> 4, 0), RegionNumber(o.x, o.y, o.RegionMap()),
                           n->links[i]);
      }
      std::sort(links.begin(), links.end());
      g.links.push_back(std::move(links));
    }
  return g;
}

// Sectors of many small regions (isolated cells beside a maze), then changes that split,
// join and wall regions across sector edges.
TEST(PathRegions, RectRebuildAfterAChangeMatchesAWholeRebuild) {
  const CCellRect changes[] = {{27, 27, 35, 35}, {46, 30, 50, 34}, {16, 16, 17, 64}, {60, 76, 68, 84}};
  for (const CCellRect& change : changes) {
    CPathWorld world;
    CarveMaze({16, 16, 80, 80}, 7);
    FillKind({16, 80, 112, 112}, kWallKind);
    for (i32 y = 80; y < 112; y += 2)
      for (i32 x = 16; x < 112; x += 2) FillKind({x, y, x + 1, y + 1}, 0);
    world.Build();
    for (i32 y = change.y0; y < change.y1; ++y)
      for (i32 x = change.x0; x < change.x1; ++x)
        FillKind({x, y, x + 1, y + 1}, IsCrossable(x, y) ? kWallKind : (x + y) % 3 == 0 ? 8 : 0);
    testing_support::OpenSteps(world.level.rect, true);
    UpdatePathSectors(world.level, change, 0);
    const CRegionGraph partial = CaptureRegionGraph();
    UpdatePathSectors(world.level, world.level.rect, 0);
    EXPECT_TRUE(partial == CaptureRegionGraph()) << change.x0 << "," << change.y0;
  }
}

// An update of changed sectors only, over a rect wider than the change: the sectors whose
// cells (with the column on each side and the row below) saw no change keep their nodes, and
// the graph is the one a whole rebuild makes. A sector whose region map was wiped, as a level
// reload wipes it, is rebuilt although its cells are the same.
TEST(PathRegions, AnUpdateOfChangedSectorsKeepsTheOthersAndMatchesAWholeRebuild) {
  const CCellRect changes[] = {{27, 27, 35, 35}, {46, 30, 50, 34}, {60, 76, 68, 84}};
  for (const CCellRect& change : changes) {
    CPathWorld world;
    CarveMaze({16, 16, 80, 80}, 7);
    FillKind({16, 80, 112, 112}, kWallKind);
    world.Build();
    const CCellRect update = change.Grown(24);
    std::vector<CRefPtr<CRegionNode>> before[kSectorsPerSide][kSectorsPerSide];
    for (i32 sy = 0; sy < kSectorsPerSide; ++sy)
      for (i32 sx = 0; sx < kSectorsPerSide; ++sx)
        for (CRefPtr<CRegionNode>& n : SectorRegions(sx, sy, 0)) before[sy][sx].push_back(n);
    for (i32 y = change.y0; y < change.y1; ++y)
      for (i32 x = change.x0; x < change.x1; ++x)
        FillKind({x, y, x + 1, y + 1}, IsCrossable(x, y) ? kWallKind : (x + y) % 3 == 0 ? 8 : 0);
    testing_support::OpenSteps(world.level.rect, true);
    UpdatePathSectors(world.level, update, 0, kRebuildChangedSectors);
    i32 kept = 0;
    for (i32 sy = 0; sy < kSectorsPerSide; ++sy)
      for (i32 sx = 0; sx < kSectorsPerSide; ++sx) {
        // Steps open or close one cell around the change.
        const CCellRect window{sx * 16 - 2, sy * 16 - 1, sx * 16 + 18, sy * 16 + 18};
        if (!Intersect(window, change.Grown(1)).IsEmpty()) continue;
        CRefPtrArray<CRegionNode>& list = SectorRegions(sx, sy, 0);
        ASSERT_EQ(list.GetSize(), i32(before[sy][sx].size())) << sx << "," << sy;
        for (i32 i = 0; i < list.GetSize(); ++i) EXPECT_EQ(list[i].Get(), before[sy][sx][std::size_t(i)].Get());
        kept += list.GetSize();
      }
    EXPECT_GT(kept, 0);
    const CRegionGraph partial = CaptureRegionGraph();
    UpdatePathSectors(world.level, world.level.rect, 0);
    EXPECT_TRUE(partial == CaptureRegionGraph()) << change.x0 << "," << change.y0;
    const i32 sx = (change.x1 + 20) >> 4, sy = change.y0 >> 4;
    std::vector<u8> regions;
    for (i32 y = sy * 16; y < sy * 16 + 16; ++y)
      for (i32 x = sx * 16; x < sx * 16 + 16; ++x) {
        regions.push_back(cellMaps.regions[0][CellIndex(x, y)]);
        cellMaps.regions[0][CellIndex(x, y)] = 0;
      }
    ASSERT_NE(std::count(regions.begin(), regions.end(), 0), 256);
    UpdatePathSectors(world.level, update, 0, kRebuildChangedSectors);
    std::size_t i = 0;
    for (i32 y = sy * 16; y < sy * 16 + 16; ++y)
      for (i32 x = sx * 16; x < sx * 16 + 16; ++x)
        EXPECT_EQ(cellMaps.regions[0][CellIndex(x, y)], regions[i++]) << x << "," << y;
  }
}

// Every cell its own region: the 256th finds no number left and stays in none.
// The cursor's placement marks change no sector: one marked after its build, or marked when it
// was built and cleared since, keeps its nodes through an update of changed sectors, while a
// sector whose cells did change beside it is rebuilt.
TEST(PathRegions, PlacementMarksAreNoChangeOfASector) {
  const CCellRect marked{34, 34, 44, 44};  // inside sector 2, 2
  const CCellRect changed{82, 82, 86, 86};  // inside sector 5, 5
  const auto mark = [&](u32 marker) {
    for (i32 y = marked.y0; y < marked.y1; ++y)
      for (i32 x = marked.x0; x < marked.x1; ++x) {
        u32& word = cellMaps.cellWords[CellIndex(x, y)];
        word = WithCellPlacementMarker(WithCellPlacementMarker(word, 0, marker), 1, marker);
      }
  };
  for (const bool markedAtBuild : {false, true}) {
    SCOPED_TRACE(markedAtBuild ? "marked at the build, cleared since" : "marked since the build");
    CPathWorld world;
    CarveMaze({16, 16, 112, 112}, 5);
    if (markedAtBuild) mark(27);
    world.Build();
    const std::vector<CRegionNode*> keptBefore = [] {
      std::vector<CRegionNode*> nodes;
      for (CRefPtr<CRegionNode>& n : SectorRegions(2, 2, 0)) nodes.push_back(n.Get());
      return nodes;
    }();
    const CRegionNode* changedBefore = SectorRegions(5, 5, 0)[0].Get();
    mark(markedAtBuild ? 0 : 18);
    FillKind(changed, kWallKind);
    testing_support::OpenSteps(world.level.rect, true);
    UpdatePathSectors(world.level, {16, 16, 112, 112}, 0, kRebuildChangedSectors);
    CRefPtrArray<CRegionNode>& kept = SectorRegions(2, 2, 0);
    ASSERT_EQ(kept.GetSize(), i32(keptBefore.size()));
    for (i32 i = 0; i < kept.GetSize(); ++i) EXPECT_EQ(kept[i].Get(), keptBefore[std::size_t(i)]) << i;
    ASSERT_GT(SectorRegions(5, 5, 0).GetSize(), 0);
    EXPECT_NE(SectorRegions(5, 5, 0)[0].Get(), changedBefore);
  }
}

TEST(PathRegions, SectorOfMoreThan255RegionsStopsNumberingAndStaysConsistent) {
  CPathWorld world;
  world.Build();
  const CCellRect sector{96, 96, 112, 112};
  // Steps into the sector are stored in the cells around it too.
  for (i32 y = sector.y0 - 1; y <= sector.y1; ++y)
    for (i32 x = sector.x0 - 1; x <= sector.x1; ++x) cellMaps.cellWords[CellIndex(x, y)] &= ~0xF0u;
  UpdatePathSectors(world.level, sector, 0);
  CRefPtrArray<CRegionNode>& list = SectorRegions(6, 6, 0);
  ASSERT_EQ(list.GetSize(), kMaxSectorRegions);
  EXPECT_EQ(RegionNumber(111, 111, 0), 0);
  EXPECT_EQ(RegionNumber(96, 96, 1), 0);
  for (i32 r = 1; r <= kMaxSectorRegions; ++r) {
    const CRegionNode& n = *list[r - 1];
    EXPECT_EQ(RegionNumber(n.x, n.y, 0), r);
    EXPECT_EQ(n.LinkCount(), 0);
  }
  UpdatePathSectors(world.level, sector, 0);
  EXPECT_EQ(list.GetSize(), kMaxSectorRegions);
}

// A passage at (20, 20) that leads to (100, 100), as a passage object would name it.
struct TPassageTargets : IPassageTargets {
  bool FindPassageTarget(i32 x, i32 y, i32 layer, CMapPos* target) override {
    if (x != 20 || y != 20 || layer != 0) return false;
    *target = CMapPos{100, 100, 0};
    return true;
  }
};

TEST(PathRegions, APassageCellLinksItsRegionsOneWayToTheRegionsOfItsTarget) {
  CPathWorld world;
  cellMaps.cellWords[CellIndex(20, 20)] |= kCellPassage;
  world.Build();
  const CRegionGraph withMark = CaptureRegionGraph();
  cellMaps.cellWords[CellIndex(20, 20)] &= ~kCellPassage;
  UpdatePathSectors(world.level, world.level.rect, 0);
  EXPECT_TRUE(withMark == CaptureRegionGraph()) << "unserved, the mark changes nothing";

  TPassageTargets targets;
  testing_support::ScopedService<IPassageTargets> served(passageTargets, targets);
  cellMaps.cellWords[CellIndex(20, 20)] |= kCellPassage;
  UpdatePathSectors(world.level, world.level.rect, 0);
  UpdatePathSectors(world.level, {16, 16, 32, 32}, 0);  // a relink keeps one passage link
  for (i32 k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    CRegionNode* from = RegionNodeOfCell(20, 20, 0, k);
    CRegionNode* to = RegionNodeOfCell(100, 100, 0, k);
    ASSERT_TRUE(from && to);
    const i32 there = from->FindLink(to);
    const i32 back = to->FindLink(from);
    ASSERT_GE(there, 0);
    ASSERT_GE(back, 0);
    EXPECT_EQ(from->links[there], 256 | kLinkPassage);
    EXPECT_EQ(to->links[back], 256 | kLinkPassage | kLinkDisabled);
    i32 passages = 0;
    for (i32 i = 0; i < from->LinkCount(); ++i) passages += (from->links[i] & kLinkPassage) != 0;
    EXPECT_EQ(passages, 1);
  }

  // The sector-graph search goes through the passage and tells the route so; not back.
  CRegionNode& from = *RegionNodeOfCell(20, 20, 0, 0);
  CRegionNode& to = *RegionNodeOfCell(100, 100, 0, 0);
  EXPECT_EQ(SectorGraphDistance(from, to), 256u);
  CRegionRoute route;
  u32 passageBits = 0;
  TraceSectorRoute(from, to, route, passageBits);
  EXPECT_EQ(route.GetSize(), 2);
  EXPECT_EQ(passageBits, 1u);
  EXPECT_GT(SectorGraphDistance(to, from), 256u) << "the way back walks";
  CRegionRoute walked;
  TraceSectorRoute(to, from, walked, passageBits);
  EXPECT_EQ(passageBits, 0u);
}

}  // namespace
