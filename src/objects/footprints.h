// Footprint codes of up to 4 x 4 cells with their anchor, the 8 x 8 grid masks built from
// them, rectangles, covering and adjacency tests, directions and octagonal distances.
#pragma once

#include "platform/types.h"
#include "gamedata/cell_distance.h"
#include "gamedata/cell_maps.h"

// Bits 0-15: cell (col, row) at bit 15 - 4 row - col; bits 28-29 anchor row, 30-31 column.
inline constexpr u32 kOneCellFootprint = 0x8000;

constexpr i32 FootprintAnchorColumn(u32 code) { return i32(code >> 30); }
constexpr i32 FootprintAnchorRow(u32 code) { return i32((code >> 28) & 3); }
constexpr bool FootprintHasCell(u32 code, i32 col, i32 row) {
  return u32(col) < 4 && u32(row) < 4 && (code >> (15 - 4 * row - col) & 1) != 0;
}

// Grid cell (c, r) at bit 8 r + c; footprint cell (col, row) at grid cell (4 - col, 4 - row).
u64 FootprintCodeToMask(u32 code);
// The footprint grown by one cell in all eight directions, and in the four edge directions.
u64 FootprintCodeToRingMask(u32 code);
u64 FootprintCodeToCrossMask(u32 code);
// Bounding rectangle of the set cells of grid rows and columns 0..5, offset in grid cells;
// grid column c and row r are the mask's bit 45 - 8 r - c, the placement of the plain mask,
// so that a footprint's mask at offset (x - ax - 1, y - ay - 1) gives the cells it covers on
// (x, y). An empty mask: {offset x + 6, offset y + 6, offset x, offset y}.
CCellRect GetMaskRect(u64 mask, i32 offsetX, i32 offsetY);
// The cells a footprint covers standing on (x, y): GetMaskRect of its plain mask.
CCellRect GetFootprintRectAt(u32 code, i32 x, i32 y);
bool FootprintCoversCell(u32 code, i32 x0, i32 y0, i32 x, i32 y);
class CObjectMesh;
// The same for a mesh's footprint facing direction.
bool OccupiesCellAt(CObjectMesh* mesh, i32 x0, i32 y0, u8 direction, i32 x, i32 y);
// Edge neighbours (cross) or edge and corner neighbours (ring) of a footprint on (x0, y0).
bool IsCellNextToCode(u32 code, bool oneCell, i32 x0, i32 y0, i32 x, i32 y);
bool IsCellAroundCode(u32 code, bool oneCell, i32 x0, i32 y0, i32 x, i32 y);

// Direction byte from one cell to another: 0 towards +y, 64 -x, 128 -y, 192 +x.
u8 DirectionBetweenCells(i32 x0, i32 y0, i32 x, i32 y);
// From a footprint: a covered cell with the target as its edge neighbour decides first.
u8 DirectionFromFootprint(u32 code, bool oneCell, i32 x0, i32 y0, i32 x, i32 y);

// max + min / 2, and in three dimensions max + mid / 2 + min / 4.
i32 OctagonalDistance3(i32 dx, i32 dy, i32 dz);

class CMapObject;

// The same tests for an object: at its own stand, or standing on (x0, y0, level0) facing
// direction. Cells on another level are never next to it.
bool IsCellNextToObject(CMapObject& object, i32 x, i32 y, i32 level);
bool IsCellNextToFootprint(CMapObject& object, i32 x0, i32 y0, i32 level0, u8 direction, i32 x,
                           i32 y, i32 level);
bool IsCellAroundObject(CMapObject& object, i32 x, i32 y, i32 level);
bool IsCellAroundFootprint(CMapObject& object, i32 x0, i32 y0, i32 level0, u8 direction, i32 x,
                           i32 y, i32 level);
u8 GetDirectionFromFootprint(CMapObject& object, i32 x0, i32 y0, i32 level, u8 direction, i32 x,
                             i32 y);

// Visits the covered cells (x, y) of a footprint on (x0, y0) row by row.
template <class F>
void ForEachFootprintCell(u32 code, i32 x0, i32 y0, F&& visit) {
  i32 ax = FootprintAnchorColumn(code);
  i32 ay = FootprintAnchorRow(code);
  for (i32 row = 0; row < 4; ++row)
    for (i32 col = 0; col < 4; ++col)
      if (FootprintHasCell(code, col, row)) visit(x0 - ax + col, y0 - ay + row);
}
