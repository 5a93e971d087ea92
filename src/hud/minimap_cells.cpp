// The mini-map's pixels: each cell's terrain colour from the cell maps, the objects' marks in
// their side colours, the camera's tint and the game rectangle's frame.
#include <algorithm>

#include "buildings/building.h"
#include "buildings/passives/passive.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/worlds.h"
#include "hud/minimap.h"
#include "hud/minimap_state.h"
#include "players/hidden_blocks.h"
#include "terrain/terrain_core.h"
#include "units/unit.h"

namespace {

// Paints the mini-map one pixel per cell and keeps its four images in step. RedrawCell stores a
// cell's plain colour in the base image and the shown, perhaps tinted, one in the terrain image.
// UpdateObject keeps object colour and state in the mark image and shows them in the object image.
// RedrawArea clears a region, lets the objects of its blocks mark themselves again, redraws the
// cells if asked and puts the frame on top. Tint and frame have mark bits of their own, so that
// either can be taken back without redrawing the rest.
constexpr u32 kCellTunnelFloor = 1u << 19;
constexpr i32 kAmountShownAbove = 112;
constexpr i32 kRampTop = kLegendColumns - 1;
// The bits that must survive when an object's mark is rewritten.
constexpr u32 kMarkKept = kMarkFrame | kMarkTinted;
// Strips the four mark bits, 24 to 27, from a mark pixel and leaves the object's colour.
constexpr u32 kMarkColourMask = 0xF0FFFFFF;

// The shade of an object kind: kinds 0x10 to 0x8F by their high nibble.
constexpr i32 kKindShade[9] = {0, 0, 1, 0, 2, 0, 0, 1, 2};

u32 Legend7(i32 column) { return LegendAt(7, std::clamp(column, 0, kRampTop)); }
// Only the upper end is limited, so callers must pass a step of 0 or more.
u32 Ramp(i32 row, i32 step) { return LegendAt(row, std::min(step, kRampTop)); }

u32 SaturatingAdd(u32 colour, i32 shift, i32 add) {
  // Green 200 with 100 added stops at 255, and a negative addition stops at 0, so no channel
  // spills into its neighbour.
  const i32 v = std::clamp(i32((colour >> shift) & 0xFF) + add, 0, 255);
  return u32(v) << shift;
}

u32 CellColour(i32 x, i32 y, i32 layer, u32 flags) {
  const CMiniMapState& m = MiniMap();
  const CLevel& world = *m.world;
  const i32 cell = CellIndex(x, y);
  const i32 amount = cellMaps.cellValue[cell];
  const bool showAmount = (flags & kMapShowAmounts) && amount > kAmountShownAbove;
  // The underground layer has no altitudes of its own here and counts as empty ground throughout.
  const i32 alt = layer != 0 ? kEmptyGroundHeight : cellMaps.altitude[cell];
  const i32 water = WaterSurfaceAt(cell);
  const i32 waterKind = world.info.liquidKind;
  if ((flags & kMapPicture) && !(flags & kMapUndergroundObjects) && m.picturePixels != nullptr) {
    // Two neighbouring amounts share a legend column: 114 and 115 both take column 57.
    if (showAmount) return LegendAt(6, amount >> 1);
    const i32 px = x - m.worldRect.x0, py = y - m.worldRect.y0;
    if (px >= m.pictureWidth || py >= m.pictureHeight) return Legend7(kLegendBackground);
    // The picture starts at the world rectangle's corner. With the corner at (16, 16) and a
    // picture 100 wide, cell (20, 18) reads pixel 2 * 100 + 4 = 204.
    return m.picturePixels[py * m.pictureWidth + px];
  }
  // An amount under the surface of a liquid is not shown; the cell takes the liquid's colour.
  if (showAmount) return alt >= water ? LegendAt(6, amount >> 1) : Legend7(117 + waterKind);
  // At least 1, since the height modes divide by it.
  const i32 step = std::max(1, world.miniMapHeightStep);
  switch (flags & kMapModeMask) {
    case 1: return Legend7(i32(cellMaps.cellWords[cell] & 15));
    case 2:
    case 3: {
      // Mode 2 uses legend rows 0 to 2 and mode 3 rows 3 to 5: from sea level up, below sea level,
      // and depth under liquid.
      const i32 k = (flags & kMapModeMask) == 2 ? 0 : 3;
      if (alt >= water) {
        // With sea level 100 and step 4, altitude 110 gives column 2 of the first row and 90
        // column 2 of the second. Division truncates towards zero, so 98 still counts as step 0 of
        // the first row.
        const i32 d = (alt - i32(world.seaLevel)) / step;
        return d >= 0 ? Ramp(k, d) : Ramp(k + 1, -d);
      }
      if (waterKind < 2) return Ramp(k + 2, (water - alt) / step);
      return Legend7(119);
    }
    case 4: return alt >= water ? Legend7(120 + (cellMaps.surface[cell] & 7)) : Legend7(117 + waterKind);
    case 5: return Legend7((cellMaps.cellWords[cell] & kCellTunnelFloor) ? 16 : 17);
    default: return Legend7(116);
  }
}

void FillRect(const CCellRect& r, i32 full) {
  CMiniMapState& m = MiniMap();
  const u32 background = Legend7(kLegendBackground);
  for (i32 y = r.y0; y < r.y1; ++y) {
    for (i32 x = r.x0; x < r.x1; ++x) {
      if (!MapHoldsCell(x, y)) continue;
      const i32 p = MapPixelIndex(x, y);
      m.images[kMapObjectImage][p] = 0;
      if (full) {
        m.images[kMapTerrainImage][p] = background;
        m.images[kMapBaseImage][p] = background;
        // Terrain is back to a plain background, so the tint bit must go with it. In the other
        // branch the terrain pixels stay, and so does their tint bit. The object state goes in
        // both, or re-marked objects would count as additional ones.
        m.images[kMapMarkImage][p] &= kMarkFrame;
      } else {
        m.images[kMapMarkImage][p] &= kMarkKept;
      }
    }
  }
  if (full) m.dirty[kMapTerrainImage] = true;
  m.dirty[kMapObjectImage] = true;
}

// Each object of the blocks marks itself again; units their cell, buildings and passives their
// footprint.
void RemarkObject(CObjectBase* object, u32 classId, i32 layer) {
  auto* mapObject = static_cast<CMapObject*>(object);
  // An object is marked only in the pass for its own layer; any level other than 0 counts as
  // underground.
  if ((mapObject->GetLevel() != 0) != (layer != 0)) return;
  if (IsOfClass(classId, kClassUnit)) static_cast<CUnit*>(object)->ShowOnMiniMap(1);
  else if (IsOfClass(classId, kClassBuilding)) static_cast<CBuilding*>(object)->RefreshMiniMapCells(1);
  else if (IsOfClass(classId, kClassPassive)) static_cast<CPassive*>(object)->RefreshMiniMapCells(1);
}

void RedrawMapBlocks(const CCellRect& r, i32 layer, i32 full) {
  // The rectangle's end is exclusive, so the last block is that of the cell before it: cells 5 to
  // 8, stored as 5 and 9, cover blocks 1 and 2.
  for (i32 by = r.y0 >> 2; by <= (r.y1 - 1) >> 2; ++by)
    for (i32 bx = r.x0 >> 2; bx <= (r.x1 - 1) >> 2; ++bx)
      if (IsBlockOnMap(bx, by))
        WalkBlockList(BlockIndex(bx, by), [&](CObjectBase* object, u32 classId) { RemarkObject(object, classId, layer); });
  if (!full) return;
  // Underground, RedrawCell draws in mode 5 alone, which looks at change bit 1, so 3 is enough
  // there; the surface asks for all four kinds of change.
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) CMapView::RedrawCell(layer != 0 ? 3 : 15, x, y, layer);
}

void Untint(i32 x, i32 y) {
  CMiniMapState& m = MiniMap();
  const i32 p = MapPixelIndex(x, y);
  if (!(m.images[kMapMarkImage][p] & kMarkTinted)) return;
  m.images[kMapMarkImage][p] &= ~kMarkTinted;
  // The base image holds the colour without tint. Subtracting the tint would not do, because a
  // saturated channel has lost its old value.
  m.images[kMapTerrainImage][p] = m.images[kMapBaseImage][p];
  m.dirty[kMapTerrainImage] = true;
}

CGameRect CurrentGameRect() {
  const CLevel* world = MiniMap().world;
  return world != nullptr && world->missionHost != nullptr ? world->missionHost->GetGameRect() : CGameRect{};
}

}  // namespace

u32 CMapView::Tint(u32 c) {
  // Pixels hold red in the low byte and blue in the third.
  return 0xFF000000u | SaturatingAdd(c, 16, MiniMapTintBlue) | SaturatingAdd(c, 8, MiniMapTintGreen) |
         SaturatingAdd(c, 0, MiniMapTintRed);
}

i32 CMapView::RedrawCell(i32 changes, i32 x, i32 y, i32 layer) {
  CMiniMapState& m = MiniMap();
  if (m.world == nullptr || m.window == nullptr || m.viewer == nullptr || !m.texture) return 0;
  const u32 flags = m.world->levelFlags;
  if ((flags & kMapFrozen) || !MapHoldsCell(x, y)) return 0;
  const i32 l = layer != 0 ? 1 : 0;
  // Shroud is kept per block of 4 x 4 cells and per player; a cell hidden from the viewer keeps
  // the colour last drawn.
  if ((flags & kMapShroud) && (hiddenBlockMap[l][y >> 2][x >> 2] & m.viewerBit)) return 0;
  const u32 mode = flags & kMapModeMask;
  const bool amounts = (flags & kMapShowAmounts) != 0;
  // Underground cells are drawn in mode 5 alone, surface cells in modes 1 to 4 or whenever amounts
  // are shown.
  if (layer != 0 ? mode != 5 : !((mode >= 1 && mode <= 4) || amounts)) return 0;
  const bool concerned = ((changes & 1) && (mode == 1 || mode == 5)) || ((changes & 2) && (mode == 2 || mode == 3)) ||
                         ((changes & 4) && amounts) || ((changes & 8) && mode == 4);
  if (!concerned) return 0;
  const u32 c = CellColour(x, y, layer, flags);
  const i32 p = MapPixelIndex(x, y);
  // A cell in the camera's view stays tinted while the base image gets the plain colour, so a
  // later Untint brings back the new colour and not the old one.
  const u32 shown = (m.images[kMapMarkImage][p] & kMarkTinted) ? Tint(c) : c;
  if (m.images[kMapTerrainImage][p] != shown) {
    m.images[kMapTerrainImage][p] = shown;
    m.dirty[kMapTerrainImage] = true;
  }
  m.images[kMapBaseImage][p] = c;
  return 1;
}

i32 CMapView::UpdateObject(i32 kind, u16 ownerBit, i32 sideColour, i32 x, i32 y, i32 layer, i32 present) {
  CMiniMapState& m = MiniMap();
  if (m.world == nullptr || m.window == nullptr || m.viewer == nullptr || !m.texture) return 0;
  const u32 flags = m.world->levelFlags;
  if (ownerBit == 0 && !(flags & kMapUnownedObjects)) return 0;
  if (layer != 0 ? !(flags & kMapUndergroundObjects) : !(flags & kMapSurfaceObjects)) return 0;
  if (kind == 0x40 && !(flags & kMapBuildings)) return 0;
  if (kind >= 0x10 && kind <= 0x30 && !(flags & kMapUnits)) return 0;
  if (!MapHoldsCell(x, y)) return 0;
  const i32 shade = kind >= 0x10 && kind <= 0x8F ? kKindShade[kind >> 4] : 0;
  // Four shades lie together for each side: kind 0x20 has shade 1, so side 3 takes entry 3 * 4 + 1
  // = 13.
  const u32 colour = m.sideColours[((sideColour & 31) * 4 + shade) & (kSideColourCount - 1)];
  const i32 p = MapPixelIndex(x, y);
  const u32 old = m.images[kMapMarkImage][p];
  u32 now = 0;
  if (present) {
    // The latest object gives the colour. The state goes from none to one and then stays at more,
    // as the exact number is not kept.
    now = colour | (old & kMarkKept) | ((old & kMarkObjectMask) ? kMarkMoreObjects : kMarkOneObject);
  } else {
    const u32 state = old & kMarkObjectMask;
    if (state == 0) return 1;
    if (state != kMarkOneObject) {
      // Which of the others stays is not known here: the block is marked afresh.
      const u32 key = CellKey(x, y);
      // The key is inserted in order and at most once; Update relies on the order to find a
      // block's cells in one run.
      i32 at = 0;
      while (at < m.pending.GetSize() && m.pending[at] < key) ++at;
      if (at == m.pending.GetSize() || m.pending[at] != key) m.pending.InsertAt(at, key);
      return 1;
    }
    now = old & kMarkKept;
  }
  if (now == old) return 1;
  m.images[kMapMarkImage][p] = now;
  // Under the frame the object stays hidden, but its colour is in the mark image for when the
  // frame is taken off.
  m.images[kMapObjectImage][p] = (old & kMarkFrame) ? Legend7(kLegendFrame) : now;
  m.dirty[kMapObjectImage] = true;
  return 1;
}

i32 CMapView::RedrawArea(i32 x0, i32 y0, i32 x1, i32 y1, i32 full) {
  CMiniMapState& m = MiniMap();
  if (m.window == nullptr || m.viewer == nullptr || m.world == nullptr || !m.texture) return 0;
  // The objects re-mark themselves in the shown world; the game's current world comes back after.
  CLevel* const before = currentWorld;
  currentWorld = m.world;
  CCellRect r{};
  if (x0 < 0) {
    r = m.worldRect;
    FillRect(r, full);
    // The view rectangle stays: its cells lost their tint bits above, so the next update tints
    // afresh, and a saved game keeps the rectangle it was saved with until then.
    m.pending.SetSize(0);
  } else {
    // Widened to whole blocks, because objects are found by block: cells 5 and 6, passed as 5 and
    // 7, become 4 to 8.
    r = CCellRect{x0 & ~3, y0 & ~3, ((x1 - 1) & ~3) + 4, ((y1 - 1) & ~3) + 4};
    FillRect(r, full);
  }
  // The extra cell on the right and below brings in the next blocks there too, as far as the world
  // reaches: 4 to 8 becomes 4 to 9 and touches block 2.
  r = Intersect(CCellRect{r.x0, r.y0, r.x1 + 1, r.y1 + 1}, m.worldRect);
  if (!r.IsEmpty()) {
    if (m.world->levelFlags & kMapSurfaceObjects) RedrawMapBlocks(r, 0, full);
    if (m.world->levelFlags & kMapUndergroundObjects) RedrawMapBlocks(r, 1, full);
  }
  // Clearing the object image wiped the frame's pixels as well, so it is drawn again last, over
  // the objects.
  if (m.frameOn) DrawGameRectFrame(CurrentGameRect(), 1);
  currentWorld = before;
  return 1;
}

void CMapView::UpdateViewTint() {
  CMiniMapState& m = MiniMap();
  if (m.window == nullptr || m.world == nullptr || !m.texture) return;
  i32 left = 0, right = 0, top = 0, bottom = 0;
  CTerrainX::GetVABRect(&left, &right, &top, &bottom);
  const CCellRect r = Intersect(CCellRect{left, top, right, bottom}, m.worldRect);
  if (!r.IsEmpty()) {
    for (i32 y = r.y0; y < r.y1; ++y) {
      for (i32 x = r.x0; x < r.x1; ++x) {
        const i32 p = MapPixelIndex(x, y);
        const bool tinted = (m.images[kMapMarkImage][p] & kMarkTinted) != 0;
        const bool visible = CTerrainX::IsCellVisible(x, y) != 0;
        // The mark bit keeps a cell from being tinted twice, which would brighten it further with
        // each update.
        if (visible && !tinted) {
          m.images[kMapMarkImage][p] |= kMarkTinted;
          m.images[kMapTerrainImage][p] = Tint(m.images[kMapTerrainImage][p]);
          m.dirty[kMapTerrainImage] = true;
        } else if (!visible && tinted) {
          Untint(x, y);
        }
      }
    }
  }
  // Cells of the previous view that the new rectangle no longer covers were not visited above and
  // lose their tint here.
  const CCellRect old = Intersect(m.viewRect, m.worldRect);
  for (i32 y = old.y0; y < old.y1; ++y)
    for (i32 x = old.x0; x < old.x1; ++x)
      if (r.IsEmpty() || !r.Contains(x, y)) Untint(x, y);
  m.viewRect = r.IsEmpty() ? CCellRect{} : r;
}

void CMapView::DrawGameRectFrame(const CGameRect& rect, i32 on) {
  CMiniMapState& m = MiniMap();
  if (m.world == nullptr || !m.texture) return;
  const i32 b = m.world->borderWidth;
  const CCellRect& w = m.worldRect;
  // The frame is held inside the world's border and both ends are drawn. For a world from 0 to 128
  // with border 4, x stays within 4 to 123 and y within 4 to 122.
  const i32 x0 = std::max(rect.left, w.x0 + b), x1 = std::min(rect.right, w.x1 - b - 1);
  const i32 y0 = std::max(rect.top, w.y0 + b), y1 = std::min(rect.bottom, w.y1 - b - 2);
  auto mark = [&](i32 x, i32 y) {
    if (!MapHoldsCell(x, y)) return;
    const i32 p = MapPixelIndex(x, y);
    if (on) {
      m.images[kMapMarkImage][p] |= kMarkFrame;
      m.images[kMapObjectImage][p] = Legend7(kLegendFrame);
    } else {
      m.images[kMapMarkImage][p] &= ~kMarkFrame;
      // Brings back the object's colour that the mark image kept beneath the frame.
      m.images[kMapObjectImage][p] = m.images[kMapMarkImage][p] & kMarkColourMask;
    }
  };
  for (i32 x = x0; x <= x1; ++x) mark(x, y0), mark(x, y1);
  for (i32 y = y0; y <= y1; ++y) mark(x0, y), mark(x1, y);
  // The rectangle is kept as given, before limiting; erasing it later limits it again in the same
  // way and meets the same cells.
  m.frameRect[0] = rect.left, m.frameRect[1] = rect.top, m.frameRect[2] = rect.right, m.frameRect[3] = rect.bottom;
  m.dirty[kMapObjectImage] = true;
}

void CMapView::RedrawGameRectFrame() {
  CMiniMapState& m = MiniMap();
  if (m.world == nullptr || !m.texture) return;
  if (m.frameOn) {
    // The mission's rectangle may have changed already, so the old frame is erased by the
    // remembered one before the new one is drawn.
    const CGameRect old{m.frameRect[0], m.frameRect[1], m.frameRect[2], m.frameRect[3]};
    DrawGameRectFrame(old, 0);
  }
  const CGameRect rect = CurrentGameRect();
  m.frameOn = !(rect.right < 1 && rect.bottom < 1);
  if (m.frameOn) DrawGameRectFrame(rect, 1);
}
