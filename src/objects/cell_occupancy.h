// Occupancy kinds and passage edges in the cell words, step tests between neighbouring
// cells, and the search for objects on a cell through the block lists.
#pragma once

#include "core/base_objects.h"
#include "core/object_ref_array.h"
#include "platform/types.h"
#include "gamedata/cell_word.h"

class CGeneric;
class CMapObject;

inline constexpr u32 kOccupancyFree = 0;
inline constexpr u32 kOccupancyTrain = 3;
inline constexpr u32 kOccupancyBuilding = 4;

// The eight neighbours by direction >> 5, starting at the -y neighbour.
inline constexpr i32 kNeighbourDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr i32 kNeighbourDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

u32 GetOccupancyKind(i32 x, i32 y, i32 level);
void SetOccupancyKind(i32 x, i32 y, i32 level, u32 kind);
// Level 0: the low 4 bits; above: 0 with a floor at that level, else 15.
u32 GetCellKind(i32 x, i32 y, i32 level);

i32 CanStepBetweenCells(i32 x0, i32 y0, i32 level0, i32 x1, i32 y1, i32 level1);
// Closes the edges and diagonals around each footprint cell of the object standing on (x, y),
// and the diagonals past its corners that the corner mask does not keep open.
void ComputeCellEdgeBits(CMapObject& object, i32 x, i32 y, i32 level, u8 direction);

inline constexpr u8 kCellFlagSideBlocking = 0x10;

// Cell kinds a movement mode may enter: 0 land (0..7), 1 land or water (0..10), 2 water (8..10).
bool KindSuitsMode(u32 kind, i32 mode);
// Neighbouring cells on a bridge need an open edge (unless leaving a building); where either
// cell is side-blocking, no wall may stand between them.
bool IsStepAllowed(i32 x, i32 y, i32 nx, i32 ny, i32 level);

// Tries the neighbours d, d + 1, d - 1, ... d + 4 (d = direction >> 5) for a free cell that
// suits the movement mode (0 land, 1 land or water, 2 water); 1 with out set, else 0.
i32 FindFreeNeighbourCell(i32 x, i32 y, i32 level, u8 direction, i32 mode, i32 checkUnits,
                          CMapPos* out, i32 ignoreUnits);

// The target's cell when it is the start or a neighbour that can be stepped to; else the
// free neighbour nearest the target (1/256 cell). 1 with out set, else 0.
i32 FindFreeNeighbourCellToward(i32 x, i32 y, i32 level, const CMapPos& target, i32 mode,
                                i32 checkUnits, CMapPos* out, i32 ignoreUnits);

// Occupancy kind and standing height of a cell (kind 0: the base alone, else base + height).
void SetCellMarkerAndFloor(u32 kind, i32 x, i32 y, i32 level, i32 height);
// set 0 clears the cell's elevation step; else heights above 384 store ceil((h - 384) / 64).
void SetCellHeightNibble(i32 set, i32 x, i32 y, i32 height);

// Categories 0..8; the match is stored in out (counted) and answered; null when none.
CMapObject* FindObjectAtCell(i32 category, i32 x, i32 y, i32 level, CObjectRef<CMapObject>& out,
                             const CGeneric* excluded);
// On a cell of occupancy kind 1: the first unit (not a human squad) that claims the cell.
void FindUnitOnCell(i32 x, i32 y, i32 level, CObjectRef<CMapObject>& out);
// The objects standing on a cell of a player in playerMask with a flag of flagMask (0: any).
void CollectObjectsInCell(u16 playerMask, u32 flagMask, i32 x, i32 y, i32 level,
                          CObjectRefArray& out, u16* outMask);
// The human squads standing exactly on a cell, of a player in playerMask with a flag of
// flagMask (0: any), from the cell's own block.
void CollectHumanSquadsInCell(u16 playerMask, u32 flagMask, i32 x, i32 y, i32 level,
                              CObjectRefArray& out);
