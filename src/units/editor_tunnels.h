// The level editor's tunnel tools on layer 1 of the current level: the start test of its
// cursor, the traces that show which cells of a planned line can be dug, and the dig itself.
// They run outside ticks and keep nothing between calls.
// Tile bytes below 0x40 are tunnel tiles (high nibble the set, low nibble the variant);
// 0x40 is no tunnel and 0x41 ground where no tunnel may go.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "platform/types.h"

inline constexpr u8 kTunnelTileNone = 0x40;
inline constexpr u8 kTunnelTileForbidden = 0x41;
// The layer-1 floor of a tunnel cell, and of a cell without one.
inline constexpr u16 kTunnelFloor = 2048;
inline constexpr u16 kUndugFloor = 2560;

// 1 when layer is 1 and the cell, not yet tunnel nor forbidden, has a tunnel edge neighbour;
// neighbours off the map count as no tunnel.
i32 CanStartTunnelAt(i32 x, i32 y, i32 layer);

// Both ends on layer 1 (else 0): out holds the line's cells with code 1 where a tunnel can be
// dug, 0 for cells already dug and for a forbidden cell and every cell after it.
i32 TraceWideTunnelLine(const CMapPos& from, const CMapPos& to, CMapPosArray& out);
i32 TraceNarrowTunnelLine(const CMapPos& from, const CMapPos& to, CMapPosArray& out);

// Digs the traced line with tiles of tile's set, the variants counting up from tile's along
// the line and the end cells (two at each end of a wide line) keeping tile itself. A tile
// byte of 0x40 or more is no tunnel tile: 0 and nothing changes.
i32 DigWideTunnelLine(i32 x1, i32 y1, i32 x2, i32 y2, u8 tile);
i32 DigNarrowTunnelLine(i32 x1, i32 y1, i32 x2, i32 y2, u8 tile);
