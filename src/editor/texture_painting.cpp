// The textures tool: painting the surface kinds of the corners under the brush, trash tiles
// given and taken, and the whole-level fill and scatter.
#include <algorithm>

#include "core/random.h"
#include "editor/editor_globals.h"
#include "editor/editor_interface.h"
#include "editor/surface_kinds.h"
#include "gamedata/level.h"
#include "gamedata/tile_transitions.h"
#include "gamedata/worlds.h"
#include "terrain_analysis/surface_painting.h"
#include "terrain_analysis/terrain_recompute.h"

namespace {

// Changes the kinds and trash of surface corners in the current level and returns at once when
// there is none. Kind painting respects the layer switches, which are looked up by the kind a
// corner has at that moment. Trash goes through PaintSurfaceCorner with kind -1, where the next
// argument is 1 to give and 0 to take. The brush and the fill then recompute the affected cells,
// because a cell's tile depends on its four corners.
constexpr i32 kSecondaryKind = 3;
// A 15-bit draw of the editor's random state.
u32 Draw15() { return RandomDraw(kRandomEditor) & 0x7FFF; }

// The corner kinds of cell (x, y), north-west first and clockwise.
void CellKinds(i32 x, i32 y, u8 out[4]) {
  // Reads one column and one row beyond the cell, so callers stop before the level's last ones.
  out[0] = SurfaceKindAt(x, y);
  out[1] = SurfaceKindAt(x + 1, y);
  out[2] = SurfaceKindAt(x + 1, y + 1);
  out[3] = SurfaceKindAt(x, y + 1);
}

bool CellHasTile(i32 x, i32 y) {
  u8 kinds[4];
  CellKinds(x, y, kinds);
  u16 variant = 0;
  // Room for a single variant is enough, as only the count matters.
  return GetTerrainTileVariants(kinds, 0, &variant, 1, 0) > 0;
}

// A corner takes the kind when its own kind may be painted over.
void PaintIfSwitchedOn(i32 x, i32 y, u8 kind) {
  if (surfaceLayerSwitches.on[SurfaceKindAt(x, y)]) SetSurfaceKind(x, y, kind);
}

}  // namespace

void CEditorInterface::ApplyTextureBrush(i32 x0, i32 y0, i32 x1, i32 y1, i32 direction) {
  if (!currentWorld || direction == 0) return;
  const CCellRect level = currentWorld->rect;
  // The loops also paint corners at x + 1 and y + 1. With level.x1 = 128 the last x is 126 and the
  // last corner 127.
  x1 = std::min(x1, level.x1 - 1);
  y1 = std::min(y1, level.y1 - 1);
  const bool primary = direction == 1;
  const bool singleCorner = (editorGlobals.flags & kEditorSingleCellBrush) != 0;
  if (!(editorGlobals.flags & kEditorTextureTrash)) {
    // Any direction other than 1 lays the secondary kind instead of the chosen one.
    const u8 kind = u8(primary ? textureKind & kSurfaceKindMask : kSecondaryKind);
    if (singleCorner) {
      PaintSurfaceCorner(*currentWorld, kind, 0, x0, y0);
      return;
    }
    struct Outer { i32 x, y, cellX, cellY; u8 before; };
    // Each corner of the brush is paired with the cell diagonally outside it. For a brush from
    // (10, 10) to (12, 12), corner (12, 10) goes with cell (12, 9).
    Outer outer[4] = {{x0, y0, x0 - 1, y0 - 1, 0}, {x1, y0, x1, y0 - 1, 0}, {x1, y1, x1, y1, 0}, {x0, y1, x0 - 1, y1, 0}};
    // The old kinds must be saved before the loops below overwrite them.
    for (Outer& o : outer) o.before = IsCellOnMap(o.x, o.y) ? SurfaceKindAt(o.x, o.y) : 0;
    for (i32 y = std::max(y0, level.y0); y < y1; ++y)
      for (i32 x = std::max(x0, level.x0); x < x1; ++x) {
        // Neighbouring cells share corners, so one corner is visited up to four times; painting
        // the same kind again changes nothing.
        PaintIfSwitchedOn(x, y, kind);
        PaintIfSwitchedOn(x + 1, y, kind);
        PaintIfSwitchedOn(x, y + 1, kind);
        PaintIfSwitchedOn(x + 1, y + 1, kind);
      }
    // A corner whose outside cell would be left without a tile keeps its kind.
    for (const Outer& o : outer)
      if (level.Contains(o.cellX, o.cellY) && IsCellOnMap(o.cellX + 1, o.cellY + 1) && !CellHasTile(o.cellX, o.cellY))
        SetSurfaceKind(o.x, o.y, o.before);
  } else if (primary) {
    i32 r = 0, s = 0;
    // A size of 1 needs no offset and uses up no draws.
    if (textureSize > 1) {
      r = i32(Draw15() % u32(textureSize));
      s = i32(Draw15() % u32(textureSize));
    }
    // One stroke gives trash at a single random position, and none if the offset falls outside the
    // clipped brush.
    if (x0 + r < x1 && y0 + s < y1) PaintSurfaceCorner(*currentWorld, -1, 1, x0 + r, y0 + s);
  } else if (singleCorner) {
    PaintSurfaceCorner(*currentWorld, -1, 0, x0, y0);
    return;
  } else {
    for (i32 y = y0; y < y1; ++y)
      for (i32 x = x0; x < x1; ++x) PaintSurfaceCorner(*currentWorld, -1, 0, x, y);
  }
  // A painted corner also belongs to the cells west and north of it, and the corners at x1 and y1
  // to the cells starting there, hence one more cell on every side.
  RecomputeCells(std::max(x0 - 1, level.x0), std::max(y0 - 1, level.y0), std::min(x1 + 1, level.x1),
                 std::min(y1 + 1, level.y1), kRecomputeTiles);
}

void CEditorInterface::FillTexture() {
  if (!currentWorld) return;
  const CCellRect level = currentWorld->rect;
  const u8 kind = u8(textureKind & kSurfaceKindMask);
  u16 variants[kMaxTileVariants] = {};
  for (i32 y = level.y0; y < level.y1 - 1; ++y)
    for (i32 x = level.x0; x < level.x1 - 1; ++x) {
      PaintIfSwitchedOn(x, y, kind);
      PaintIfSwitchedOn(x + 1, y, kind);
      PaintIfSwitchedOn(x + 1, y + 1, kind);
      PaintIfSwitchedOn(x, y + 1, kind);
      u8 kinds[4];
      CellKinds(x, y, kinds);
      // The corners are final by now: later cells can only lay the same kind on them again, so
      // this choice stays valid.
      const i32 n = GetTerrainTileVariants(kinds, 0, variants, kMaxTileVariants, 0);
      // The same index rule as every other variant pick, so a draw never reaches past the list.
      const i32 index = PickTileVariant(Draw15(), n);
      // With no variant the cell keeps its old choice, though a draw has already been used.
      if (n > 0) cellMaps.tileChoice[CellIndex(x, y)] = variants[index];
      cellMaps.cellWords[CellIndex(x, y)] &= ~0xFu;
    }
  // One pass over the level after all corners are set, instead of one per cell.
  RecomputeCells(level, kRecomputeTiles | kRecomputeEdges | kRecomputeTilesToo);
}

void CEditorInterface::ScatterTrash() {
  if (!currentWorld) return;
  const CCellRect level = currentWorld->rect;
  // The spacing grows with the brush size: size 2 tries one position per 6 x 6 block.
  const i32 s = textureSize + 4;
  for (i32 y = level.y0; y < level.y1 - 1; y += s)
    for (i32 x = level.x0; x < level.x1 - 1; x += s) {
      // Scales a draw to an offset in the block: with s = 6, a draw of 16384 gives 3.
      const i32 dx = i32(Draw15() * u32(s) / 32767u), dy = i32(Draw15() * u32(s) / 32767u);
      if (x + dx < level.x1 - 1 && y + dy < level.y1 - 1) PaintSurfaceCorner(*currentWorld, -1, 1, x + dx, y + dy);
    }
}

void CEditorInterface::DeleteTrash() {
  if (!currentWorld) return;
  const CCellRect level = currentWorld->rect;
  // Unlike the scatter, this runs through the last row and column too.
  for (i32 y = level.y0; y < level.y1; ++y)
    for (i32 x = level.x0; x < level.x1; ++x) PaintSurfaceCorner(*currentWorld, -1, 0, x, y);
}
