// The global 256 x 256 cell maps and 64 x 64 block maps shared by all worlds, and
// CLevelMaps: one world's rectangle of them with its rebuild, setters, block grid and points.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "gamedata/mark_points.h"

inline constexpr i32 kMapSize = 256;
inline constexpr i32 kMapCells = kMapSize * kMapSize;
inline constexpr i32 kBlockSize = 4;
inline constexpr i32 kBlockMapSize = 64;
inline constexpr i32 kBlockCount = kBlockMapSize * kBlockMapSize;
inline constexpr u16 kEmptyGroundHeight = 2048;
inline constexpr u8 kTileNone = 64;  // tile bytes from 64 up mean no layer-1 floor piece

constexpr i32 CellIndex(i32 x, i32 y) { return y * kMapSize + x; }
constexpr i32 BlockIndex(i32 bx, i32 by) { return by * kBlockMapSize + bx; }
constexpr bool IsCellOnMap(i32 x, i32 y) { return x >= 0 && y >= 0 && x < kMapSize && y < kMapSize; }
constexpr bool IsBlockOnMap(i32 bx, i32 by) {
  return bx >= 0 && by >= 0 && bx < kBlockMapSize && by < kBlockMapSize;
}

// Which path sectors a rect update rebuilds: every sector it touches, or only those whose cell
// words or region maps differ from what their last build read and wrote (a sector rebuilt
// from the same cells gets the same regions; skipped, its nodes and links stay, and so do the
// routes through it).
enum ESectorRebuild : i32 { kRebuildEverySector = 0, kRebuildChangedSectors = 1 };

struct CCellRect {
  i32 x0 = 0;
  i32 y0 = 0;
  i32 x1 = 0;  // exclusive
  i32 y1 = 0;  // exclusive
  bool operator==(const CCellRect&) const = default;
  bool IsEmpty() const { return x0 >= x1 || y0 >= y1; }
  bool Contains(i32 x, i32 y) const { return x0 <= x && x < x1 && y0 <= y && y < y1; }
  // Each edge moved outwards by n cells (inwards for negative n).
  CCellRect Grown(i32 n) const { return {x0 - n, y0 - n, x1 + n, y1 + n}; }
};
// The cells x0..xLast, y0..yLast, both ends included.
constexpr CCellRect CellsThrough(i32 x0, i32 y0, i32 xLast, i32 yLast) {
  return {x0, y0, xLast + 1, yLast + 1};
}
// The cells in both; IsEmpty when they do not overlap (the edges may then cross).
CCellRect Intersect(const CCellRect& a, const CCellRect& b);
// Each edge clamped to 0..kMapSize on its own, so a rectangle off the map collapses onto the
// nearest map edge rather than keeping crossed edges.
CCellRect ClampToMap(const CCellRect& r);

struct CCellMaps {
  u32 cellWords[kMapCells]{};
  u16 altitude[kMapCells]{};
  u16 floor[2][kMapCells]{};  // standing height of layer 0 and layer 1
  u16 heightLayer[kMapCells]{};  // low 13 bits: the water surface
  u8 surface[kMapCells]{};
  u8 tile[kMapCells]{};
  u8 cellValue[kMapCells]{};
  u32 tileChoice[kMapCells]{};
  u16 squadPresence[2][kMapCells]{};
  u16 flier[kMapCells]{};
  u8 cellFlags[kMapCells]{};
  u8 elevationSteps[kMapSize * kMapSize / 2]{};  // 4 bits a cell, cell x in byte x / 2
  u16 flight[kMapCells]{};
  u8 regions[4][kMapCells]{};  // region maps, index k + 2 x layer
  u8 blockPlayerCounters[kBlockCount][16]{};
  u16 blockPlayerMask[kBlockCount]{};
  u8 cover[kBlockCount]{};
};
extern CCellMaps cellMaps;

inline constexpr u16 kWaterSurfaceMask = 0x1FFF;
inline u16 WaterSurfaceAt(i32 cell) { return cellMaps.heightLayer[cell] & kWaterSurfaceMask; }

u32 GetElevationStep(i32 x, i32 y);
void SetElevationStep(i32 x, i32 y, u32 step);

class CLevelMaps;

inline constexpr u32 kLevelUpdatesSuspended = 1u << 31;
inline constexpr u32 kLevelShadeTexture = 1u << 22;
inline constexpr u32 kRebuildReset = 1;
inline constexpr u32 kRebuildSkipRecompute = 2;
inline constexpr u32 kRebuildKeepSuspended = 1u << 31;
inline constexpr u32 kLevelTilingSeed = 0x4C4E44;

class CLevelMaps {
 public:
  CLevelMaps() = default;
  virtual ~CLevelMaps() = default;
  CLevelMaps(const CLevelMaps&) = delete;
  CLevelMaps& operator=(const CLevelMaps&) = delete;

  // Unless kRebuildSkipRecompute, the recomputation starts the editor's random state from
  // kLevelTilingSeed, so the level's tiles follow from its maps alone.
  i32 RebuildCellMaps(u32 flags);
  // Recomputes the derived maps over rect (force: and the shading). The path sectors it
  // touches are rebuilt, which makes every route through them stale, or only those whose cells
  // changed, for work that reshapes the ground a little every tick.
  i32 UpdateCellMapsInRect(const CCellRect& rect, i32 layer, i32 force,
                           ESectorRebuild sectors = kRebuildEverySector);
  i32 UpdateShadeTextureRect(const CCellRect& rect, i32 layer);
  // Level editor only (game mode 3): widens a level taller than wide to a square.
  void MakeSquare();

  // Setters that keep the mini-map in step; cells off the map are ignored.
  void SetCellValue(u8 value, i32 x, i32 y);
  void SetCellAltitude(u16 value, i32 x, i32 y);
  void SetCellFlagBit(i32 x, i32 y, i32 bit, i32 on);
  void SetCellFlags(u32 value, i32 x, i32 y, i32 k);
  void SetCellSurface(u8 value, i32 x, i32 y);
  void SetCellLevelHeight(u16 value, i32 x, i32 y);

  // bx or by -1: the object's own block. Answers 1, or 0 for a block off the map.
  i32 InsertIntoBlockGrid(CObjectBase* object, i32 bx, i32 by);
  i32 RemoveFromBlockGrid(CObjectBase* object, i32 bx, i32 by);

  // Points are stored relative to the rectangle's origin.
  i32 GetMarkPoint(u32 number, i32& x, i32& y, i32& layer, i32& value) const;
  void SetMarkPoint(u32 number, i32 x, i32 y, i32 layer, i32 value);
  i32 GetFirstMarkPoint() const;
  i32 GetNextMarkPoint(i32 position, u32& number, i32& x, i32& y, i32& layer, i32& value) const;
  i32 GetProductionPoint(u32 number, i32& x, i32& y, i32& layer) const;
  void SetProductionPoint(u32 number, i32 x, i32 y, i32 layer);
  i32 GetFirstProductionPoint() const;
  i32 GetNextProductionPoint(i32 position, u32& number, i32& x, i32& y, i32& layer) const;
  void PlaceProductionPoints();
  void SetProductionPointsPlaced(i32 on);

  CCellRect rect;
  i32 borderWidth = 16;
  u16 seaLevel = kEmptyGroundHeight;
  u32 levelFlags = kLevelUpdatesSuspended;
  bool hasShadeTexture = false;
  i32 productionPointsPlaced = 1;
  CPointTable markPoints;
  CPointTable productionPoints;

 protected:
  // MakeSquare's update of the level information (width, height, flag bit 0).
  virtual void OnMadeSquare(i32 size) { (void)size; }
};
