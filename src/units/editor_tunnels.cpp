// Tracing and digging the editor's tunnel lines on layer 1.
#include "units/editor_tunnels.h"

#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/cell_line.h"

namespace {

constexpr i32 kTunnelLayer = 1;
constexpr i32 kWideTraceMode = 2;

// The map test comes first, so a cell off the map answers false without being looked up.
bool HasTunnel(i32 x, i32 y) {
  return IsCellOnMap(x, y) && (cellMaps.cellWords[CellIndex(x, y)] & kCellLayer1Floor) != 0;
}

// The traced cells' z is reused: it leaves here as the dig code, not as a layer.
i32 TraceTunnelLine(const CMapPos& from, const CMapPos& to, i32 mode, CMapPosArray& out) {
  if (from.z != kTunnelLayer || to.z != kTunnelLayer) return 0;
  TraceCellLine(from.x, from.y, to.x, to.y, mode, out);
  // Once set it stays set, while a cell already dug only gets 0 itself: free, dug, free,
  // forbidden, free becomes 1, 0, 1, 0, 0.
  bool stopped = false;
  for (CMapPos& cell : out) {
    const bool onMap = IsCellOnMap(cell.x, cell.y);
    if (!onMap || cellMaps.tile[CellIndex(cell.x, cell.y)] == kTunnelTileForbidden) stopped = true;
    cell.z = stopped || HasTunnel(cell.x, cell.y) ? 0 : 1;
  }
  return 1;
}

// The variant wraps within the tile's set, so a tile never leaves its set.
u8 VariantOf(u8 tile, i32 step) { return u8((tile & 0xF0) | ((tile + step) & 0x0F)); }

// Tile, level and layer are tested before the first write. Cells with code 0 are skipped rather
// than ending the loop, so digging goes on behind a stretch already dug.
i32 DigTunnelLine(i32 x1, i32 y1, i32 x2, i32 y2, u8 tile, bool wide) {
  if (tile >= kTunnelTileNone || !currentWorld) return 0;
  CMapPosArray cells;
  const CMapPos from{u16(x1), u16(y1), u16(kTunnelLayer)};
  const CMapPos to{u16(x2), u16(y2), u16(kTunnelLayer)};
  if (!TraceTunnelLine(from, to, wide ? kWideTraceMode : kCellLineThin, cells)) return 0;
  const i32 count = cells.GetSize();
  const i32 ends = wide ? 2 : 1;
  for (i32 i = 0; i < count; ++i) {
    const CMapPos& cell = cells[i];
    if (cell.z != 1) continue;
    const i32 x = cell.x, y = cell.y;
    // A cell the line lists twice was dug on its first visit.
    if (HasTunnel(x, y)) continue;
    const i32 index = CellIndex(x, y);
    cellMaps.floor[1][index] = kTunnelFloor;
    currentWorld->SetCellFlags(0, x, y, kTunnelLayer);
    // The step runs 0 to 3 and starts over: tile 0x1E at i = 3 gives 0x11, at i = 4 again 0x1E. A
    // narrow line of up to two cells, or a wide one of up to four, keeps tile throughout.
    cellMaps.tile[index] = i < ends || i >= count - ends ? tile : VariantOf(tile, i % 4);
    // The refresh follows the floor, flag and tile writes and also covers the neighbours. It runs
    // per cell because this loop never writes cellWords itself, yet HasTunnel reads them for
    // repeated cells.
    currentWorld->UpdateCellMapsInRect({x - 1, y - 1, x + 2, y + 2}, kTunnelLayer, 0);
  }
  return 1;
}

}  // namespace

i32 CanStartTunnelAt(i32 x, i32 y, i32 layer) {
  if (layer != kTunnelLayer || !IsCellOnMap(x, y)) return 0;
  if (HasTunnel(x, y) || cellMaps.tile[CellIndex(x, y)] == kTunnelTileForbidden) return 0;
  // HasTunnel tests the map bounds itself, so cells at the map's edge need no special case.
  return HasTunnel(x - 1, y) || HasTunnel(x + 1, y) || HasTunnel(x, y - 1) || HasTunnel(x, y + 1)
             ? 1
             : 0;
}

i32 TraceWideTunnelLine(const CMapPos& from, const CMapPos& to, CMapPosArray& out) {
  return TraceTunnelLine(from, to, kWideTraceMode, out);
}

i32 TraceNarrowTunnelLine(const CMapPos& from, const CMapPos& to, CMapPosArray& out) {
  return TraceTunnelLine(from, to, kCellLineThin, out);
}

i32 DigWideTunnelLine(i32 x1, i32 y1, i32 x2, i32 y2, u8 tile) {
  return DigTunnelLine(x1, y1, x2, y2, tile, true);
}

i32 DigNarrowTunnelLine(i32 x1, i32 y1, i32 x2, i32 y2, u8 tile) {
  return DigTunnelLine(x1, y1, x2, y2, tile, false);
}
