// The cell terms of construction work over the shared cell maps: ground kinds by layer,
// occupancy, clear cells, corner heights and liquid levels. Cells off the map read as border
// ground, occupied and not clear; corner reads stay on the map.
#pragma once

#include "core/base_objects.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "platform/types.h"
#include "terrain_analysis/terrain_limits.h"

class CMapObject;
class CPassive;

inline constexpr u32 kGroundRoad = 4;
inline constexpr u32 kGroundBridge = 5;
inline constexpr u32 kGroundShallows = 6;
inline constexpr u32 kGroundBankLow = 11;
inline constexpr u32 kGroundBankHigh = 12;
inline constexpr u8 kCellFlagNotFree = 0x10;
inline constexpr u8 kCellFlagNoTerrainWork = 0x08;
inline constexpr u32 kOccupantBridge = 4;

// The effective ground kind: on layers above 0, 0 where the cell has that layer, else 15.
inline u32 GroundKindAt(i32 x, i32 y, i32 layer) {
  if (!IsCellOnMap(x, y)) return kCellKindBorder;
  const u32 word = cellMaps.cellWords[CellIndex(x, y)];
  if (layer == 0) return CellKind(word);
  return (word >> (18 + layer) & 1) ? 0 : kCellKindBorder;
}
inline u32 OccupantAt(i32 x, i32 y, i32 layer) {
  if (!IsCellOnMap(x, y)) return 7;
  return (cellMaps.cellWords[CellIndex(x, y)] >> (12 + 3 * layer)) & 7;
}
inline bool IsLiquidGround(u32 kind) { return kind >= 8 && kind <= 10; }
inline bool IsSpanGround(u32 kind) { return IsLiquidGround(kind) || kind == kGroundShallows; }
inline bool IsPlainGround(u32 kind) { return kind <= 4 || kind == 7; }
inline bool IsBankGround(u32 kind) {
  return IsPlainGround(kind) || kind == kGroundBankLow || kind == kGroundBankHigh;
}
inline bool IsFreeOnLayer(i32 x, i32 y, i32 layer) {
  return IsCellOnMap(x, y) && OccupantAt(x, y, layer) == 0 &&
         cellMaps.squadPresence[layer][CellIndex(x, y)] == 0;
}
inline bool IsClearForBuilding(i32 x, i32 y, i32 layer) {
  return IsFreeOnLayer(x, y, layer) && !(cellMaps.cellFlags[CellIndex(x, y)] & kCellFlagNotFree) &&
         !(layer == 0 && GroundKindAt(x, y, 0) == kGroundBridge);
}
inline bool IsBridgeCell(i32 x, i32 y) { return GroundKindAt(x, y, 0) == kGroundBridge; }
// Ground kinds 0..7 on the layer (on layer 1: the cell has the tunnel layer).
inline bool IsPassableGround(i32 x, i32 y, i32 layer) { return GroundKindAt(x, y, layer) <= 7; }
inline i32 AltitudeAt(i32 x, i32 y) { return CornerAltitude(x, y); }
inline i32 BaseHeightAt(i32 x, i32 y, i32 layer) {
  return layer == 0 ? CornerAltitude(x, y) : kEmptyGroundHeight;
}
inline i32 LiquidLevelAt(i32 x, i32 y) { return CornerWaterLevel(x, y) & 0x1FFF; }
inline u8 SurfaceAt(i32 x, i32 y) { return CornerSurface(x, y) & 7; }
inline u8 CellFlagsAt(i32 x, i32 y) {
  return IsCellOnMap(x, y) ? cellMaps.cellFlags[CellIndex(x, y)] : 0xFF;
}
inline bool IsOwnCell(const CMapPos& unit, i32 x, i32 y) {
  return unit.CellX() == x && unit.CellY() == y;
}

// The bridge piece standing on the cell (layer 0), or null; the reference keeps it.
CPassive* BridgePieceAt(i32 x, i32 y, CObjectRef<CMapObject>& keep);
// The piece's axis: 0 along y, 1 along x.
i32 BridgePieceAxis(CPassive& piece);
i32 BridgePieceHeight(CPassive& piece);
// The height of the record's first mesh, 0 without one.
i32 RecordMeshHeight(i32 recordId);
// A record value, 0 for a record that does not exist.
u32 RecordValueOfId(i32 recordId, i32 index);
