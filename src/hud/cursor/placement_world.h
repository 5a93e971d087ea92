// The level and the player bit a placement is judged for, and the rows a view-aligned drag
// frame covers.
#pragma once

#include "core/base_objects.h"
#include "core/object_ref_array.h"
#include "hud/cursor/cell_marks.h"
#include "platform/types.h"

class CPlayer;

// The mine rules of the player's miners in the selection: land (0x01), water (0x02) and class-5
// ground (0x04) as their kinds allow; 0x05 when none is selected.
u8 SelectedMinerFlags(CObjectRefArray** selection, const CPlayer* player);

// The player's level rectangle, border and player bit; without a player or level the whole
// map, no border, nothing masked.
CMarkWorld PlacementWorldOf(const CPlayer* player);

// For each of the 256 map rows, the first and last cell the frame between the corner cells
// (x1, y1) and (x2, y2), turned to the view angle, covers; -1, -1 for rows it misses. Its corners
// are clamped into rect.
void ComputeFrameRows(const CCellRect& rect, i32 x1, i32 y1, i32 x2, i32 y2, u32 angle, i32 rows[256][2]);
