// The cell-map reads and writes of building placement, each clamped to the map: ground,
// altitude, cell words, free cells and the world a building stands in.
#pragma once

#include "gamedata/cell_maps.h"
#include "platform/types.h"

class CBuilding;

// The kind of a water cell in the cell word.
inline constexpr u32 kWaterCellKind = 5;

// Ground of a cell on a layer: the altitude on layer 0, 2048 elsewhere; 0 off the map.
i32 GroundOf(i32 x, i32 y, i32 layer);
u32 CellWordAt(i32 x, i32 y);
// A cell is free on a layer: layer kind 0, not water on layer 0, flag bit 4 clear, unoccupied.
bool IsCellFree(i32 x, i32 y, i32 layer);
// The building's world (its player's, else the current one); never null.
CLevelMaps& WorldMapsOf(CBuilding& building);
CCellRect WorldRectOf(CBuilding& building);
