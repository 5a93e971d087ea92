// The cells a construction site marks while it builds, and gives back when it goes unfinished.
#include "buildings/passives/construction_site.h"

#include "buildings/passives/passive_cells.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"

using namespace passive_cells;

void CConstructionSite::MarkCells(u32 kind, i32 x, i32 y, i32 level, i32 direction) {
  MarkSiteCells(kind, x, y, level, direction, 0);
}

void CConstructionSite::MarkSiteCells(u32 kind, i32 x, i32 y, i32 level, i32 direction,
                                      i32 keep) {
  // The finished object owns the cells.
  if (kind == 0 && state == kSiteFinished) return;
  if (x == -1) x = GetCellX();
  if (y == -1) y = GetCellY();
  if (level == -1) level = GetLevel();
  if (level < 0 || level > 1) return;
  const u8 facing = direction == -1 ? angles.values[0] : u8(direction);
  const bool marking = kind != 0;
  const u8 code = GetMiniMapCode();
  const bool bridge = IsBridge();
  const u32 footprint = IsOneCell() ? kOneCellFootprint : GetFootprintCode(facing);
  const i32 ax = FootprintAnchorColumn(footprint), ay = FootprintAnchorRow(footprint);
  for (i32 row = 0; row < 4; ++row) {
    for (i32 col = 0; col < 4; ++col) {
      if (!FootprintHasCell(footprint, col, row) || (!marking && keep)) continue;
      const i32 cx = x - ax + col, cy = y - ay + row;
      if (!IsCellOnMap(cx, cy)) continue;
      const i32 height = GetMeshCellHeight(row, col, facing >> 6);
      if (!bridge) {
        SetCellMarkerAndFloor(kind, cx, cy, level, height);
      } else if (!marking) {
        SetFloor(cx, cy, level, level == 0 ? Altitude(cx, cy) : kEmptyGroundHeight);
      } else {
        const i32 z = position.Height();
        SetFloor(cx, cy, level, u16(IsNarrowBridge() ? z + height : z));
      }
      if (code != kMiniMapUndrawn) MarkOnMiniMap(code, cx, cy, level, marking ? 1 : 0);
    }
  }
  if (currentWorld)
    currentWorld->UpdateCellMapsInRect(GetFootprintRectAt(footprint, x, y).Grown(1), level, 0);
}
