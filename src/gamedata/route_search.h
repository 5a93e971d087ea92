// Route search over the region graph: the node route between two cells, and for a unit the
// next step code, flooding cells only inside the two or three nodes ahead. Deterministic and
// free of allocation once a route array has grown to its length; one caller at a time.
#pragma once

#include "core/ref_ptr_array.h"
#include "gamedata/cell_maps.h"
#include "gamedata/region_node.h"
#include "platform/types.h"

using CRegionRoute = CRefPtrArray<CRegionNode>;

// Bit 0 of a request's flags: region map 1 (amphibious) instead of map 0.
inline constexpr u32 kRouteAmphibious = 1;

// Every sector-graph search takes a new stamp; at the wrap every node's stamp is cleared.
u16 SearchStamp();
void AdvanceSearchStamp();

// Dijkstra from a over the enabled links; b's distance, 0 when b is not reached. Every node
// reached keeps the current stamp and its distance.
u32 SectorGraphDistance(CRegionNode& a, CRegionNode& b);
// Appends the chain a..b of the last search to the route (a first).
void TraceSectorRoute(CRegionNode& a, CRegionNode& b, CRegionRoute& route, u32& passageBits);
// The node route between two cells, appended to the (empty) route: the node count, 0 for the
// same cell, -1 when there is none. An unreachable goal routes to the nearest reached node.
i32 FindSectorRoute(i32 x1, i32 y1, i32 z1, i32 x2, i32 y2, i32 z2, u32 flags, CRegionRoute& route);
// 1 when both cells lie in the same or linked regions of region map 0 of their layers; a cell
// in no region is connected to nothing, itself included.
i32 AreCellsConnected(i32 x1, i32 y1, i32 layer1, i32 x2, i32 y2, i32 layer2);
// The unit's next step code towards (x2, y2); the route is kept between calls.
// kindCosts: 16 costs by cell kind (0 impassable); markerCosts: 8 by object marker (0xFFFF
// impassable).
u64 FindUnitRoute(const CLevelMaps& level, i32 x1, i32 y1, i32 z1, i32 x2, i32 y2, i32 z2, u32 flags,
                  const u16* kindCosts, const u16* markerCosts, CRegionRoute& route);

// The node route a unit's route search plans when it holds none: from the cell's node toward
// the goal's, the same nodes the search would keep (empty when there is none). While the region
// graph stands as it was, the nodes a held route still has ahead of the unit are these: the
// trace back from the goal picks the same links from any node on the route.
void PlanUnitNodeRoute(i32 x1, i32 y1, i32 z1, i32 x2, i32 y2, i32 z2, u32 flags, CRegionRoute& route);

CRegionNode* FindReachedNodeTowardGoal(i32 ax, i32 ay, i32 gx, i32 gy, i32 layer);
CRegionNode* NearestReachedNodeInSector(i32 gx, i32 gy, const CRegionRoute& sectorList);
void NearestCellInRegion(i32& x, i32& y, const CRegionNode& node);
// Distance of (sx, sy) from (tx, ty) over the prepared window; 0 when not reached.
u16 CellFlood(i32 sx, i32 sy, i32 tx, i32 ty, i32 layer, const u16* kindCosts, const u16* markerCosts);
u64 BuildStepCode(i32 x, i32 y, i32 layer, u32 flags, i32 regionId, CRegionRoute& route);
