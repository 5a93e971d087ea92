// CPassive: a map object without player (scenery, walls, bridges, railroad pieces): its side
// byte and rail bytes, the placements of the kinds its record selects and their object lines.
#pragma once

#include "core/strings.h"
#include "gamedata/class_ids.h"
#include "objects/map_object.h"
#include "platform/types.h"

// The passive part of the record: its flag word picks the kind.
inline constexpr i32 kValuePassiveFlags = 39;
inline constexpr u32 kPassiveBridgeBits = 0x7;
inline constexpr u32 kPassiveCornerOrEdgeBits = 0x3u << 19;
inline constexpr u32 kPassiveRailroadBits = 1u << 22 | 1u << 28;
// Occupancy kind written by bridges and railroad pieces.
inline constexpr u32 kOccupancyStructure = 4;

class CPassive : public CMapObject {
 public:
  u32 GetClassId() const override { return kClassPassive; }

  u32 GetPassiveFlags() const;
  // Each places the piece and answers whether it stands in the block grid.
  i32 PlaceBridge(i32 x, i32 y, u8 direction, u16 heightWord, i8 sideByte);
  i32 PlaceCornerOrEdge(i32 x, i32 y, i32 layer, u8 direction, i8 sideByte);
  i32 PlaceRailroad(i32 x, i32 y, i32 layer, u16 heightWord, u8 direction, u8 railA, u8 railB);
  // The "bridge", "CornerOrEdge" or "railroad" line, cells relative to (x0, y0); 0 for a
  // passive of another kind.
  virtual i32 WriteObjectLine(i32 x0, i32 y0, CNarrowString& line);

  // What units need of bridges: the height the piece is drawn at, where units stand on it.
  i32 GetDrawZ() const { return position.z & kHeightMask; }

  i8 side = 0;  // 0 north, 1 east, 2 south, 3 west
  u8 railBytes[2] = {};
};

// The record name of an object, empty without record.
const char* RecordNameOf(const CGeneric& object);
