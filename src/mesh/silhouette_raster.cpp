// The raster's triangle fill walks the two edges of each row span with integer error sums, so
// that a silhouette costs no floating point after the projection.
#include "mesh/silhouette_raster.h"

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <utility>

namespace {

constexpr i32 kFirstCell = 2;
constexpr i32 kCellSpan = 28;  // the bounds map onto cells 2..30
constexpr i32 kLastShown = 29;

// Equal bounds have no scale: every point goes to the middle cell.
i32 CellOf(float value, float low, float high) {
  if (!(high != low)) return kFirstCell + kCellSpan / 2;
  const float scaled = (value - low) * float(kCellSpan) / (high - low);
  // Far outside, or not a number at all from a damaged mesh: the nearest edge of the raster.
  if (!(scaled > -float(kFirstCell))) return 0;
  if (!(scaled < float(kSilhouetteSize))) return kSilhouetteSize - 1;
  return std::clamp(i32(scaled) + kFirstCell, 0, kSilhouetteSize - 1);
}

// One edge stepped a row at a time from its upper corner.
struct EdgeWalk {
  i32 column = 0;
  i32 columnDelta = 0;
  i32 direction = 0;
  i32 rowDelta = 0;
  i32 error = 0;

  EdgeWalk(i32 fromColumn, i32 fromRow, i32 toColumn, i32 toRow)
      : column(fromColumn),
        columnDelta(std::abs(toColumn - fromColumn)),
        direction(toColumn < fromColumn ? -1 : 1),
        rowDelta(std::abs(toRow - fromRow)) {}

  void Advance() {
    error += columnDelta;
    if (rowDelta <= 0 || error < rowDelta) return;
    const i32 steps = error / rowDelta;
    error -= steps * rowDelta;
    column += direction * steps;
  }
};

}  // namespace

void CSilhouetteRaster::SetBounds(float newMinX, float newMinY, float newMaxX, float newMaxY) {
  minX = newMinX;
  minY = newMinY;
  maxX = newMaxX;
  maxY = newMaxY;
}

void CSilhouetteRaster::AddTriangle(float x0, float y0, float x1, float y1, float x2, float y2) {
  FillTriangle(CellOf(x0, minX, maxX), CellOf(y0, minY, maxY), CellOf(x1, minX, maxX), CellOf(y1, minY, maxY),
               CellOf(x2, minX, maxX), CellOf(y2, minY, maxY));
}

void CSilhouetteRaster::FillTriangle(i32 c0, i32 r0, i32 c1, i32 r1, i32 c2, i32 r2) {
  struct Corner {
    i32 column, row;
  };
  const auto held = [](i32 value) { return std::clamp(value, 0, kSilhouetteSize - 1); };
  Corner a{held(c0), held(r0)}, b{held(c1), held(r1)}, c{held(c2), held(r2)};
  if (b.row < a.row) std::swap(a, b);
  if (c.row < a.row) std::swap(a, c);
  if (c.row < b.row) std::swap(b, c);
  if (a.row == b.row && b.column < a.column) std::swap(a, b);

  const auto span = [this](i32 row, i32 from, i32 to) {
    if (from > to) std::swap(from, to);
    rows[row] |= u32((u64(2) << to) - (u64(1) << from));  // bits from..to
  };
  if (a.row == b.row)
    span(a.row, a.column, b.row == c.row ? c.column : b.column);
  else
    span(a.row, a.column, a.column);

  EdgeWalk longEdge(a.column, a.row, c.column, c.row);
  EdgeWalk upperEdge(a.column, a.row, b.column, b.row);
  for (i32 row = a.row + 1; row <= b.row; ++row) {
    longEdge.Advance();
    upperEdge.Advance();
    span(row, longEdge.column, upperEdge.column);
  }
  // The lower edge starts at B: after the upper edge's rows that is where it stands, and for
  // a flat top it never moved from A.
  EdgeWalk lowerEdge(b.column, b.row, c.column, c.row);
  for (i32 row = b.row + 1; row <= c.row; ++row) {
    longEdge.Advance();
    lowerEdge.Advance();
    span(row, longEdge.column, lowerEdge.column);
  }
}

void CSilhouetteRaster::ExpandToPixels(u32* pixels, u32 value) const {
  std::fill(pixels, pixels + kSilhouetteSize * kSilhouetteSize, 0u);
  for (i32 row = kFirstCell; row <= kLastShown; ++row)
    for (i32 bit = kFirstCell; bit <= kLastShown; ++bit)
      if (IsSet(bit, row)) pixels[row * kSilhouetteSize + (kSilhouetteSize - 1 - bit)] = value;
}

void CSilhouetteRaster::Clear() { std::fill(std::begin(rows), std::end(rows), 0u); }
