// Edge opening by slope continuity, tunnel links, window refinement and the pocket flood.
#include "terrain_analysis/passability_edges.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gamedata/cell_word.h"
#include "terrain_analysis/flatness_tests.h"
#include "terrain_analysis/terrain_limits.h"

namespace {

// Keeps the passability bits and kinds packed into the shared cell words. UpdatePassabilityEdges
// derives the surface edges from corner altitudes, UpdateTunnelLinks the tunnel links from the
// floor flags, RefineCellKinds switches kinds by what surrounds a cell, and RemoveSmallAreas walks
// the open edges and closes regions that are too small, so it relies on edges being up to date. A
// surface edge is stored once, in one of the two cells it joins: a cell holds its north, west,
// north-west and north-east edges, and the others are read from its neighbours.
u32& Word(i32 x, i32 y) { return cellMaps.cellWords[CellIndex(x, y)]; }
u32 Kind(i32 x, i32 y) { return CellKind(Word(x, y)); }
bool IsCliffKind(u32 kind) { return kind == 11 || kind == 12; }
bool IsBlockedByObjects(u32 word) { return CellObjectMarker(word, 0) == kOccupancyBlocked; }

void ClearBits(CLevelMaps& level, i32 x, i32 y, u32 bits) {
  if (level.rect.x0 <= x && x < level.rect.x1 && level.rect.y0 <= y && y < level.rect.y1) Word(x, y) &= ~bits;
}

bool Continues(i32 out, i32 in, i32 tolerance) { return in - tolerance <= out && out <= in + tolerance; }

bool HasTunnel(const CLevelMaps& level, i32 x, i32 y) {
  const CCellRect& L = level.rect;
  return L.x0 <= x && x < L.x1 && L.y0 <= y && y < L.y1 && (Word(x, y) & kCellLayer1Floor) != 0;
}

void SetBit(u32& word, u32 bit, bool on) { word = on ? (word | bit) : (word & ~bit); }

constexpr i32 kDirX[8] = {0, 1, 0, -1, -1, 1, 1, -1};
constexpr i32 kDirY[8] = {-1, 0, 1, 0, -1, -1, 1, 1};

// Opposite directions share a bit: d 1 and 3 both give bit 5, read from the east neighbour for 1
// and from the cell itself for 3. The caller must have checked that the neighbour is in the level.
bool EdgeOpen(i32 x, i32 y, i32 d) {
  const u32 bit = 1u << (4 + (d & 1) + 2 * (d / 4));
  switch (d) {
    case 1: return (Word(x + 1, y) & bit) != 0;
    case 2: return (Word(x, y + 1) & bit) != 0;
    case 6: return (Word(x + 1, y + 1) & bit) != 0;
    case 7: return (Word(x - 1, y + 1) & bit) != 0;
    default: return (Word(x, y) & bit) != 0;
  }
}

struct CVisitMarks {
  std::vector<u32> bits = std::vector<u32>(kMapCells / 32, 0);
  bool Test(i32 x, i32 y) const { return (bits[std::size_t(CellIndex(x, y)) >> 5] >> (CellIndex(x, y) & 31)) & 1; }
  void Set(i32 x, i32 y) { bits[std::size_t(CellIndex(x, y)) >> 5] |= 1u << (CellIndex(x, y) & 31); }
};

}  // namespace

i32 UpdatePassabilityEdges(CLevelMaps& level, i32 x0, i32 y0, i32 x1, i32 y1) {
  const CCellRect& L = level.rect;
  const i32 m = std::max(level.borderWidth, 0);
  const CCellRect area = Intersect(CellsThrough(x0, y0, x1, y1), L);
  i32 anyOpen = 0;
  for (i32 y = area.y0; y < area.y1; ++y)
    for (i32 x = area.x0; x < area.x1; ++x) {
      u32& word = Word(x, y);
      // With border m the playable columns run from x0 + m + 1 to x1 - m - 2, and the rows
      // likewise.
      const bool playable = L.x0 + m < x && x < L.x1 - m - 1 && L.y0 + m < y && y < L.y1 - m - 1;
      if (!playable) {
        if (y > L.y0) word &= ~kEdgeNorth;
        if (y > L.y0 && x > L.x0) word &= ~kEdgeNorthWest;
        if (y > L.y0 && x < L.x1 - 1) word &= ~kEdgeNorthEast;
        if (x > L.x0) word &= ~kEdgeWest;
        // The south and east edges are stored in the neighbours, so they are cleared there.
        if (y < L.y1 - 1) ClearBits(level, x, y + 1, kEdgeNorth);
        if (x < L.x1 - 1) ClearBits(level, x + 1, y, kEdgeWest);
        if (word & kLayer0Edges) anyOpen = 1;
        continue;
      }
      const u32 kind = CellKind(word);
      // Kind 5 keeps the edges it has; they are counted but not derived from the slope.
      if (kind == 5) {
        if (word & kLayer0Edges) anyOpen = 1;
        continue;
      }
      // Cleared before the cliff tests, so a cell that is or becomes a cliff ends with no edges of
      // its own.
      word &= ~kLayer0Edges;
      if (IsCliffKind(kind)) continue;
      const i32 h00 = CornerAltitude(x, y), h10 = CornerAltitude(x + 1, y);
      const i32 h11 = CornerAltitude(x + 1, y + 1), h01 = CornerAltitude(x, y + 1);
      const i32 corners[4] = {h00, h10, h11, h01};
      const bool diagonal = (cellMaps.surface[CellIndex(x, y)] & 0x80) != 0;
      if (std::abs(CellFold(corners, diagonal)) > CellTwistLimit()) {
        // Rows run southwards and cells eastwards, so the neighbours tested below were visited
        // earlier in this pass and their new cliff kinds already count.
        word = WithCellKind(word, 11);
        continue;
      }
      // One row further in than the playable test, so that the cell to the north is playable too.
      const bool northSide = y > L.y0 + m + 1;
      const bool westSide = x > L.x0 + m + 1;
      // Compares the rise leading into the cell with the rise across it: altitudes 100, 104, 110
      // from north to south give 4 and 6, which opens the edge when the tolerance is at least 2.
      if (northSide && !IsCliffKind(Kind(x, y - 1)) &&
          Continues(h00 - CornerAltitude(x, y - 1), h01 - h00, EdgeSlopeTolerance()))
        word |= kEdgeNorth;
      if (westSide && !IsCliffKind(Kind(x - 1, y)) &&
          Continues(h00 - CornerAltitude(x - 1, y), h10 - h00, EdgeSlopeTolerance()))
        word |= kEdgeWest;
      if (northSide && westSide && !IsCliffKind(Kind(x - 1, y - 1)) &&
          Continues(h00 - CornerAltitude(x - 1, y - 1), h11 - h00, DiagonalSlopeTolerance()))
        word |= kEdgeNorthWest;
      if (northSide && x < L.x1 - m - 2 && !IsCliffKind(Kind(x + 1, y - 1)) &&
          Continues(h10 - CornerAltitude(x + 2, y - 1), h01 - h10, DiagonalSlopeTolerance()))
        word |= kEdgeNorthEast;
      if (word & kLayer0Edges) anyOpen = 1;
    }
  return anyOpen;
}

// Here x1 and y1 are exclusive. Bit 0x100 links north, 0x200 west, 0x400 north-west and 0x800
// north-east. The west bit is written while visiting the western neighbour, so the first column of
// the area does not refresh its own.
i32 UpdateTunnelLinks(CLevelMaps& level, i32 x0, i32 y0, i32 x1, i32 y1) {
  const CCellRect& L = level.rect;
  const CCellRect area = Intersect({x0, y0, x1, y1}, L);
  for (i32 y = area.y0; y < area.y1; ++y)
    for (i32 x = area.x0; x < area.x1; ++x) {
      u32& word = Word(x, y);
      const bool east = x + 1 < L.x1;
      if (!(word & kCellLayer1Floor)) {
        word &= ~0xD00u;
        if (east) Word(x + 1, y) &= ~0x200u;
        continue;
      }
      if (east) SetBit(Word(x + 1, y), 0x200, HasTunnel(level, x + 1, y));
      if (!HasTunnel(level, x, y - 1)) {
        word &= ~0xD00u;
        continue;
      }
      word |= 0x100;
      // A diagonal link needs a floor in all four cells of the 2 x 2 block, so it never cuts a
      // corner.
      SetBit(word, 0x800, HasTunnel(level, x + 1, y) && HasTunnel(level, x + 1, y - 1));
      SetBit(word, 0x400, HasTunnel(level, x - 1, y) && HasTunnel(level, x - 1, y - 1));
    }
  return 1;
}

void RefineCellKinds(CLevelMaps& level, i32 x0, i32 y0, i32 x1, i32 y1, i32 window) {
  const CCellRect& L = level.rect;
  // Half the window: 0 and 1 give 0, 2 and 3 give 1, 4 and 5 give 2.
  const i32 r = std::clamp(window, 0, 5) / 2;
  const i32 g = std::max(std::max(level.borderWidth, 0), r);
  // A changed cell affects every window that covers it, hence the growth by r; staying g inside
  // the level keeps the windows within it.
  const CCellRect area = Intersect(CellsThrough(x0, y0, x1, y1).Grown(r), L.Grown(-g));
  x0 = area.x0, y0 = area.y0, x1 = area.x1 - 1, y1 = area.y1 - 1;
  if (!(x0 < x1 && y0 < y1)) return;
  // Failing-cell counts per family as 2D prefix sums over the rectangle grown by r; the
  // switches below keep each cell in its family, so the counts stay valid while writing.
  const i32 ox = x0 - r, oy = y0 - r;
  const i32 w = x1 - x0 + 1 + 2 * r, h = y1 - y0 + 1 + 2 * r;
  std::vector<i32> sums[3];
  for (auto& s : sums) s.assign(std::size_t((w + 1) * (h + 1)), 0);
  auto at = [w](i32 x, i32 y) { return std::size_t(y * (w + 1) + x); };
  for (i32 y = 0; y < h; ++y)
    for (i32 x = 0; x < w; ++x) {
      const u32 word = Word(ox + x, oy + y);
      const u32 kind = CellKind(word);
      const bool blocked = IsBlockedByObjects(word);
      const bool fails[3] = {blocked || !(kind == 0 || kind == 2), blocked || !(kind <= 3 || kind == 7),
                             blocked || !(kind == 9 || kind == 10)};
      for (i32 f = 0; f < 3; ++f)
        sums[f][at(x + 1, y + 1)] =
            i32(fails[f]) + sums[f][at(x, y + 1)] + sums[f][at(x + 1, y)] - sums[f][at(x, y)];
    }
  // Four reads of the prefix sums count the failing cells in the window around (cx, cy); it holds
  // when there are none.
  auto holds = [&](i32 f, i32 cx, i32 cy) {
    const i32 ax = cx - ox - r, ay = cy - oy - r, bx = ax + 2 * r + 1, by = ay + 2 * r + 1;
    return sums[f][at(bx, by)] - sums[f][at(ax, by)] - sums[f][at(bx, ay)] + sums[f][at(ax, ay)] == 0;
  };
  static constexpr u32 kPairs[3][2] = {{0, 2}, {1, 3}, {9, 10}};
  for (i32 y = y0; y <= y1; ++y)
    for (i32 x = x0; x <= x1; ++x) {
      u32& word = Word(x, y);
      const u32 kind = CellKind(word);
      for (i32 f = 0; f < 3; ++f)
        if (kind == kPairs[f][0] || kind == kPairs[f][1]) {
          // Works both ways: a cell takes the second kind of its pair when the window is clear and
          // falls back to the first when it is not.
          word = WithCellKind(word, holds(f, x, y) ? kPairs[f][1] : kPairs[f][0]);
          break;
        }
    }
}

// Walks each region depth first without recursion; path holds the directions taken, for stepping
// back. Regions of up to minimumArea cells are closed, so with 10 a region of 10 goes and one of
// 11 stays. Answers 1 when something was closed.
i32 RemoveSmallAreas(CLevelMaps& level, i32 x0, i32 y0, i32 x1, i32 y1, i32 minimumArea) {
  const CCellRect& L = level.rect;
  const CCellRect area = Intersect(CellsThrough(x0, y0, x1, y1), L);
  CVisitMarks visited;
  std::vector<u8> path;
  std::vector<i32> pocket;
  i32 closed = 0;
  for (i32 sy = area.y0; sy < area.y1; ++sy)
    for (i32 sx = area.x0; sx < area.x1; ++sx) {
      if (visited.Test(sx, sy)) continue;
      const u32 word = Word(sx, sy);
      const u32 kind = CellKind(word);
      // These kinds only stop a walk from starting here; the walk itself goes by the edge bits.
      if (IsCliffKind(kind) || kind == 15 || kind == 5 || IsBlockedByObjects(word)) continue;
      visited.Set(sx, sy);
      i64 count = 1;
      pocket.assign(1, CellIndex(sx, sy));
      path.clear();
      i32 x = sx, y = sy, d = 0;
      for (;;) {
        bool entered = false;
        for (; d < 8; ++d) {
          const i32 nx = x + kDirX[d], ny = y + kDirY[d];
          if (!L.Contains(nx, ny)) continue;
          if (visited.Test(nx, ny) || !EdgeOpen(x, y, d)) continue;
          // The walk may leave the area while the size is in doubt. Once the region is large
          // enough it just marks the cells inside, so that later starts skip them.
          if (count > minimumArea && !area.Contains(nx, ny)) continue;
          visited.Set(nx, ny);
          ++count;
          if (count <= minimumArea) pocket.push_back(CellIndex(nx, ny));
          path.push_back(u8(d));
          x = nx, y = ny, d = 0;
          entered = true;
          break;
        }
        if (entered) continue;
        if (path.empty()) break;
        // Steps back and goes on with the next direction: after returning from a move by d 1, the
        // search resumes at 2.
        d = path.back();
        path.pop_back();
        x -= kDirX[d], y -= kDirY[d];
        ++d;
      }
      if (count > minimumArea) continue;
      // Closed cells keep their marks, so a later start inside the pocket does not close it
      // a second time.
      for (i32 index : pocket) {
        u32& cell = cellMaps.cellWords[index];
        const u32 was = CellKind(cell);
        // Kinds 8 to 10 and 14 close as 14, the rest as 15; the edge bits stay as they are.
        cell = WithCellKind(cell, (was >= 8 && was <= 10) || was == 14 ? 14 : 15);
      }
      closed = 1;
    }
  return closed;
}
