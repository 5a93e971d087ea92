// The generator tab's commands: heights generated over the whole level, and surface kinds
// laid by height bands with the spectral variation over them.
#include <algorithm>
#include <bit>

#include "core/random.h"
#include "editor/editor_command_record.h"
#include "editor/editor_globals.h"
#include "editor/editor_interface.h"
#include "editor/surface_kinds.h"
#include "editor/terrain_generators.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "terrain_analysis/terrain_recompute.h"

namespace {

constexpr float kVariationShape = 0.2f;

// A band blends its upper kind into its lower one, the lower the likelier near the band's
// top. A band of no height holds no cell; it never divides.
u8 BandKind(i32 a, i32 top, i32 span, i32 d, u8 lower, u8 upper) {
  if (span <= 0) return upper;
  return d < (32767 / span) * (top - a) ? lower : upper;
}

// A cell whose kind none of its eight neighbours shares takes its north-west neighbour's.
void RemoveLoneKinds(const CCellRect& r) {
  for (i32 y = r.y0 + 1; y < r.y1 - 1; ++y)
    for (i32 x = r.x0 + 1; x < r.x1 - 1; ++x) {
      const u8 kind = SurfaceKindAt(x, y);
      bool alone = true;
      for (i32 v = y - 1; v <= y + 1 && alone; ++v)
        for (i32 u = x - 1; u <= x + 1 && alone; ++u)
          if ((u != x || v != y) && SurfaceKindAt(u, v) == kind) alone = false;
      if (alone) SetSurfaceKind(x, y, SurfaceKindAt(x - 1, y - 1));
    }
}

}  // namespace

void CEditorInterface::GenerateTerrain(i32 kind, const CEditorCommand& record) {
  if (!currentWorld || (kind != 0 && kind != 1)) return;
  const float altitude = std::bit_cast<float>(record.values[0]);
  const float shape = std::bit_cast<float>(record.values[1]);
  const i32 reset = record.values[2];
  SnapshotHeights(0, kToolAltitudes);
  const CCellRect world = currentWorld->rect;
  if (kind == 0) GenerateNoiseTerrain(world, altitude, shape, 8, reset);
  else GenerateSpectralTerrain(world, altitude, shape, reset);
  currentWorld->UpdateCellMapsInRect(world, 0, 1);
  CCellRect seated = world;
  ReseatObjects(seated);
  FitHeightRange(1);
  NormalizeSlopes(world, 0, kSlopeTolerance);
  RefillWater(world);
  modified = 1;
}

void CEditorInterface::TextureByHeight() {
  if (!currentWorld) return;
  const CCellRect world = currentWorld->rect;
  i32 m = 0x3300, top = 0;
  for (i32 y = world.y0 + 1; y < world.y1; ++y)
    for (i32 x = world.x0 + 1; x < world.x1; ++x) {
      const i32 a = cellMaps.altitude[CellIndex(x, y)];
      m = std::min(m, a);
      top = std::max(top, a);
    }
  const i32 step = (top - m) / 5;
  const i32 t1 = m + step, t2 = t1 + step, t3 = t2 + step, t4 = t3 + step;
  for (i32 y = world.y0; y < world.y1; ++y)
    for (i32 x = world.x0; x < world.x1; ++x) {
      const i32 a = cellMaps.altitude[CellIndex(x, y)];
      const i32 d = i32(RandomDraw(kRandomEditor) & 0x7FFF);
      u8 kind = 0;
      if (a < t1) kind = 5;
      else if (a < t2) kind = BandKind(a, t2, t2 - t1, d, 5, 4);
      else if (a < t3) kind = 4;
      else if (a < t4) kind = BandKind(a, t4, t4 - t3, d, 4, 0);
      SetSurfaceKind(x, y, kind);
    }
  GenerateSurfaceVariation(world, kVariationShape);
  RemoveLoneKinds(world);
  // Laid kinds stay as laid: the recomputation paints no rock around steep cells meanwhile.
  const u32 saved = editorGlobals.flags & kEditorAutoTexture;
  const bool texturing = automaticTexturing;
  editorGlobals.flags &= ~kEditorAutoTexture;
  automaticTexturing = false;
  currentWorld->UpdateCellMapsInRect(world, 0, 0);
  editorGlobals.flags |= saved;
  automaticTexturing = texturing;
  modified = 1;
}
