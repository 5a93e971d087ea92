// The cell-line tracer of line commands: a walk in fine units from the centre of the first
// cell to the centre of the last, listing each cell it enters.
#include "objects/cell_line.h"

#include <cstdlib>

#include "gamedata/cell_maps.h"

namespace {

struct CCell {
  i32 x = 0;
  i32 y = 0;
  bool operator==(const CCell&) const = default;
};

i32 ClampCell(i32 value) { return value < 0 ? 0 : (value >= kMapSize ? kMapSize - 1 : value); }
i32 StepSign(i32 component) { return component > 0 ? 1 : -1; }

void Append(CMapPosArray& out, CCell cell) {
  CMapPos position;
  position.x = u16(cell.x);
  position.y = u16(cell.y);
  out.Add(position);
}

CCell LastOf(const CMapPosArray& out) {
  const CMapPos& last = out[out.GetSize() - 1];
  return {last.x, last.y};
}

bool IsNeighbourOrSame(const CMapPos& a, const CMapPos& b) {
  return std::abs(i32(a.x) - i32(b.x)) <= 1 && std::abs(i32(a.y) - i32(b.y)) <= 1;
}

}  // namespace

void TraceCellLine(i32 x0, i32 y0, i32 x1, i32 y1, i32 mode, CMapPosArray& out) {
  out.SetSize(0);
  // Cells off the map cannot be listed in a map position.
  const CCell end{ClampCell(x1), ClampCell(y1)};
  i32 px = ClampCell(x0) << 8 | 128;
  i32 py = ClampCell(y0) << 8 | 128;
  const i32 dx = (end.x << 8 | 128) - px;
  const i32 dy = (end.y << 8 | 128) - py;
  const i32 ax = std::abs(dx);
  const i32 ay = std::abs(dy);
  const i32 length = (ax > ay ? ax : ay) + (ax > ay ? ay : ax) / 2;
  const i32 sx = length ? (dx << 7) / length : 0;
  const i32 sy = length ? (dy << 7) / length : 0;
  const bool alongX = std::abs(sx) > std::abs(sy);
  i32 stepsLeft = (length + 127) / 128;
  CCell previous;
  for (bool first = true, last = false; !last; first = false) {
    if (stepsLeft == 0) {
      if (!first && previous == end) break;
      last = true;
    }
    const CCell cell{CellOf(px), CellOf(py)};
    px += sx;
    py += sy;
    if (stepsLeft > 0) --stepsLeft;
    const bool diagonal = !first && cell.x != previous.x && cell.y != previous.y;
    // The corner on the previous cell's side of a diagonal move.
    const CCell cornerA = alongX ? CCell{previous.x + StepSign(sx), previous.y}
                                 : CCell{previous.x, previous.y + StepSign(sy)};
    if (mode == kCellLineThin) {
      if (!first && cell == previous) continue;
      if (diagonal) Append(out, cornerA);
      Append(out, cell);
    } else {
      if (out.IsEmpty() || !(LastOf(out) == cell)) Append(out, cell);
      if (diagonal) {
        Append(out, cornerA);
        Append(out, alongX ? CCell{cell.x, cell.y + StepSign(sy)} : CCell{cell.x + StepSign(sx), cell.y});
      }
    }
    previous = cell;
  }
  // A last cell touching neither of the two before it is a stray corner.
  const i32 n = out.GetSize();
  if (mode != kCellLineThin && n >= 3 &&
      !IsNeighbourOrSame(out[n - 1], out[n - 2]) && !IsNeighbourOrSame(out[n - 1], out[n - 3]))
    out.SetSize(n - 1);
}
