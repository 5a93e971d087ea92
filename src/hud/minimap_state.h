// The mini-map's module state, shared by its sources (the set-up, the cell colours, the saved
// record and the slot servers); nothing outside the mini-map includes it.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "gamedata/cell_maps.h"
#include "hud/minimap.h"
#include "platform/types.h"
#include "render/texture_cache.h"

class CGlobalPlayer;
class CLevel;
class CMapWindow;

inline constexpr i32 kLegendRows = 8, kLegendColumns = 128;
inline constexpr i32 kLegendSize = kLegendRows * kLegendColumns;
inline constexpr i32 kSideColourCount = 128;
inline constexpr u32 kSideColourAlpha = 0xF0000000;
// Row 7 of the legend: the background and the frame.
inline constexpr i32 kLegendBackground = 18;
inline constexpr i32 kLegendFrame = 115;

struct CMiniMapState {
  CRefPtr<CTexture> texture;
  i32 shift = 0;
  u32* images[kMapImageCount] = {};
  bool dirty[kMapImageCount] = {};
  CLevel* world = nullptr;
  CCellRect worldRect{};
  CGlobalPlayer* viewer = nullptr;
  u16 viewerBit = 0;
  u16 shownPlayerMask = 0;
  CMapWindow* window = nullptr;
  CRefPtr<CTexture> picture;
  const u32* picturePixels = nullptr;
  i32 pictureWidth = 0;
  i32 pictureHeight = 0;
  u32 legend[kLegendSize] = {};
  u32 sideColours[kSideColourCount] = {};
  CGrowArray<u32> pending;
  CCellRect viewRect{};
  // The view rectangle a saved game holds: what the last load read (empty in a new game). The
  // tint is not saved, so the rectangle the renderer's view gave is never what a loaded map
  // shows; a save keeps the loaded one, and a loaded game saves its file again.
  CCellRect savedViewRect{};
  i32 frameRect[4] = {};
  bool frameOn = false;
  i32 followX = 0, followY = 0;
  // The camera cell the tint was last updated for.
  i32 tintCameraX = -1, tintCameraY = -1;
  // The cell the layout centres on; starts at the world's centre.
  i32 centreX = 0, centreY = 0;
  i32 heading = 0;
  bool rotateWithCamera = false;
};

CMiniMapState& MiniMap();

inline u32 LegendAt(i32 row, i32 column) { return MiniMap().legend[row * kLegendColumns + column]; }
// The pixel index of a cell of the shown world.
inline i32 MapPixelIndex(i32 x, i32 y) {
  const CMiniMapState& m = MiniMap();
  return ((y - m.worldRect.y0) << m.shift) + (x - m.worldRect.x0);
}
inline bool MapHoldsCell(i32 x, i32 y) { return MiniMap().worldRect.Contains(x, y) && IsCellOnMap(x, y); }
inline bool MapDraws() {
  const CMiniMapState& m = MiniMap();
  return m.world && m.window && m.viewer && m.texture;
}
