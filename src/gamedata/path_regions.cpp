// Region numbering of the sectors, the region nodes' links and the distance window.
#include "gamedata/path_regions.h"

#include <algorithm>
#include <cstring>

#include "gamedata/cell_word.h"
#include "gamedata/passage_targets.h"
#include "gamedata/path_scratch.h"

CPathScratch pathScratch;

namespace {

CRefPtrArray<CRegionNode> sectorLists[kSectorListCount];

// A sector's build reads its own cell words and, for the steps out of its cells, those of
// the column on each side and the row below; the window covers them.
constexpr i32 kInputColumns = kSectorSize + 2;
constexpr i32 kInputRows = kSectorSize + 1;
constexpr i32 kSectorCells = kSectorSize * kSectorSize;

// What a sector's last build read (cell words, 0 off the map) and wrote (its two region maps,
// its node count), so that an update can tell a rebuild would give the same regions.
struct CSectorBuild {
  bool valid = false;
  i32 nodeCount = 0;
  u32 words[kInputRows * kInputColumns]{};
  u8 regions[2][kSectorCells]{};
};
CSectorBuild sectorBuilds[kSectorListCount];
// The level rect the links were made in: their costs depend on it.
CCellRect linkedLevel{};

// The cursor's placement marks are left out: they follow the pointer and the frames, and a
// sector rebuilt for them alone would hand its units new region nodes to plan their routes by.
void ReadSectorInputs(i32 sx, i32 sy, u32* words) {
  const i32 x0 = sx * kSectorSize - 1, y0 = sy * kSectorSize;
  for (i32 row = 0; row < kInputRows; ++row)
    for (i32 col = 0; col < kInputColumns; ++col) {
      const i32 x = x0 + col, y = y0 + row;
      *words++ = IsCellOnMap(x, y) ? cellMaps.cellWords[CellIndex(x, y)] & ~kCellPlacementMarkerBits : 0;
    }
}

void ReadSectorRegions(i32 sx, i32 sy, i32 layer, u8 (*regions)[kSectorCells]) {
  const i32 cx = sx * kSectorSize, cy = sy * kSectorSize;
  for (i32 k = 0; k < 2; ++k)
    for (i32 row = 0; row < kSectorSize; ++row)
      std::memcpy(regions[k] + row * kSectorSize, cellMaps.regions[k + 2 * layer] + CellIndex(cx, cy + row),
                  kSectorSize);
}

void RecordSectorBuild(i32 sx, i32 sy, i32 layer) {
  CSectorBuild& build = sectorBuilds[SectorListIndex(sx, sy, layer)];
  ReadSectorInputs(sx, sy, build.words);
  ReadSectorRegions(sx, sy, layer, build.regions);
  build.nodeCount = SectorRegions(sx, sy, layer).GetSize();
  build.valid = true;
}

bool IsSectorUnchanged(i32 sx, i32 sy, i32 layer) {
  const CSectorBuild& build = sectorBuilds[SectorListIndex(sx, sy, layer)];
  if (!build.valid || SectorRegions(sx, sy, layer).GetSize() != build.nodeCount) return false;
  for (const CRefPtr<CRegionNode>& node : SectorRegions(sx, sy, layer))
    if (!node->IsBuilt()) return false;
  u32 words[kInputRows * kInputColumns];
  ReadSectorInputs(sx, sy, words);
  if (std::memcmp(words, build.words, sizeof words) != 0) return false;
  u8 regions[2][kSectorCells];
  ReadSectorRegions(sx, sy, layer, regions);
  return std::memcmp(regions, build.regions, sizeof regions) == 0;
}

void ForgetSectorBuilds() {
  for (CSectorBuild& build : sectorBuilds) build.valid = false;
}

i32 CentreCloseness(i32 x, i32 y) { return OctagonalDistance((x & 15) - 8, (y & 15) - 8); }

struct CFloodState {
  i32 layer = 0;
  i32 k = 0;
  u16 mask = 0;
  u8 region = 0;
  i32 bestX = 0;
  i32 bestY = 0;
  CCellRect box{};
};

// Depth first: the order in which cells are met decides which of two equally central cells
// represents the region. A region holds at most 256 cells, so the depth stays small.
void FloodRegion(CFloodState& s, i32 x, i32 y) {
  u8* map = cellMaps.regions[s.k + 2 * s.layer];
  for (i32 d = 0; d < 8; ++d) {
    const i32 nx = x + kStepDx[d];
    const i32 ny = y + kStepDy[d];
    if ((nx >> 4) != (x >> 4) || (ny >> 4) != (y >> 4) || !IsCellOnMap(nx, ny)) continue;
    if (map[CellIndex(nx, ny)] != 0) continue;
    if (!((s.mask >> RegionCellKind(nx, ny, s.layer)) & 1)) continue;
    if (!IsStepOpen(x, y, d, s.layer)) continue;
    if (CentreCloseness(nx, ny) < CentreCloseness(s.bestX, s.bestY)) {
      s.bestX = nx;
      s.bestY = ny;
    }
    map[CellIndex(nx, ny)] = s.region;
    FloodRegion(s, nx, ny);
  }
  s.box.x0 = std::min(s.box.x0, x);
  s.box.y0 = std::min(s.box.y0, y);
  s.box.x1 = std::max(s.box.x1, x + 1);
  s.box.y1 = std::max(s.box.y1, y + 1);
}

bool HasOpenStep(i32 x, i32 y, i32 layer) {
  for (i32 d = 0; d < 8; ++d)
    if (IsStepOpen(x, y, d, layer)) return true;
  return false;
}

bool InSector(i32 x, i32 y, i32 sx, i32 sy) { return (x >> 4) == sx && (y >> 4) == sy; }

// The node's box widened by one cell where that stays inside the level.
CCellRect FramedBox(const CCellRect& level, const CRegionNode& n) {
  return {n.x0 - 1 >= level.x0 ? n.x0 - 1 : n.x0, n.y0 - 1 >= level.y0 ? n.y0 - 1 : n.y0,
          n.x1 + 1 <= level.x1 ? n.x1 + 1 : n.x1, n.y1 + 1 <= level.y1 ? n.y1 + 1 : n.y1};
}

CCellRect BoundingUnion(const CCellRect& a, const CCellRect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

CCellRect NodeBox(const CRegionNode& n) { return {n.x0, n.y0, n.x1, n.y1}; }

}  // namespace

CRefPtrArray<CRegionNode>& SectorRegions(i32 sx, i32 sy, i32 layer) {
  return sectorLists[SectorListIndex(sx & 15, sy & 15, layer & 1)];
}

CRefPtrArray<CRegionNode>& SectorRegionsAt(i32 listIndex) { return sectorLists[listIndex]; }

CRegionNode* RegionNodeOfCell(i32 x, i32 y, i32 layer, i32 k) {
  if (!IsCellOnMap(x, y) || (layer != 0 && layer != 1)) return nullptr;
  const u8 r = RegionNumber(x, y, (k & 1) + 2 * layer);
  if (r == 0) return nullptr;
  CRefPtrArray<CRegionNode>& list = SectorRegions(x >> 4, y >> 4, layer);
  return r <= list.GetSize() ? list[r - 1].Get() : nullptr;
}

namespace {

void FloodSectorRegions(i32 sx, i32 sy, i32 layer) {
  CRefPtrArray<CRegionNode>& list = SectorRegions(sx, sy, layer);
  for (i32 i = list.GetSize() - 1; i >= 0; --i) {
    list[i]->flags = u8(list[i]->flags & ~kNodeBuilt);
    list[i]->UnlinkAll();
  }
  list.SetSize(0);
  const i32 cx = sx * kSectorSize;
  const i32 cy = sy * kSectorSize;
  for (i32 k = 0; k < 2; ++k)
    for (i32 y = cy; y < cy + kSectorSize; ++y)
      std::fill_n(cellMaps.regions[k + 2 * layer] + CellIndex(cx, y), kSectorSize, u8(0));
  i32 n = 0;
  for (i32 pass = 0; pass < kRegionPassCount; ++pass) {
    CFloodState s;
    s.layer = layer;
    s.k = pass & 1;
    s.mask = kRegionPassMask[pass];
    u8* map = cellMaps.regions[s.k + 2 * layer];
    for (i32 y = cy; y < cy + kSectorSize; ++y)
      for (i32 x = cx; x < cx + kSectorSize; ++x) {
        // Past the last region number the rest of the sector stays in no region.
        if (n == kMaxSectorRegions) return;
        if (map[CellIndex(x, y)] != 0 || !((s.mask >> RegionCellKind(x, y, layer)) & 1)) continue;
        const u32 word = cellMaps.cellWords[CellIndex(x, y)];
        if (CellObjectMarker(word, layer) == 4 && !HasOpenStep(x, y, layer)) continue;
        s.region = u8(++n);
        map[CellIndex(x, y)] = s.region;
        s.bestX = x;
        s.bestY = y;
        s.box = {x, y, x + 1, y + 1};
        FloodRegion(s, x, y);
        CRefPtr<CRegionNode> node;
        node.Attach(new CRegionNode);
        node->x = s.bestX;
        node->y = s.bestY;
        node->flags = u8(kNodeBuilt | pass << 1 | layer);
        node->x0 = s.box.x0;
        node->y0 = s.box.y0;
        node->x1 = s.box.x1;
        node->y1 = s.box.y1;
        list.Add(std::move(node));
      }
  }
}

}  // namespace

i32 BuildSectorRegions(i32 sx, i32 sy, i32 layer) {
  FloodSectorRegions(sx, sy, layer);
  RecordSectorBuild(sx & 15, sy & 15, layer & 1);
  return 1;
}

i32 PrepareDistanceWindow(const CCellRect& level, const CRegionNode* a, const CRegionNode* b,
                          const CRegionNode* c) {
  CCellRect frame = FramedBox(level, *a);
  CCellRect inner = NodeBox(*a);
  for (const CRegionNode* n : {b, c}) {
    if (!n) continue;
    frame = BoundingUnion(frame, FramedBox(level, *n));
    inner = BoundingUnion(inner, NodeBox(*n));
  }
  u16* dist = pathScratch.distance;
  std::fill_n(dist + CellIndex(frame.x0, frame.y0), frame.x1 - frame.x0, kDistanceWall);
  std::fill_n(dist + CellIndex(frame.x0, frame.y1 - 1), frame.x1 - frame.x0, kDistanceWall);
  for (i32 y = frame.y0; y < frame.y1; ++y) {
    dist[CellIndex(frame.x0, y)] = kDistanceWall;
    dist[CellIndex(frame.x1 - 1, y)] = kDistanceWall;
  }
  for (i32 y = inner.y0; y < inner.y1; ++y)
    std::fill_n(dist + CellIndex(inner.x0, y), inner.x1 - inner.x0, kDistanceUnvisited);
  pathScratch.window = inner;
  pathScratch.windowClosed = (frame.x0 < inner.x0 || inner.x0 == 0) && (frame.y0 < inner.y0 || inner.y0 == 0) &&
                             (frame.x1 > inner.x1 || inner.x1 == kMapSize) &&
                             (frame.y1 > inner.y1 || inner.y1 == kMapSize);
  if (!c) return -1;
  return (c->y >> 4) << 12 | (c->x >> 4) << 8 | RegionNumber(c->x, c->y, c->RegionMap());
}

u16 RegionNodeDistance(i32 x1, i32 y1, i32 x2, i32 y2, i32 layer, i32 k, i32 r1, i32 r2) {
  const i32 s1x = x1 >> 4, s1y = y1 >> 4, s2x = x2 >> 4, s2y = y2 >> 4;
  const u8* map = cellMaps.regions[k + 2 * layer];
  return FloodFromCell(x2, y2, x1, y1, [&](i32 fx, i32 fy, i32 dir, i32 nx, i32 ny, u32 d) {
    const bool inFirst = InSector(nx, ny, s1x, s1y);
    const bool inSecond = InSector(nx, ny, s2x, s2y);
    if (!inFirst && !inSecond) return kPassCell;
    if (CellDistance(nx, ny) != kDistanceUnvisited || !IsStepOpen(fx, fy, dir, layer)) return kPassCell;
    const u8 r = map[CellIndex(nx, ny)];
    if (!((inFirst && r == r1) || (inSecond && r == r2))) return kPassCell;
    return u32(u16(d + kRegionStepCost[RegionCellKind(nx, ny, layer)]));
  });
}

namespace {

// Region pairs of two neighbouring sectors that share an open step. Only they can be linked,
// so the floods that would find nothing are never run.
struct CTouchingRegions {
  u8 pairs[256][256]{};
  u16 marked[2 * 64 * 8]{};
  i32 count = 0;

  void Mark(u8 r1, u8 r2) {
    if (pairs[r1][r2]) return;
    pairs[r1][r2] = 1;
    marked[count++] = u16(r1 << 8 | r2);
  }
  void Clear() {
    for (i32 i = 0; i < count; ++i) pairs[marked[i] >> 8][marked[i] & 255] = 0;
    count = 0;
  }
  // Ascending (r1, r2): the order in which links are made, which decides each node's link order.
  void SortMarked() { std::sort(marked, marked + count); }
};
CTouchingRegions touching;

void FindTouchingRegions(i32 sx1, i32 sy1, i32 sx2, i32 sy2, i32 layer) {
  touching.Clear();
  const i32 x0 = sx1 * kSectorSize, y0 = sy1 * kSectorSize;
  for (i32 y = y0; y < y0 + kSectorSize; ++y)
    for (i32 x = x0; x < x0 + kSectorSize; ++x) {
      if (x != x0 && x != x0 + kSectorSize - 1 && y != y0 && y != y0 + kSectorSize - 1) continue;
      for (i32 d = 0; d < 8; ++d) {
        const i32 nx = x + kStepDx[d], ny = y + kStepDy[d];
        if (!InSector(nx, ny, sx2, sy2) || !IsStepOpen(x, y, d, layer)) continue;
        for (i32 k = 0; k < 2; ++k) {
          const u8 r1 = RegionNumber(x, y, k + 2 * layer), r2 = RegionNumber(nx, ny, k + 2 * layer);
          if (r1 && r2) touching.Mark(r1, r2);
        }
      }
    }
}

}  // namespace

void LinkSectors(const CCellRect& level, i32 sx1, i32 sy1, i32 sx2, i32 sy2, i32 layer) {
  CRefPtrArray<CRegionNode>& first = SectorRegions(sx1, sy1, layer);
  CRefPtrArray<CRegionNode>& second = SectorRegions(sx2, sy2, layer);
  if (first.IsEmpty() || second.IsEmpty()) return;
  FindTouchingRegions(sx1, sy1, sx2, sy2, layer);
  // Only the touching pairs are visited: a sector can hold 255 regions, and trying every pair
  // of two such sectors costs far more than the few floods that follow.
  touching.SortMarked();
  for (i32 m = 0; m < touching.count; ++m) {
    const i32 r1 = touching.marked[m] >> 8, r2 = touching.marked[m] & 255;
    if (r1 > first.GetSize() || r2 > second.GetSize()) continue;
    CRegionNode& a = *first[r1 - 1];
    CRegionNode& b = *second[r2 - 1];
    if (a.Pass() != b.Pass()) continue;
    PrepareDistanceWindow(level, &a, &b, nullptr);
    const u16 c = RegionNodeDistance(a.x, a.y, b.x, b.y, layer, a.Pass() & 1, r1, r2);
    if (c != 0) CRegionNode::Link(a, b, u16(c & kLinkCostMask));
  }
}

namespace {

constexpr u16 kPassageLinkWord = 256 | kLinkPassage;

bool HasPassageLink(const CRegionNode& a, const CRegionNode& b) {
  for (i32 i = 0; i < a.LinkCount(); ++i)
    if (a.Neighbour(i) == &b && (a.links[i] & kLinkPassage)) return true;
  return false;
}

// The passage cells of the sector link their regions, in both region maps, to those of the
// cell each passage leads to: one way, the word back is disabled. A link the sectors kept from
// an earlier relink stays single.
void LinkSectorPassages(i32 sx, i32 sy, i32 layer) {
  for (i32 y = sy * kSectorSize; y < (sy + 1) * kSectorSize; ++y)
    for (i32 x = sx * kSectorSize; x < (sx + 1) * kSectorSize; ++x) {
      if (!(cellMaps.cellWords[CellIndex(x, y)] & kCellPassage)) continue;
      CMapPos target;
      if (!passageTargets->FindPassageTarget(x, y, layer, &target)) continue;
      for (i32 k = 0; k < 2; ++k) {
        CRegionNode* from = RegionNodeOfCell(x, y, layer, k);
        CRegionNode* to = RegionNodeOfCell(target.x, target.y, target.z, k);
        if (!from || !to || from == to || HasPassageLink(*from, *to)) continue;
        CRegionNode::Link(*from, *to, kPassageLinkWord, u16(kPassageLinkWord | kLinkDisabled));
      }
    }
}

}  // namespace

i32 UpdatePathSectors(const CLevelMaps& level, const CCellRect& area, i32 layer, ESectorRebuild which) {
  const CCellRect r = Intersect(ClampToMap(area), ClampToMap(level.rect));
  if (r.IsEmpty()) return 1;
  const CCellRect L = ClampToMap(level.rect);
  if (!(L == linkedLevel)) {
    ForgetSectorBuilds();
    linkedLevel = L;
  }
  const i32 bx0 = r.x0 / kSectorSize, bx1 = (r.x1 - 1) / kSectorSize;
  const i32 by0 = r.y0 / kSectorSize, by1 = (r.y1 - 1) / kSectorSize;
  bool rebuiltSectors[kSectorsPerSide][kSectorsPerSide]{};
  bool any = false;
  for (i32 sx = bx0; sx <= bx1; ++sx)
    for (i32 sy = by0; sy <= by1; ++sy) {
      if (which == kRebuildChangedSectors && IsSectorUnchanged(sx, sy, layer)) continue;
      BuildSectorRegions(sx, sy, layer);
      rebuiltSectors[sy][sx] = any = true;
    }
  if (!any) return 1;
  const i32 firstX = L.x0 / kSectorSize, lastX = (L.x1 - 1) / kSectorSize;
  const i32 firstY = L.y0 / kSectorSize, lastY = (L.y1 - 1) / kSectorSize;
  auto rebuilt = [&](i32 sx, i32 sy) {
    return bx0 <= sx && sx <= bx1 && by0 <= sy && sy <= by1 && rebuiltSectors[sy][sx];
  };
  auto inLevel = [&](i32 sx, i32 sy) { return firstX <= sx && sx <= lastX && firstY <= sy && sy <= lastY; };
  static constexpr i32 kPairDx[4] = {1, -1, 0, 1};
  static constexpr i32 kPairDy[4] = {0, 1, 1, 1};
  for (i32 sy = std::max(by0 - 1, firstY); sy <= by1; ++sy)
    for (i32 sx = std::max(bx0 - 1, firstX); sx <= std::min(bx1 + 1, lastX); ++sx)
      {
        for (i32 p = 0; p < 4; ++p) {
          const i32 ox = sx + kPairDx[p], oy = sy + kPairDy[p];
          if (inLevel(ox, oy) && (rebuilt(sx, sy) || rebuilt(ox, oy))) LinkSectors(L, sx, sy, ox, oy, layer);
        }
        LinkSectorPassages(sx, sy, layer);
      }
  return 1;
}

void ClearPathSectors() {
  for (CRefPtrArray<CRegionNode>& list : sectorLists) {
    for (i32 i = list.GetSize() - 1; i >= 0; --i) {
      list[i]->flags = u8(list[i]->flags & ~kNodeBuilt);
      list[i]->UnlinkAll();
    }
    list.RemoveAll();
  }
  ForgetSectorBuilds();
}
