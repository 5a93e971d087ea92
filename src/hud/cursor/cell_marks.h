// Marker writes into the cell words and the marking routines of cell lists, areas, bridge
// spans and object footprints, shared by the placement cursor and its overlay entries.
// Every write checks the cell (0..255) and the layer (0..1) and touches only that layer's six
// marker bits; marker 0 clears.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "gamedata/cell_maps.h"
#include "platform/types.h"

class CGeneric;

inline constexpr u32 kMarkerFieldBits = 6;
inline constexpr u32 kMarkerFieldShift = 20;

void WriteCellMarker(i32 x, i32 y, i32 layer, u32 marker);
u32 ReadCellMarker(i32 x, i32 y, i32 layer);
// Installs the marker-to-frame table in the terrain.
void InitPlacementMarkerTable();

// The cell rules of one command.
struct CCellRules {
  u32 kind = 0;
  u8 flags = 1;
  u32 validMarker = 1;
  u32 invalidMarker = 1;
};

// The level and the player a judgement is made for: the rectangle, the border and the block
// mask bit (0 masks nothing).
struct CMarkWorld {
  CCellRect rect{};
  i32 border = 0;
  u16 playerBit = 0;
  bool IsMasked(i32 x, i32 y, i32 layer) const;
  bool InsideMargins(i32 x, i32 y) const;
};

// The cell rules (rule kind 1) for one cell; rule kind 0 accepts everything inside margins.
bool CellPassesRules(i32 x, i32 y, i32 layer, u8 flags);
void ValidateLineCells(const CMarkWorld& world, CMapPosArray& cells, i32 layer, u32 kind, u8 flags);
void MarkLineCells(const CMarkWorld& world, const CMapPosArray& cells, i32 layer, u32 valid, u32 invalid,
                   bool mark);
void MarkValidatedLineCells(const CMarkWorld& world, const CMapPosArray& cells, u32 kind, u8 flags, u32 valid,
                            u32 invalid, bool mark);
void MarkBridgeCells(const CMarkWorld& world, const CMapPosArray& cells, i32 layer, bool mark);
void MarkLayerLineCells(const CMapPosArray& cells, i32 layer, bool mark);
void MarkAreaCells(const CMarkWorld& world, const CMapPos& a, const CMapPos& b, i32 layer, u32 kind, u8 flags,
                   u32 invalid, u32 valid, bool mark);
// The part of an area a miner has not covered yet: a strip from the progress cell and a block.
void MarkPartialArea(const CMarkWorld& world, const CMapPos& a, const CMapPos& b, i32 layer, const CMapPos& progress,
                     i32 sweep, u32 kind, u8 flags, u32 invalid, u32 valid, bool mark);
// The footprint of object at the cell with the facing, in the marker of the placement result,
// and its front cell.
void MarkObjectFootprint(const CCellRect& rect, CGeneric* object, const CMapPos& cell, i32 facing, i32 result,
                         bool mark);
