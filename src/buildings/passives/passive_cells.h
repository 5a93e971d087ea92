// The cell-map reads and writes that passives share; cells off the map read as nothing and
// take no writes.
#pragma once

#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "platform/types.h"

inline constexpr u8 kCellFlagTrack = 0x08;
inline constexpr u8 kCellFlagEdgePiece = 0x10;
inline constexpr u32 kGroundKindLandSurface = 4;
inline constexpr u32 kGroundKindShallowWater = 8;

namespace passive_cells {

inline u16 Altitude(i32 x, i32 y) {
  return IsCellOnMap(x, y) ? cellMaps.altitude[CellIndex(x, y)] : kEmptyGroundHeight;
}
inline u16 WaterLevel(i32 x, i32 y) {
  return IsCellOnMap(x, y) ? u16(cellMaps.heightLayer[CellIndex(x, y)] & kHeightMask) : 0;
}
inline u32 GroundKind(i32 x, i32 y) {
  return IsCellOnMap(x, y) ? CellKind(cellMaps.cellWords[CellIndex(x, y)]) : kCellKindBorder;
}
inline void SetGroundKind(i32 x, i32 y, u32 kind) {
  if (IsCellOnMap(x, y)) {
    u32& word = cellMaps.cellWords[CellIndex(x, y)];
    word = WithCellKind(word, kind);
  }
}
inline u32 Marker(i32 x, i32 y, i32 layer) {
  return IsCellOnMap(x, y) ? CellObjectMarker(cellMaps.cellWords[CellIndex(x, y)], layer) : 0;
}
inline void SetCellFlag(i32 x, i32 y, u8 flag, bool on) {
  if (!IsCellOnMap(x, y)) return;
  u8& byte = cellMaps.cellFlags[CellIndex(x, y)];
  byte = on ? u8(byte | flag) : u8(byte & ~flag);
}
inline void SetFloor(i32 x, i32 y, i32 layer, u16 height) {
  if (IsCellOnMap(x, y)) cellMaps.floor[layer != 0][CellIndex(x, y)] = height;
}
// The crossing owned by (x, y) towards the cell above, left, upper-left or upper-right.
inline void SetCrossing(i32 x, i32 y, i32 layer, u32 step, bool open) {
  if (!IsCellOnMap(x, y)) return;
  u32& word = cellMaps.cellWords[CellIndex(x, y)];
  const u32 bit = CellStepBit(layer, step);
  word = open ? (word | bit) : (word & ~bit);
}
inline i32 Difference(i32 a, i32 b) { return a > b ? a - b : b - a; }

// The neighbours across edges 0 above, 1 right, 2 below, 3 left.
inline constexpr i32 kEdgeDx[4] = {0, 1, 0, -1};
inline constexpr i32 kEdgeDy[4] = {-1, 0, 1, 0};
// The corners at both ends of each edge, as offsets of the cells whose altitude entry they are.
inline constexpr i32 kEdgeEnds[4][4] = {{0, 0, 1, 0}, {1, 0, 1, 1}, {0, 1, 1, 1}, {0, 0, 0, 1}};
inline bool EdgeEndsWithin(i32 x, i32 y, i32 edge, i32 height, i32 threshold) {
  const i32* e = kEdgeEnds[edge];
  return Difference(Altitude(x + e[0], y + e[1]), height) < threshold &&
         Difference(Altitude(x + e[2], y + e[3]), height) < threshold;
}

}  // namespace passive_cells

// Crossings through edge 0 above, 1 right, 2 below, 3 left, and to the diagonal neighbour 0
// upper-left, 1 upper-right, 2 lower-right, 3 lower-left.
void SetPassiveEdge(i32 x, i32 y, i32 layer, i32 edge, bool open);
void SetPassiveDiagonal(i32 x, i32 y, i32 layer, i32 diagonal, bool open);
// For each corner of (x, y) whose two edge neighbours are both outside (in answers false),
// closes the diagonal between those neighbours.
void BlockCornerCrossesWhere(i32 x, i32 y, i32 layer, bool (*in)(i32, i32, const void*),
                             const void* context);
