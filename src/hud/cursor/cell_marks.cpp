// Marker writes, the cell rules, and the marking of lines, areas, bridges and footprints.
#include "hud/cursor/cell_marks.h"

#include <algorithm>

#include "buildings/building.h"
#include "gamedata/class_ids.h"
#include "gamedata/cell_word.h"
#include "objects/generic.h"
#include "objects/map_object.h"
#include "players/hidden_blocks.h"
#include "terrain/terrain_core.h"

namespace {

constexpr u32 kFieldMask = (1u << kMarkerFieldBits) - 1;

// Marker -> overlay frame, in the order the terrain is told them (0-0 twice more after 27-63,
// 9-6 again after 28-61).
constexpr u8 kMarkerFrames[][2] = {
    {0, 0},   {1, 1},   {2, 2},   {3, 5},   {4, 4},   {5, 8},   {6, 9},   {7, 10},  {8, 11},
    {9, 6},   {10, 20}, {11, 21}, {12, 22}, {13, 23}, {14, 6},  {15, 16}, {16, 17}, {17, 18},
    {18, 19}, {19, 14}, {20, 15}, {21, 24}, {22, 25}, {23, 26}, {24, 13}, {25, 13}, {26, 27},
    {27, 63}, {0, 0},   {0, 0},   {28, 61}, {9, 6},   {29, 3},  {30, 7},  {31, 12}, {32, 29},
    {33, 30}, {34, 31}};

// Does not check the coordinates: callers test IsCellOnMap first.
u32 WordAt(i32 x, i32 y) { return cellMaps.cellWords[CellIndex(x, y)]; }

u32 TerrainClass(i32 x, i32 y, i32 layer) { return CellKindOnLayer(WordAt(x, y), layer); }
bool IsLandClass(u32 c) { return c <= 7; }
bool IsWaterClass(u32 c) { return c >= 8 && c <= 10; }
// Three bits per layer: bits 12 to 14 for layer 0, bits 15 to 17 for layer 1.
u32 SurfaceField(i32 x, i32 y, i32 layer) { return (WordAt(x, y) >> (12 + 3 * layer)) & 7; }
bool FlagRefuses(i32 x, i32 y) { return (cellMaps.cellFlags[CellIndex(x, y)] & 0x10) != 0; }
bool Occupied(i32 x, i32 y, i32 layer) { return cellMaps.squadPresence[layer][CellIndex(x, y)] != 0; }
// The low three bits must equal 1 exactly: 9 refuses, 3 does not.
bool ClassByteRefuses(i32 x, i32 y) { return (cellMaps.cellValue[CellIndex(x, y)] & 7) == 1; }

i32 Ordered(i32 a, i32 b, bool low) { return low ? std::min(a, b) : std::max(a, b); }

// Front cell of a 4 x 4 mask, in mask columns and rows: lo/hi of the first set line seen from
// the facing's side.
void FrontCellOfMask(u32 mask, i32 facing, i32 c0, i32 c1, i32 r0, i32 r1, i32& column, i32& row) {
  // Bit 15 is column 0 of row 0 and the rows follow in fours, so column 2 of row 1 is bit 9.
  auto bit = [mask](i32 c, i32 r) { return (mask >> (15 - 4 * r - c) & 1) != 0; };
  // Picks a cell near the middle of the line. Of two cells it takes one end, of three the middle
  // one, and of four the second or third depending on the facing. Mask spans are at most 3, so the
  // last return is not reached.
  auto pick = [](i32 lo, i32 hi, bool fromLow) {
    const i32 span = hi - lo;
    if (span <= 1) return fromLow ? lo : hi;
    if (span <= 3) return fromLow ? lo + 1 : hi - 1;
    return 0;
  };
  const bool byRow = facing == 0 || facing == 2;
  // Facing 0 scans rows upward from r0, 2 rows downward from r1, 1 columns downward from c1 and 3
  // columns upward from c0.
  const i32 first = byRow ? (facing == 0 ? r0 : r1) : (facing == 3 ? c0 : c1);
  const i32 step = (facing == 0 || facing == 3) ? 1 : -1;
  const i32 last = byRow ? (facing == 0 ? r1 : r0) : (facing == 3 ? c1 : c0);
  for (i32 line = first; step > 0 ? line <= last : line >= last; line += step) {
    i32 lo = -1, hi = -1;
    const i32 a0 = byRow ? c0 : r0, a1 = byRow ? c1 : r1;
    for (i32 a = a0; a <= a1; ++a) {
      if (!(byRow ? bit(a, line) : bit(line, a))) continue;
      if (lo < 0) lo = a;
      hi = a;
    }
    // Lines without a set cell are passed over until the outermost used one is found.
    if (lo < 0) continue;
    // The front lies one step outside that line: for facing 0 with columns 0 to 2 set in row 0 it
    // is column 1, row -1. The result can therefore leave the 4 x 4 mask.
    const i32 across = pick(lo, hi, facing == 0 || facing == 1);
    if (byRow) {
      column = across;
      row = facing == 0 ? line - 1 : line + 1;
    } else {
      row = across;
      column = facing == 1 ? line + 1 : line - 1;
    }
    return;
  }
  // With no set cell in the range the front is one step from column 0, row 0 in the facing's
  // direction.
  static constexpr i32 kNone[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  column = kNone[facing & 3][0];
  row = kNone[facing & 3][1];
}

}  // namespace

void WriteCellMarker(i32 x, i32 y, i32 layer, u32 marker) {
  // Cells off the map are ignored, so the marking loops may pass them unchecked.
  if (!IsCellOnMap(x, y) || layer < 0 || layer > 1) return;
  u32& word = cellMaps.cellWords[CellIndex(x, y)];
  const u32 shift = kMarkerFieldShift + kMarkerFieldBits * u32(layer);
  // Only this layer's field changes; the terrain bits and the other layer's marker in the same
  // word stay. Marker bits above the field's width are cut off.
  word = (word & ~(kFieldMask << shift)) | ((marker & kFieldMask) << shift);
}

u32 ReadCellMarker(i32 x, i32 y, i32 layer) {
  if (!IsCellOnMap(x, y) || layer < 0 || layer > 1) return 0;
  return WordAt(x, y) >> (kMarkerFieldShift + kMarkerFieldBits * u32(layer)) & kFieldMask;
}

// Marker 10 puts frame 20 under index 9. The repeated entries change nothing: the zeros are
// skipped and marker 9 gets frame 6 again.
void InitPlacementMarkerTable() {
  // The terrain keeps marker n + 1's frame under n; marker 0 draws nothing and is skipped.
  for (const auto& [marker, frame] : kMarkerFrames)
    if (marker != 0) CTerrainX::SetOverlayFrame(marker - 1u, frame);
}

bool CMarkWorld::IsMasked(i32 x, i32 y, i32 layer) const {
  // Off the map counts as hidden, which also guards the array access below.
  if (!IsCellOnMap(x, y) || layer < 0 || layer > 1) return true;
  return (hiddenBlockMap[layer][y / kBlockSize][x / kBlockSize] & playerBit) != 0;
}

// Both sides keep border + 1 cells free: with x0 0, x1 100 and border 4, x may run from 5 to 94.
bool CMarkWorld::InsideMargins(i32 x, i32 y) const {
  return x >= rect.x0 + border + 1 && x < rect.x1 - border - 1 && y >= rect.y0 + border + 1 &&
         y < rect.y1 - border - 1;
}

bool CellPassesRules(i32 x, i32 y, i32 layer, u8 flags) {
  if (!IsCellOnMap(x, y) || layer < 0 || layer > 1) return false;
  const u32 c = TerrainClass(x, y, layer);
  // Flag 0x10 refuses class 6 on layer 0; without the flag this is true for every cell.
  const bool avoidsShallows = !((flags & 0x10) && layer == 0 && c == 6);
  // Flag 0x08 decides alone and the other acceptance flags are not looked at. It needs free ground
  // and also tests the class byte, which flag 0x01 does not.
  if (flags & 0x08)
    return !IsWaterClass(c) && SurfaceField(x, y, layer) == 0 && !(layer == 0 && c == 5) && !FlagRefuses(x, y) &&
           !Occupied(x, y, layer) && !ClassByteRefuses(x, y) && avoidsShallows;
  bool accepted = false;
  if ((flags & 0x01) && IsLandClass(c) && avoidsShallows) {
    const bool freeGround = SurfaceField(x, y, layer) == 0 && !(layer == 0 && c == 5) && !FlagRefuses(x, y) &&
                            !Occupied(x, y, layer);
    // Flag 0x04 admits class 5 on layer 0 without the surface, flag and occupancy tests, but only
    // together with 0x01.
    accepted = freeGround || ((flags & 0x04) && layer == 0 && c == 5);
  }
  // Water classes pass on their class alone. Without any acceptance flag the result stays false.
  if ((flags & 0x02) && IsWaterClass(c)) accepted = true;
  return accepted;
}

void ValidateLineCells(const CMarkWorld& world, CMapPosArray& cells, i32 layer, u32 kind, u8 flags) {
  for (CMapPos& cell : cells) {
    // z is overwritten with the verdict, 1 or 0, that MarkLineCells reads, so the layer is passed
    // separately. Kind 0 skips the cell rules but not the margins.
    if (!world.InsideMargins(cell.x, cell.y)) cell.z = 0;
    else cell.z = kind == 0 || CellPassesRules(cell.x, cell.y, layer, flags) ? 1 : 0;
  }
}

void MarkLineCells(const CMarkWorld& world, const CMapPosArray& cells, i32 layer, u32 valid, u32 invalid,
                   bool mark) {
  for (const CMapPos& cell : cells) {
    u32 marker = 0;
    // A hidden cell gets the same marker as a refused one. Clearing writes 0 to the listed cells
    // only, so it needs the same list as the marking.
    if (mark) marker = cell.z != 0 && !world.IsMasked(cell.x, cell.y, layer) ? valid : invalid;
    WriteCellMarker(cell.x, cell.y, layer, marker);
  }
}

namespace {

u32 ValidatedMarker(const CMarkWorld& world, i32 x, i32 y, i32 layer, u32 kind, u8 flags, u32 valid,
                    u32 invalid, bool mark) {
  // Margins and hidden blocks come before the rules, so even kind 0 cannot make such a cell valid.
  if (!world.InsideMargins(x, y) || world.IsMasked(x, y, layer)) return mark ? invalid : 0;
  if (!mark) return 0;
  return kind == 0 || CellPassesRules(x, y, layer, flags) ? valid : invalid;
}

}  // namespace

// Here z is each cell's layer, not a verdict, so one line may run over both layers.
void MarkValidatedLineCells(const CMarkWorld& world, const CMapPosArray& cells, u32 kind, u8 flags, u32 valid,
                            u32 invalid, bool mark) {
  for (const CMapPos& cell : cells)
    WriteCellMarker(cell.x, cell.y, cell.z,
                    ValidatedMarker(world, cell.x, cell.y, cell.z, kind, flags, valid, invalid, mark));
}

void MarkBridgeCells(const CMarkWorld& world, const CMapPosArray& cells, i32 layer, bool mark) {
  for (const CMapPos& cell : cells) {
    u32 marker = 0;
    if (mark) {
      const bool open = !world.IsMasked(cell.x, cell.y, layer);
      // A visible cell gets 23 for z 1 and 22 for z 2; any other z, or a hidden cell, gives 24.
      marker = open && cell.z == 1 ? 23 : open && cell.z == 2 ? 22 : 24;
    }
    WriteCellMarker(cell.x, cell.y, layer, marker);
  }
}

void MarkLayerLineCells(const CMapPosArray& cells, i32 layer, bool mark) {
  for (const CMapPos& cell : cells) WriteCellMarker(cell.x, cell.y, layer, !mark ? 0 : cell.z == 1 ? 25 : 26);
}

void MarkAreaCells(const CMarkWorld& world, const CMapPos& a, const CMapPos& b, i32 layer, u32 kind, u8 flags,
                   u32 invalid, u32 valid, bool mark) {
  // The corners may come in any order. Note that invalid comes before valid in this parameter
  // list, the reverse of the line functions.
  const i32 x0 = Ordered(a.x, b.x, true), x1 = Ordered(a.x, b.x, false);
  const i32 y0 = Ordered(a.y, b.y, true), y1 = Ordered(a.y, b.y, false);
  for (i32 y = std::max(y0, 0); y <= std::min(y1, kMapSize - 1); ++y)
    for (i32 x = std::max(x0, 0); x <= std::min(x1, kMapSize - 1); ++x)
      WriteCellMarker(x, y, layer, ValidatedMarker(world, x, y, layer, kind, flags, valid, invalid, mark));
}

void MarkPartialArea(const CMarkWorld& world, const CMapPos& a, const CMapPos& b, i32 layer, const CMapPos& p,
                     i32 sweep, u32 kind, u8 flags, u32 invalid, u32 valid, bool mark) {
  if (sweep < 0 || sweep > 7) return;
  const i32 ax = a.x, ay = a.y, bx = b.x, by = b.y, px = p.x, py = p.y;
  struct Box {
    i32 x0, y0, x1, y1;
  };
  // The rest of p's own row (sweeps 0 to 3) or column (4 to 7), with p included.
  const Box strips[8] = {{px, py, bx, py}, {px, py, bx, py}, {px, py, ax, py}, {px, py, ax, py},
                         {px, py, px, by}, {px, py, px, by}, {px, py, px, ay}, {px, py, px, ay}};
  // The whole rows or columns beyond p. For a (10,10), b (14,13), p (12,11) and sweep 0 the strip
  // is x 12 to 14 in row 11 and the block x 10 to 14 in rows 12 and 13. This expects a to be the
  // low corner.
  const Box blocks[8] = {{ax, py + 1, bx, by}, {ax, ay, bx, py - 1}, {ax, py + 1, bx, by}, {ax, ay, bx, py - 1},
                         {px + 1, ay, bx, by}, {ax, ay, px - 1, by}, {px + 1, ay, bx, by}, {ax, ay, px - 1, by}};
  auto cell = [](i32 x, i32 y) { return CMapPos{u16(std::clamp(x, 0, 0xFFFF)), u16(std::clamp(y, 0, 0xFFFF)), 0}; };
  const Box& s = strips[sweep];
  MarkAreaCells(world, cell(s.x0, s.y0), cell(s.x1, s.y1), layer, kind, flags, invalid, valid, mark);
  const Box& k = blocks[sweep];
  // When p is on the last line the block is empty. MarkAreaCells would put the reversed corners in
  // order and mark cells outside the area, so it must not be called.
  if (k.x0 <= k.x1 && k.y0 <= k.y1)
    MarkAreaCells(world, cell(k.x0, k.y0), cell(k.x1, k.y1), layer, kind, flags, invalid, valid, mark);
}

void MarkObjectFootprint(const CCellRect& rect, CGeneric* object, const CMapPos& cell, i32 facing, i32 result,
                         bool mark) {
  if (!object || !IsOfClass(object->GetClassId(), kClassMapObject)) return;
  CMapObject* mapObject = static_cast<CMapObject*>(object);
  facing &= 3;
  const u32 code = mapObject->GetFootprintCode(u8(facing * 64));
  const u32 mask = code & 0xFFFF;
  // The top two bits of the code are the column offset and the next two the row offset: offsets 1
  // and 2 at cell (50,60) put the mask's corner at (49,58).
  const i32 ox = i32(cell.x) - i32(code >> 30 & 3), oy = i32(cell.y) - i32(code >> 28 & 3);
  const i32 layer = cell.z;
  // Results 0 to 3 give markers 6 to 9; any other result gives 6.
  const u32 marker = !mark ? 0 : result >= 0 && result <= 3 ? u32(6 + result) : 6;
  i32 c0 = 4, c1 = -1, r0 = 4, r1 = -1;
  for (i32 r = 0; r < 4; ++r) {
    for (i32 c = 0; c < 4; ++c) {
      if (!rect.Contains(ox + c, oy + r)) continue;
      // The bounds cover the mask positions inside the rectangle, set or not, so the front is
      // sought only in the part that lies within it.
      c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
      if (mask >> (15 - 4 * r - c) & 1) WriteCellMarker(ox + c, oy + r, layer, marker);
    }
  }
  const u32 frontMarker = mark ? u32(11 + facing) : 0;
  // A gate's front is its gate cells, which its players pass through, not a cell off the mask.
  CBuilding* building = AsBuilding(object);
  if (building && building->kind == kBuildingGate) {
    CMapPos fronts[kMaxGateCells];
    const i32 count = building->GetFrontCells(cell.x, cell.y, layer, u8(facing * 64), fronts, 1);
    for (i32 i = 0; i < count; ++i)
      if (rect.Contains(fronts[i].x, fronts[i].y)) WriteCellMarker(fronts[i].x, fronts[i].y, layer, frontMarker);
    return;
  }
  // c1 is still -1 when no position was inside the rectangle.
  if (c1 < 0) return;
  i32 column = 0, row = 0;
  FrontCellOfMask(mask, facing, c0, c1, r0, r1, column, row);
  // The front may lie outside the mask, so it is tested against the rectangle on its own.
  if (rect.Contains(ox + column, oy + row)) WriteCellMarker(ox + column, oy + row, layer, frontMarker);
}
