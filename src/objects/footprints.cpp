// Footprint masks, rectangles, adjacency and the direction and distance rules of the grid.
#include "objects/footprints.h"

#include <cstdlib>

#include "core/direction_math.h"
#include "objects/map_object.h"
#include "objects/object_services.h"

namespace {

// The mask is an 8 by 8 grid stored row by row, so column 2 of row 1 is bit 10. Cells off the grid
// give 0, which lets callers step over an edge without a bad shift.
u64 GridBit(i32 c, i32 r) {
  if (c < 0 || r < 0 || c > 7 || r > 7) return 0;
  return u64(1) << (8 * r + c);
}

// Joins what grow answers for each covered cell of the 4 by 4 footprint. Both axes are mirrored:
// cell (0, 0) goes to grid (4, 4) and cell (3, 3) to (1, 1). Covered cells thus lie in 1 to 4,
// leaving room for neighbours in 0 to 5.
template <class Grow>
u64 GrownMask(u32 code, Grow grow) {
  u64 mask = 0;
  for (i32 row = 0; row < 4; ++row)
    for (i32 col = 0; col < 4; ++col)
      if (FootprintHasCell(code, col, row)) mask |= grow(4 - col, 4 - row);
  return mask;
}

}  // namespace

u64 FootprintCodeToMask(u32 code) {
  return GrownMask(code, [](i32 c, i32 r) { return GridBit(c, r); });
}

// Takes the 3 by 3 square around each covered cell. The covered cells are in the result as well;
// InFootprintFrame takes them out.
u64 FootprintCodeToRingMask(u32 code) {
  return GrownMask(code, [](i32 c, i32 r) {
    u64 bits = 0;
    for (i32 dr = -1; dr <= 1; ++dr)
      for (i32 dc = -1; dc <= 1; ++dc) bits |= GridBit(c + dc, r + dr);
    return bits;
  });
}

// Like the ring mask, but with the four edge neighbours only, so cells touching at a corner stay
// out.
u64 FootprintCodeToCrossMask(u32 code) {
  return GrownMask(code, [](i32 c, i32 r) {
    return GridBit(c, r) | GridBit(c - 1, r) | GridBit(c + 1, r) | GridBit(c, r - 1) |
           GridBit(c, r + 1);
  });
}

// One rule for both, in the footprint grid's convention: the plain mask
// puts footprint cell (col, row) at bit 8 (4 - row) + (4 - col), so the bit 8 r + c stands for
// the grid column 5 - c and row 5 - r, that is the map cell (offset x + 5 - c, offset y + 5 - r)
// with the offset (x - ax - 1, y - ay - 1) of a footprint standing on (x, y). Reading it as
// "offset + smallest column" would mirror asymmetric footprints against the covering rule.
CCellRect GetMaskRect(u64 mask, i32 offsetX, i32 offsetY) {
  // The minima start above the range 0 to 5 and the maxima below it. An empty mask therefore
  // yields an inverted rectangle, from offset + 6 to offset + 0.
  i32 minC = 6, maxC = -1, minR = 6, maxR = -1;
  for (i32 r = 0; r < 6; ++r)
    for (i32 c = 0; c < 6; ++c) {
      if (!(mask & GridBit(5 - c, 5 - r))) continue;
      if (c < minC) minC = c;
      if (c > maxC) maxC = c;
      if (r < minR) minR = r;
      if (r > maxR) maxR = r;
    }
  // The upper edges are exclusive, hence the + 1.
  return CCellRect{offsetX + minC, offsetY + minR, offsetX + maxC + 1, offsetY + maxR + 1};
}

// Example: with anchor column 0 and only column 0 covered, an object at x 10 has its bits in grid
// column 4. That is c = 1, the offset is 9, and the rectangle runs from 10 to 11.
CCellRect GetFootprintRectAt(u32 code, i32 x, i32 y) {
  return GetMaskRect(FootprintCodeToMask(code), x - FootprintAnchorColumn(code) - 1,
                     y - FootprintAnchorRow(code) - 1);
}

bool FootprintCoversCell(u32 code, i32 x0, i32 y0, i32 x, i32 y) {
  // Turns the map cell into a footprint cell: with the object at x 10 and anchor column 1, map x
  // 11 is column 1 - 10 + 11 = 2.
  return FootprintHasCell(code, FootprintAnchorColumn(code) - x0 + x,
                          FootprintAnchorRow(code) - y0 + y);
}

namespace {

bool InFootprintFrame(u32 code, i32 x0, i32 y0, i32 x, i32 y, u64 grown) {
  i32 col = x - x0 + FootprintAnchorColumn(code);
  i32 row = y - y0 + FootprintAnchorRow(code);
  // Allows one cell beyond the footprint on each side; column -1 becomes grid column 5 and column
  // 4 becomes grid column 0.
  if (col < -1 || col > 4 || row < -1 || row > 4) return false;
  // Cells of the footprint itself do not count as its neighbours.
  u64 ring = grown & ~FootprintCodeToMask(code);
  return (ring & GridBit(4 - col, 4 - row)) != 0;
}

}  // namespace

bool IsCellNextToCode(u32 code, bool oneCell, i32 x0, i32 y0, i32 x, i32 y) {
  // Exactly one step along one axis; a one-cell object never consults its code.
  if (oneCell) return std::abs(x - x0) + std::abs(y - y0) == 1;
  return InFootprintFrame(code, x0, y0, x, y, FootprintCodeToCrossMask(code));
}

bool IsCellAroundCode(u32 code, bool oneCell, i32 x0, i32 y0, i32 x, i32 y) {
  if (oneCell)
    return std::abs(x - x0) <= 1 && std::abs(y - y0) <= 1 && (x != x0 || y != y0);
  return InFootprintFrame(code, x0, y0, x, y, FootprintCodeToRingMask(code));
}

// A full turn is 256 and 0 points towards growing y, 64 towards falling x, 128 towards falling y
// and 192 towards growing x. Two equal cells answer 128 through the dx == 0 case.
u8 DirectionBetweenCells(i32 x0, i32 y0, i32 x, i32 y) {
  i32 dx = x - x0;
  i32 dy = y - y0;
  if (dx == 0) return dy > 0 ? 0 : 128;
  if (dy == 0) return dx > 0 ? 192 : 64;
  i32 ax = std::abs(dx);
  i32 ay = std::abs(dy);
  bool steep = ax <= ay;
  // Dividing the smaller side by the larger keeps the table index within 0 to 256. Neither divisor
  // can be 0, as both axis cases have returned already.
  i32 angle = steep ? ArctangentEntry(256 * ax / ay) : ArctangentEntry(256 * ay / ax);
  // For an angle of 0 the steep case makes 256, which the cast wraps to 0.
  if (dx > 0 && dy > 0) return u8(steep ? 256 - angle : 192 + angle);
  if (dx < 0 && dy > 0) return u8(steep ? angle : 64 - angle);
  if (dx < 0) return u8(steep ? 128 - angle : 64 + angle);
  return u8(steep ? 128 + angle : 192 - angle);
}

// A cell sharing an edge with the footprint gets the straight direction from the covered cell it
// touches. Any other cell is measured from (x0, y0), where the object stands.
u8 DirectionFromFootprint(u32 code, bool oneCell, i32 x0, i32 y0, i32 x, i32 y) {
  if (!oneCell) {
    i32 answer = -1;
    ForEachFootprintCell(code, x0, y0, [&](i32 cx, i32 cy) {
      // The walk over the cells cannot be broken off, so the first match is kept by ignoring the
      // rest.
      if (answer >= 0) return;
      if (cx == x && cy + 1 == y) answer = 0;
      else if (cx == x && cy - 1 == y) answer = 128;
      else if (cy == y && cx + 1 == x) answer = 192;
      else if (cy == y && cx - 1 == x) answer = 64;
    });
    if (answer >= 0) return u8(answer);
  }
  return DirectionBetweenCells(x0, y0, x, y);
}

// Approximates the length without a square root: the largest side counts in full, the middle one
// half, the smallest a quarter. Sides 3, 4 and 12 give 12 + 2 + 0 = 14.
i32 OctagonalDistance3(i32 dx, i32 dy, i32 dz) {
  i32 v[3] = {std::abs(dx), std::abs(dy), std::abs(dz)};
  // Two passes are enough to put three values in descending order.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2 - i; ++j)
      if (v[j] < v[j + 1]) {
        i32 t = v[j];
        v[j] = v[j + 1];
        v[j + 1] = t;
      }
  return v[0] + v[1] / 2 + v[2] / 4;
}

bool OccupiesCellAt(CObjectMesh* mesh, i32 x0, i32 y0, u8 direction, i32 x, i32 y) {
  // The top two bits of the direction select one of four footprints: direction 100 gives 100 >> 6
  // = 1.
  u32 code = mesh ? mesh->GetFootprintCode(direction >> 6) : kOneCellFootprint;
  return FootprintCoversCell(code, x0, y0, x, y);
}

u32 CMapObject::GetFootprintCode(u8 direction) {
  CObjectMesh* mesh = GetMesh(0);
  return mesh ? mesh->GetFootprintCode(direction >> 6) : kOneCellFootprint;
}

bool CMapObject::OccupiesCell(i32 x, i32 y, i32 level) {
  // An object occupies cells on its own layer only.
  if (level != position.Layer()) return false;
  return FootprintCoversCell(GetFootprintCode(angles.values[0]), position.CellX(), position.CellY(), x,
                        y);
}

CCellRect CMapObject::GetFootprintRect() {
  return GetFootprintRectAt(GetFootprintCode(angles.values[0]), position.CellX(),
                            position.CellY());
}

u8 CMapObject::GetDirectionToCell(i32 x, i32 y) {
  return DirectionFromFootprint(GetFootprintCode(angles.values[0]), IsOneCell(), position.CellX(),
                                position.CellY(), x, y);
}

bool CMapObject::OccupiesCellAt(i32 x0, i32 y0, u8 direction, i32 x, i32 y) {
  return FootprintCoversCell(GetFootprintCode(direction), x0, y0, x, y);
}

namespace {

// Takes the place and direction as arguments, so a position the object does not hold yet can be
// tested too.
bool TouchesFootprint(CMapObject& object, i32 x0, i32 y0, i32 level0, u8 direction, i32 x, i32 y,
                      i32 level, bool withCorners) {
  if (level != level0) return false;
  u32 code = object.GetFootprintCode(direction);
  return withCorners ? IsCellAroundCode(code, object.IsOneCell(), x0, y0, x, y)
                     : IsCellNextToCode(code, object.IsOneCell(), x0, y0, x, y);
}

bool TouchesObject(CMapObject& object, i32 x, i32 y, i32 level, bool withCorners) {
  return TouchesFootprint(object, object.position.CellX(), object.position.CellY(),
                          object.position.Layer(), object.angles.values[0], x, y, level,
                          withCorners);
}

}  // namespace

bool IsCellNextToFootprint(CMapObject& object, i32 x0, i32 y0, i32 level0, u8 direction, i32 x,
                           i32 y, i32 level) {
  return TouchesFootprint(object, x0, y0, level0, direction, x, y, level, false);
}

bool IsCellAroundFootprint(CMapObject& object, i32 x0, i32 y0, i32 level0, u8 direction, i32 x,
                           i32 y, i32 level) {
  return TouchesFootprint(object, x0, y0, level0, direction, x, y, level, true);
}

bool IsCellNextToObject(CMapObject& object, i32 x, i32 y, i32 level) {
  return TouchesObject(object, x, y, level, false);
}

bool IsCellAroundObject(CMapObject& object, i32 x, i32 y, i32 level) {
  return TouchesObject(object, x, y, level, true);
}

// The unnamed level has no effect on the answer.
u8 GetDirectionFromFootprint(CMapObject& object, i32 x0, i32 y0, i32, u8 direction, i32 x,
                             i32 y) {
  return DirectionFromFootprint(object.GetFootprintCode(direction), object.IsOneCell(), x0, y0, x,
                                y);
}

// The cells come as x, y pairs and n counts pairs, so the array holds 2 * n values. With n = 0 the
// answer is false.
bool CMapObject::OccupiesAnyCell(i32 x0, i32 y0, u8 direction, const i32* cells, i32 n) {
  u32 code = GetFootprintCode(direction);
  for (i32 i = 0; i < n; ++i)
    if (FootprintCoversCell(code, x0, y0, cells[2 * i], cells[2 * i + 1])) return true;
  return false;
}

// With n = 0 the answer is true, the opposite of OccupiesAnyCell.
bool CMapObject::OccupiesAllCells(i32 x0, i32 y0, u8 direction, const i32* cells, i32 n) {
  u32 code = GetFootprintCode(direction);
  for (i32 i = 0; i < n; ++i)
    if (!FootprintCoversCell(code, x0, y0, cells[2 * i], cells[2 * i + 1])) return false;
  return true;
}

void CMapObject::GetNearestFootprintCell(i32 x, i32 y, i32* cx, i32* cy) {
  *cx = position.CellX();
  *cy = position.CellY();
  // The object's own cell, set above, is the answer for a one-cell object.
  if (IsOneCell()) return;
  i32 best = 0x7FFFFFFF;
  ForEachFootprintCell(GetFootprintCode(angles.values[0]), *cx, *cy, [&](i32 fx, i32 fy) {
    i32 distance = OctagonalDistance(fx - x, fy - y);
    // Among equally near cells the first one visited wins.
    if (distance >= best) return;
    best = distance;
    *cx = fx;
    *cy = fy;
  });
}

CCellRect CMapObject::GetFootprintFineRect() {
  return GetFootprintFineRectAt(position, angles.values[0]);
}

// The offsets count from the anchor, so (0, 0) asks about the anchor cell itself.
bool CMapObject::CoversRelativeCell(i32 dx, i32 dy) {
  u32 code = GetFootprintCode(angles.values[0]);
  return FootprintHasCell(code, FootprintAnchorColumn(code) + dx, FootprintAnchorRow(code) + dy);
}

// Shifts the rectangle by the position's offset from its cell's centre. At offset 128, cells 10 to
// 11 become 10 * 256 = 2560 to 11 * 256 - 1 = 2815; unlike the cell rectangle, the upper edges
// here are inclusive.
CCellRect CMapObject::GetFootprintFineRectAt(const CMapPos& at, u8 direction) {
  CCellRect cells = GetFootprintRectAt(GetFootprintCode(direction), at.CellX(), at.CellY());
  i32 sx = at.x & 0xFF;
  i32 sy = at.y & 0xFF;
  return CCellRect{cells.x0 * 256 + sx - 128, cells.y0 * 256 + sy - 128,
                   cells.x1 * 256 + sx - 129, cells.y1 * 256 + sy - 129};
}
