// The coarse graph of path finding: every 16 x 16-cell sector of each layer is cut into
// regions (cells one movement pass can cross, connected inside the sector), each region a
// node linked to the touching nodes of the eight neighbouring sectors. Region numbers go to
// the region maps of the cell maps; a sector's list holds its nodes in numbering order.
#pragma once

#include "core/ref_ptr_array.h"
#include "gamedata/cell_distance.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/region_node.h"
#include "platform/types.h"

inline constexpr i32 kSectorSize = 16;
inline constexpr i32 kSectorsPerSide = kMapSize / kSectorSize;
inline constexpr i32 kSectorListCount = 2 * kSectorsPerSide * kSectorsPerSide;
inline constexpr i32 kMaxSectorRegions = 255;  // region numbers are bytes
inline constexpr i32 kMaxRegionNodes = kSectorListCount * kMaxSectorRegions;
inline constexpr i32 kRegionPassCount = 3;

// Directions 0..7: up, right, down, left, up-left, up-right, down-right, down-left.
inline constexpr i32 kStepDx[8] = {0, 1, 0, -1, -1, 1, 1, -1};
inline constexpr i32 kStepDy[8] = {-1, 0, 1, 0, -1, -1, 1, 1};
inline constexpr i32 kOppositeStep[8] = {2, 3, 0, 1, 6, 7, 4, 5};

// Kind masks of the land, amphibious and water passes; land and water share region map 0.
inline constexpr u16 kRegionPassMask[kRegionPassCount] = {0x00FF, 0x07FF, 0x0700};
// Cost of stepping into a cell, by its kind; diagonal steps cost the same.
inline constexpr u16 kRegionStepCost[16] = {4, 5, 3, 3, 3, 3, 5, 5, 6, 6, 5, 0, 0, 0, 0, 0};

// Each step is stored once, in the lower (or right) cell of the two.
inline bool IsStepOpen(i32 x, i32 y, i32 d, i32 layer) {
  const i32 sx = (d == 1 || d == 6) ? x + 1 : (d == 7 ? x - 1 : x);
  const i32 sy = (d == 2 || d == 6 || d == 7) ? y + 1 : y;
  if (!IsCellOnMap(sx, sy)) return false;
  const u32 bit = u32(d & 1) + 2u * u32(d / 4 + 2 * layer + 2);
  return (cellMaps.cellWords[CellIndex(sx, sy)] >> bit) & 1;
}
inline u32 RegionCellKind(i32 x, i32 y, i32 layer) {
  return CellKindOnLayer(cellMaps.cellWords[CellIndex(x, y)], layer);
}
inline u8 RegionNumber(i32 x, i32 y, i32 map) { return cellMaps.regions[map][CellIndex(x, y)]; }
constexpr i32 SectorListIndex(i32 sx, i32 sy, i32 layer) {
  return (layer * kSectorsPerSide + sy) * kSectorsPerSide + sx;
}

CRefPtrArray<CRegionNode>& SectorRegions(i32 sx, i32 sy, i32 layer);
CRefPtrArray<CRegionNode>& SectorRegionsAt(i32 listIndex);
// The node of a cell's region in region map k (0 or 1) of the layer, or null.
CRegionNode* RegionNodeOfCell(i32 x, i32 y, i32 layer, i32 k);

// Rebuilds the sectors the rect touches and relinks each rebuilt one with its eight
// neighbours inside the level; pairs of sectors that were not rebuilt keep their links.
// Answers 1.
i32 UpdatePathSectors(const CLevelMaps& level, const CCellRect& rect, i32 layer,
                      ESectorRebuild which = kRebuildEverySector);
// Replaces all nodes of one sector (unlinked; the caller relinks). Answers 1.
i32 BuildSectorRegions(i32 sx, i32 sy, i32 layer);
// Links every node of sector 1 with every node of sector 2 of the same pass that it reaches.
void LinkSectors(const CCellRect& level, i32 sx1, i32 sy1, i32 sx2, i32 sy2, i32 layer);
// The cost of walking from cell 2 to cell 1 through region r1 of cell 1's sector and region
// r2 of cell 2's; 0 when cell 1 is not reached. Needs a prepared distance window.
u16 RegionNodeDistance(i32 x1, i32 y1, i32 x2, i32 y2, i32 layer, i32 k, i32 r1, i32 r2);
// Opens the distance map inside the boxes of one to three nodes and walls the frame around
// them. Answers C's region id ((sy << 12) | (sx << 8) | region) or -1 when C is null.
i32 PrepareDistanceWindow(const CCellRect& level, const CRegionNode* a, const CRegionNode* b,
                          const CRegionNode* c);
// Unlinks and drops every node of every sector (a level's teardown).
void ClearPathSectors();
