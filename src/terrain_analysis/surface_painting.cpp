// The 5 x 5 corner window solver behind surface painting, with its backing up over the eight
// neighbour corners.
#include "terrain_analysis/surface_painting.h"

#include "core/random.h"
#include "gamedata/tile_transitions.h"
#include "terrain_analysis/terrain_limits.h"

// Repaints one surface corner so that the cells around it keep valid tiles, or re-tiles one
// uniform cell. PaintSurfaceCorner copies the 5 x 5 corners around the target into a CPaintWindow,
// sets the centre, and lets Solve find a tile for each of the 4 x 4 cells between them. Only the
// eight corners around the centre may change during the search; the centre and the outer ring stay
// fixed. The maps are written after the window is solved, so a failed paint uses up random draws
// but changes no map.
CSurfaceLayerSwitches surfaceLayerSwitches;

namespace {

// The ring runs clockwise from the upper left, so d + 1 and d - 1 modulo 8 are the corners beside
// d. The cell groups of the even indices 0, 2, 4 and 6 together cover all 16 cells.
constexpr i32 kNeighbourRow[8] = {1, 1, 1, 2, 3, 3, 3, 2};
constexpr i32 kNeighbourCol[8] = {1, 2, 3, 3, 3, 2, 1, 1};

bool SwitchOn(i32 kind) { return kind >= 0 && kind < 8 && surfaceLayerSwitches.on[kind] != 0; }

struct CNeighbour {
  i32 candidates[3] = {};
  i32 count = 0;
  i32 position = 0;
};

// Cell (r, c) lies between corners w[r][c] and w[r + 1][c + 1]. Its solved flag holds only while
// those corners keep their kinds, so a changed corner must have its group unsolved.
struct CPaintWindow {
  i32 w[5][5] = {};
  bool solved[4][4] = {};
  u16 tiles[4][4] = {};
  CNeighbour neighbours[8];
  i32 lookups = 0;

  i32& At(i32 d) { return w[kNeighbourRow[d]][kNeighbourCol[d]]; }
  // The group of neighbour d: the four cells that share its corner.
  void Unsolve(i32 d) {
    const i32 r = kNeighbourRow[d], c = kNeighbourCol[d];
    solved[r - 1][c - 1] = solved[r - 1][c] = solved[r][c - 1] = solved[r][c] = false;
  }
  // On failure position rests at count, and Restore has to run before the corner can be tried
  // again.
  bool Advance(i32 d) {
    CNeighbour& n = neighbours[d];
    for (++n.position; n.position < n.count; ++n.position)
      if (n.candidates[n.position] != At(d)) {
        At(d) = n.candidates[n.position];
        return true;
      }
    return false;
  }
  void Restore(i32 d) {
    neighbours[d].position = 0;
    At(d) = neighbours[d].candidates[0];
  }
  // Counts through the candidates like an odometer: corner s turns fastest, then s + 1, then s -
  // 1, and turning a slower one restarts the faster ones. For s = 0 these are corners 0, 1 and 7.
  bool BackUp(i32 s) {
    Unsolve(s);
    if (Advance(s)) return true;
    const i32 s1 = (s + 1) & 7;
    Unsolve(s1);
    if (Advance(s1)) {
      Restore(s);
      return true;
    }
    const i32 s2 = (s + 7) & 7;
    Unsolve(s2);
    if (!Advance(s2)) return false;
    Restore(s1);
    Restore(s);
    return true;
  }
  // 1 solved, 0 no variants, -1 the lookup budget is spent.
  i32 SolveCell(i32 r, i32 c) {
    if (lookups >= kPaintLookupLimit) return -1;
    ++lookups;
    const u8 corners[4] = {u8(w[r][c]), u8(w[r][c + 1]), u8(w[r + 1][c + 1]), u8(w[r + 1][c])};
    u16 variants[kMaxTileVariants];
    const i32 n = GetTerrainTileVariants(corners, 0, variants, kMaxTileVariants, 0);
    if (n == 0) return 0;
    tiles[r][c] = variants[PickTileVariant(RandomDraw(kRandomEditor), n)];
    solved[r][c] = true;
    return 1;
  }
  bool AllSolved() const {
    for (const auto& row : solved)
      for (bool s : row)
        if (!s) return false;
    return true;
  }
  // Visits groups 0, 2, 4, 6 and round again, because backing up can unsolve cells of a group
  // already done. After a successful back-up the same group is tried again with its new kinds.
  bool Solve() {
    i32 s = 0;
    for (;;) {
      const i32 r0 = kNeighbourRow[s] - 1, c0 = kNeighbourCol[s] - 1;
      bool failed = false;
      for (i32 i = 0; i < 4 && !failed; ++i) {
        const i32 r = r0 + i / 2, c = c0 + i % 2;
        if (solved[r][c]) continue;
        const i32 result = SolveCell(r, c);
        if (result < 0) return false;
        if (result == 0) {
          if (lookups >= kPaintLookupLimit || !BackUp(s)) return false;
          failed = true;
        }
      }
      if (failed) continue;
      if (AllSolved()) return true;
      s = (s + 2) & 7;
    }
  }
};

// A cell is painted only when all four of its corners lie in the level.
bool CellInside(const CCellRect& L, i32 cx, i32 cy) { return L.Contains(cx, cy) && L.Contains(cx + 1, cy + 1); }
u32 WithDiagonal(u32 tile, i32 x, i32 y) {
  return tile | ((cellMaps.surface[CellIndex(x, y)] & kSurfaceDiagonalBit) ? kTileDiagonalBit : 0);
}

// A cell that sticks out of the level is re-tiled as well: its outside corners count as kind 3.
i32 Retile(const CPaintWindow& win, i32 trash, i32 x, i32 y) {
  const i32 k = win.w[2][2];
  // Window corners (2, 2) to (3, 3) belong to cell (x, y). A cell of mixed kinds is left alone and
  // still counts as done.
  if (win.w[2][3] != k || win.w[3][3] != k || win.w[3][2] != k) return 1;
  const u8 corners[4] = {u8(k), u8(k), u8(k), u8(k)};
  u16 variants[kMaxTileVariants];
  const i32 n = GetTerrainTileVariants(corners, trash, variants, kMaxTileVariants, 0);
  if (n == 0) return 0;
  const i32 i = CellIndex(x, y);
  cellMaps.tileChoice[i] = WithDiagonal(variants[PickTileVariant(RandomDraw(kRandomEditor), n)], x, y);
  cellMaps.surface[i] = u8(trash ? (cellMaps.surface[i] | kSurfaceTrashBit) : (cellMaps.surface[i] & ~kSurfaceTrashBit));
  return 1;
}

}  // namespace

i32 PickTileVariant(u32 draw, i32 n) {
  if (n <= 0 || draw == 0) return 0;
  // Draw 1 gives index 0, and draw 32767 with n = 10 gives 32766 * 10 / 32767 = 9. A larger draw
  // could reach n, which the next line holds to n - 1.
  const i32 index = i32((i64(draw) - 1) * n / 32767);
  return index < n ? index : n - 1;
}

i32 PaintSurfaceCorner(CLevelMaps& level, i32 kind, i32 trash, i32 x, i32 y, i32* lookups) {
  if (lookups) *lookups = 0;
  const CCellRect& L = level.rect;
  // Off the maps there is no byte to read or write; outside the level a corner counts as kind 3.
  if (kind < -1 || kind > 7 || !IsCellOnMap(x, y)) return 0;
  CPaintWindow win;
  for (i32 r = 0; r < 5; ++r)
    for (i32 c = 0; c < 5; ++c) {
      const i32 vx = x - 2 + c, vy = y - 2 + r;
      win.w[r][c] = L.Contains(vx, vy) && IsCellOnMap(vx, vy) ? cellMaps.surface[CellIndex(vx, vy)] & 7 : 3;
    }
  const i32 current = win.w[2][2];
  if (!SwitchOn(current)) return 0;
  if (kind == -1 || kind == current) return Retile(win, trash ? 1 : 0, x, y);
  win.w[2][2] = kind;
  for (i32 d = 0; d < 8; ++d) {
    CNeighbour& n = win.neighbours[d];
    const i32 c = win.At(d);
    // The present kind comes first, so a neighbour changes only when the search backs up. Painting
    // kind 1 beside kind 5 gives the candidates 5, 1, 3; a neighbour whose switch is off has only
    // its own kind.
    n.candidates[n.count++] = c;
    if (SwitchOn(c)) {
      if (c != kind) n.candidates[n.count++] = kind;
      if (c != 3 && kind != 3) n.candidates[n.count++] = 3;
    }
  }
  const bool solved = win.Solve();
  if (lookups) *lookups = win.lookups;
  if (!solved) return 0;
  for (i32 r = 0; r < 4; ++r)
    for (i32 c = 0; c < 4; ++c) {
      const i32 cx = x - 2 + c, cy = y - 2 + r;
      if (!CellInside(L, cx, cy)) continue;
      // Compares with the corners still on the map, so this loop must run before the new corners
      // are written below. A cell with four unchanged corners keeps its old tile, whatever the
      // solver drew for it.
      const bool same = (CornerSurface(cx, cy) & 7) == win.w[r][c] && (CornerSurface(cx + 1, cy) & 7) == win.w[r][c + 1] &&
                        (CornerSurface(cx + 1, cy + 1) & 7) == win.w[r + 1][c + 1] &&
                        (CornerSurface(cx, cy + 1) & 7) == win.w[r + 1][c];
      if (!same) cellMaps.tileChoice[CellIndex(cx, cy)] = WithDiagonal(win.tiles[r][c], cx, cy);
    }
  for (i32 r = 0; r < 5; ++r)
    for (i32 c = 0; c < 5; ++c) {
      const i32 vx = x - 2 + c, vy = y - 2 + r;
      if (L.Contains(vx, vy) && IsCellOnMap(vx, vy)) level.SetCellSurface(u8(win.w[r][c]), vx, vy);
    }
  return 1;
}
