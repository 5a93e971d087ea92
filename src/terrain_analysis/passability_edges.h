// Passability edges of both layers, the neighbourhood refinement of cell kinds, and the
// removal of small closed areas.
#pragma once

#include "platform/types.h"
#include "gamedata/cell_maps.h"

inline constexpr u32 kEdgeNorth = 0x10;
inline constexpr u32 kEdgeWest = 0x20;
inline constexpr u32 kEdgeNorthWest = 0x40;
inline constexpr u32 kEdgeNorthEast = 0x80;
inline constexpr u32 kLayer0Edges = 0xF0;
inline constexpr u32 kOccupancyBlocked = 4;

// Both ends inclusive. Answers 1 when a processed cell ends with an edge open.
i32 UpdatePassabilityEdges(CLevelMaps& level, i32 x0, i32 y0, i32 x1, i32 y1);
// Upper ends exclusive. Answers 1.
i32 UpdateTunnelLinks(CLevelMaps& level, i32 x0, i32 y0, i32 x1, i32 y1);
// Both ends inclusive; refines the rectangle grown by window / 2 (windows up to 5).
void RefineCellKinds(CLevelMaps& level, i32 x0, i32 y0, i32 x1, i32 y1, i32 window);
// Both ends inclusive; pockets of at most minimumArea cells become kind 14 (water) or 15.
// Answers 1 when it closed an area.
i32 RemoveSmallAreas(CLevelMaps& level, i32 x0, i32 y0, i32 x1, i32 y1, i32 minimumArea);
