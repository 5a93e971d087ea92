// The ground pick: the cell under the cursor from the culling's marks and screen positions.
// A first pass classifies every grid point once against the cursor pixel, so that a cell
// whose four corners all lie on one side of it, or that is not drawn, drops out with one
// AND of four bytes; the few cells left take the full test in the scan's order.
#include <algorithm>
#include <vector>

#include "mesh/camera_transforms.h"
#include "terrain/view_pixels.h"
#include "terrain/visible_cells.h"

namespace {

constexpr float kNoPick = 65535.0f;
constexpr float kPickMargin = 4.0f;  // a later hit must be this much nearer to win

// A grid point's class: its mark's two low bits, then where it lies from the cursor pixel.
constexpr i32 kPointRight = 4, kPointLeft = 8, kPointBelow = 16, kPointAbove = 32;
constexpr i32 kPointSides = kPointRight | kPointLeft | kPointBelow | kPointAbove;

inline CScreenPixel CornerPixel(const CViewMapping& mapping, i32 x, i32 y) {
  const CScreenPoint& p = VisibleCells.screenPositions[VisibilityIndex(x, y)];
  return {mapping.PixelX(p.sx), mapping.PixelY(p.sy)};
}

// The classes of column x's points, every row, in loops of a fixed length over values of
// one width, which the compiler turns into vector code. out has a row past the last.
void ClassifyColumn(const CViewMapping& mapping, float cx, float cy, i32 x, i32* out) {
  const u8* const marks = VisibilityMap.marks + VisibilityIndex(x, 0);
  const CScreenPoint* const points = VisibleCells.screenPositions + VisibilityIndex(x, 0);
  float px[kMapSize], py[kMapSize];
  i32 drawn[kMapSize];
  for (i32 y = 0; y < kMapSize; ++y) {
    px[y] = points[y].sx;
    py[y] = points[y].sy;
  }
  for (i32 y = 0; y < kMapSize; ++y) {
    px[y] = mapping.PixelX(px[y]);
    py[y] = mapping.PixelY(py[y]);
  }
  for (i32 y = 0; y < kMapSize; ++y) drawn[y] = marks[y] & kCellVisible;
  for (i32 y = 0; y < kMapSize; ++y) {
    out[y] = drawn[y] | (cx < px[y] ? kPointRight : 0) | (px[y] < cx ? kPointLeft : 0) |
             (cy < py[y] ? kPointBelow : 0) | (py[y] < cy ? kPointAbove : 0);
  }
  out[kMapSize] = 0;
}

// Per row of a column of cells: 1 when the cell is drawn on its four corners and its corners
// do not all lie on one side of the cursor.
void MarkCandidateCells(const i32* left, const i32* right, i32* out) {
  for (i32 y = 0; y < kMapSize; ++y) {
    const i32 all = left[y] & right[y] & left[y + 1] & right[y + 1];
    out[y] = i32((all & kCellVisible) == kCellVisible) & i32((all & kPointSides) == 0);
  }
}

struct CPickCandidate {
  i32 x, y;
};

}  // namespace

float PickGroundCell(const CVisibleArea& area, float eyeX, float eyeY) {
  float best = kNoPick;
  const CViewMapping pixels = CurrentViewMapping();
  const CScreenPixel cursor = CursorPixel();
  i32 pickX = 0, pickY = 0;
  const i32 x0 = std::max(area.x0, 0), x1 = std::min(area.x1, kMapSize - 1);
  const i32 y0 = std::max(area.y0, 0), y1 = std::min(area.y1, kMapSize - 1);
  static std::vector<CPickCandidate> candidates;
  candidates.clear();
  if (x0 < x1 && y0 < y1) {
    i32 columns[2][kMapSize + 1];
    i32* left = columns[0];
    i32* right = columns[1];
    ClassifyColumn(pixels, cursor.x, cursor.y, x0, left);
    for (i32 x = x0; x < x1; ++x) {
      ClassifyColumn(pixels, cursor.x, cursor.y, x + 1, right);
      i32 hits[kMapSize];
      MarkCandidateCells(left, right, hits);
      for (i32 y = y0; y < y1; ++y) {
        if (hits[y] != 0) candidates.push_back({x, y});
      }
      std::swap(left, right);
    }
  }
  // The scan's order, row by row: a later hit wins only when clearly nearer.
  std::sort(candidates.begin(), candidates.end(),
            [](const CPickCandidate& a, const CPickCandidate& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  for (const CPickCandidate& cell : candidates) {
    const i32 x = cell.x, y = cell.y;
    const CScreenPixel a = CornerPixel(pixels, x, y), b = CornerPixel(pixels, x + 1, y);
    const CScreenPixel c = CornerPixel(pixels, x + 1, y + 1), d = CornerPixel(pixels, x, y + 1);
    if (!PointInTriangle2D(&a.x, &b.x, &c.x, &cursor.x, 0) && !PointInTriangle2D(&a.x, &c.x, &d.x, &cursor.x, 0)) {
      continue;
    }
    const float distance = ViewDistanceOf(eyeX - float(x), eyeY - float(y));
    if (distance + kPickMargin < best) {
      best = distance;
      pickX = x;
      pickY = y;
    }
  }
  CTerrainX::SetCursorCell({pickX, pickY, 0});
  return best;
}
