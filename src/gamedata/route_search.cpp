// The sector-graph search, the unit's cell flood inside its window and the step walk.
#include "gamedata/route_search.h"

#include <cstdlib>

#include "gamedata/path_regions.h"
#include "gamedata/path_scratch.h"
#include "gamedata/step_codes.h"

namespace {

u16 searchStamp = 0;

// The open list of the sector-graph search: a heap of nodes by distance, each node listed at
// most once (its slot is kept in the node), so it never holds more than every node.
struct CNodeHeap {
  CRegionNode* entries[kMaxRegionNodes]{};
  i32 size = 0;

  void Place(i32 i, CRegionNode* n) {
    entries[i] = n;
    n->heapSlot = i;
  }
  void Rise(i32 i) {
    CRegionNode* n = entries[i];
    while (i > 0) {
      const i32 parent = (i - 1) / 2;
      if (!(n->distance < entries[parent]->distance)) break;
      Place(i, entries[parent]);
      i = parent;
    }
    Place(i, n);
  }
  void Push(CRegionNode* n) {
    if (size >= kMaxRegionNodes) return;
    Place(size, n);
    Rise(size++);
  }
  CRegionNode* Pop() {
    CRegionNode* root = entries[0];
    root->heapSlot = -1;
    CRegionNode* last = entries[--size];
    if (size == 0) return root;
    i32 i = 0;
    for (;;) {
      const i32 left = 2 * i + 1;
      if (left >= size) break;
      i32 child = left;
      if (left + 1 < size && entries[left + 1]->distance < entries[left]->distance) child = left + 1;
      if (!(entries[child]->distance < last->distance)) break;
      Place(i, entries[child]);
      i = child;
    }
    Place(i, last);
    return root;
  }
  void Clear() {
    for (i32 i = 0; i < size; ++i) entries[i]->heapSlot = -1;
    size = 0;
  }
};
CNodeHeap openNodes;
CRegionNode* traceScratch[kMaxRegionNodes]{};

CRegionNode* ReachedNodeNearGoal(i32 x2, i32 y2, i32 z2, i32 k) {
  CRegionNode* best = nullptr;
  for (i32 dx = -1; dx <= 1; ++dx)
    for (i32 dy = -1; dy <= 1; ++dy) {
      CRegionNode* n = RegionNodeOfCell(x2 + dx, y2 + dy, z2, k);
      if (n && n->stamp == searchStamp && (!best || n->distance < best->distance)) best = n;
    }
  return best;
}

bool SameCell(i32 x1, i32 y1, i32 z1, i32 x2, i32 y2, i32 z2) { return x1 == x2 && y1 == y2 && z1 == z2; }

// Drops the route's front up to its first occurrence of node (all of it when absent).
void TrimRouteTo(CRegionRoute& route, const CRegionNode* node) {
  i32 first = 0;
  while (first < route.GetSize() && route[first].Get() != node) ++first;
  if (first == 0) return;
  const i32 kept = route.GetSize() - first;
  for (i32 i = 0; i < kept; ++i) route[i] = route[i + first];
  route.SetSize(kept);
}

// A node of a rebuilt sector has lost its links and region; a route through it is stale.
bool RouteIsCurrent(const CRegionRoute& route) {
  for (const CRefPtr<CRegionNode>& n : route)
    if (!n->IsBuilt()) return false;
  return true;
}

}  // namespace

u16 SearchStamp() { return searchStamp; }

void AdvanceSearchStamp() {
  if (++searchStamp != 0) return;
  for (i32 i = 0; i < kSectorListCount; ++i)
    for (CRefPtr<CRegionNode>& n : SectorRegionsAt(i)) n->stamp = 0;
  searchStamp = 1;
}

namespace {

// m reached at distance nd: labelled and opened when it is new to this search or nd is shorter;
// false when it kept its label.
inline bool Reach(CRegionNode& m, u32 nd) {
  if (m.stamp == searchStamp) {
    if (!(nd < m.distance)) return false;
    m.distance = nd;
    if (m.heapSlot >= 0)
      openNodes.Rise(m.heapSlot);
    else
      openNodes.Push(&m);
  } else {
    m.stamp = searchStamp;
    m.distance = nd;
    openNodes.Push(&m);
  }
  return true;
}

// With no b the search reaches everything a can reach.
u32 SearchGraph(CRegionNode& a, const CRegionNode* b) {
  AdvanceSearchStamp();
  u32 best = ~0u;
  a.distance = 0;
  a.stamp = searchStamp;
  openNodes.Clear();
  openNodes.Push(&a);
  while (openNodes.size > 0) {
    CRegionNode* n = openNodes.Pop();
    if (best < n->distance) break;
    const i32 count = n->links.GetSize();
    const u16* words = n->links.begin();
    const CRefPtr<CRegionNode>* next = n->neighbours.begin();
    for (i32 i = 0; i < count; ++i) {
      if (words[i] & kLinkDisabled) continue;
      const u32 nd = n->distance + (words[i] & kLinkCostMask);
      CRegionNode* m = next[i].Get();
      if (Reach(*m, nd) && m == b) best = nd;
    }
  }
  openNodes.Clear();
  return best == ~0u ? 0 : b->distance;
}

// The link a unit takes from m to n: false when m has none or has closed it.
bool IsWayOpen(const CRegionNode& m, const CRegionNode& n) {
  const i32 link = m.FindLink(&n);
  return link >= 0 && !(m.links[link] & kLinkDisabled);
}

// The same search rooted at the goal: each label is the node's distance to the goal along links
// open in the direction a unit drives them. Stops once the start's distance is known; false when
// the start is not reached.
bool SearchGraphToGoal(CRegionNode& goal, const CRegionNode& start) {
  AdvanceSearchStamp();
  goal.distance = 0;
  goal.stamp = searchStamp;
  openNodes.Clear();
  openNodes.Push(&goal);
  while (openNodes.size > 0) {
    CRegionNode* n = openNodes.Pop();
    if (n == &start) break;
    for (i32 i = 0; i < n->links.GetSize(); ++i) {
      CRegionNode* m = n->Neighbour(i);
      if (!IsWayOpen(*m, *n)) continue;
      const u32 nd = n->distance + (n->links[i] & kLinkCostMask);
      Reach(*m, nd);
    }
  }
  openNodes.Clear();
  return start.stamp == searchStamp;
}

// The route from a to the goal: from each node the first open link, in the links' order, that
// goes one link down the goal's distances. So the route is a matter of the node and the goal
// alone, and a route planned again from a node on it is the rest of it: a loaded game, whose
// units plan their routes again from where they stand, drives the routes the unsaved one holds.
// False, with the route left as it was, when a does not reach the goal.
bool TraceRouteToGoal(CRegionNode& a, CRegionNode& goal, CRegionRoute& route) {
  if (!SearchGraphToGoal(goal, a)) return false;
  CRegionNode* n = &a;
  route.Add(CRefPtr<CRegionNode>(n));
  while (n != &goal && route.GetSize() < kMaxRegionNodes) {
    CRegionNode* next = nullptr;
    for (i32 i = 0; i < n->links.GetSize() && !next; ++i) {
      CRegionNode* m = n->Neighbour(i);
      if (!(n->links[i] & kLinkDisabled) && m->stamp == searchStamp &&
          m->distance + (n->links[i] & kLinkCostMask) == n->distance)
        next = m;
    }
    if (!next) break;
    route.Add(CRefPtr<CRegionNode>(next));
    n = next;
  }
  return true;
}

// The route from a to the goal node, or, when a cannot reach it, to the reached node by the goal
// cell (then, with toward, on the line to it). The goal's own search comes first: most goals are
// reached, and then one search is all the route takes.
bool RouteTowardGoal(CRegionNode& a, CRegionNode* b, i32 x2, i32 y2, i32 z2, i32 k, bool toward,
                     CRegionRoute& route) {
  if (b && TraceRouteToGoal(a, *b, route)) return true;
  if (SearchGraph(a, b) == 0) {
    b = ReachedNodeNearGoal(x2, y2, z2, k);
    if (!b && toward) b = FindReachedNodeTowardGoal(a.x, a.y, x2, y2, a.Layer());
    if (!b) return false;
  }
  // The goal's distances may miss a that reaches it by a link the other way closed: a alone.
  if (!TraceRouteToGoal(a, *b, route)) route.Add(CRefPtr<CRegionNode>(&a));
  return true;
}

}  // namespace

u32 SectorGraphDistance(CRegionNode& a, CRegionNode& b) { return SearchGraph(a, &b); }

void TraceSectorRoute(CRegionNode& a, CRegionNode& b, CRegionRoute& route, u32& passageBits) {
  passageBits = 0;
  i32 count = 0;
  traceScratch[count++] = &b;
  CRegionNode* n = &b;
  u32 d = b.distance;
  while (n != &a && count < kMaxRegionNodes) {
    CRegionNode* from = nullptr;
    for (i32 i = 0; i < n->links.GetSize(); ++i) {
      CRegionNode* m = n->Neighbour(i);
      if (m->stamp == searchStamp && m->distance + (n->links[i] & kLinkCostMask) == d) {
        passageBits = passageBits << 1 | u32((n->links[i] & kLinkPassage) != 0);
        from = m;
        break;
      }
    }
    if (!from) break;
    traceScratch[count++] = from;
    n = from;
    d = from->distance;
  }
  for (i32 i = count - 1; i >= 0; --i) route.Add(CRefPtr<CRegionNode>(traceScratch[i]));
}

i32 FindSectorRoute(i32 x1, i32 y1, i32 z1, i32 x2, i32 y2, i32 z2, u32 flags, CRegionRoute& route) {
  if (SameCell(x1, y1, z1, x2, y2, z2)) {
    route.SetSize(0);
    return 0;
  }
  const i32 k = i32(flags & kRouteAmphibious);
  CRegionNode* a = RegionNodeOfCell(x1, y1, z1, k);
  if (!a || !IsCellOnMap(x2, y2)) return -1;
  CRegionNode* b = RegionNodeOfCell(x2, y2, z2, k);
  if (a == b) {
    route.Add(CRefPtr<CRegionNode>(a));
    return route.GetSize();
  }
  if (!RouteTowardGoal(*a, b, x2, y2, z2, k, false, route)) return -1;
  return route.GetSize();
}

i32 AreCellsConnected(i32 x1, i32 y1, i32 layer1, i32 x2, i32 y2, i32 layer2) {
  CRegionNode* a = RegionNodeOfCell(x1, y1, layer1, 0);
  CRegionNode* b = RegionNodeOfCell(x2, y2, layer2, 0);
  if (!a || !b) return 0;
  if (a == b) return 1;
  return SectorGraphDistance(*a, *b) != 0 ? 1 : 0;
}

CRegionNode* NearestReachedNodeInSector(i32 gx, i32 gy, const CRegionRoute& sectorList) {
  CRegionNode* best = nullptr;
  i32 bestDistance = 0;
  for (const CRefPtr<CRegionNode>& n : sectorList) {
    if (n->stamp != searchStamp) continue;
    const i32 d = OctagonalDistance(n->x - gx, n->y - gy);
    if (!best || d < bestDistance) {
      best = n.Get();
      bestDistance = d;
    }
  }
  return best;
}

CRegionNode* FindReachedNodeTowardGoal(i32 ax, i32 ay, i32 gx, i32 gy, i32 layer) {
  const i32 asx = ax >> 4, asy = ay >> 4, gsx = gx >> 4, gsy = gy >> 4;
  const i32 dx = gsx - asx, dy = gsy - asy;
  if (dx == 0 && dy == 0) return NearestReachedNodeInSector(gx, gy, SectorRegions(gsx, gsy, layer));
  const bool alongY = std::abs(dx) <= std::abs(dy);
  const i32 length = alongY ? std::abs(dy) : std::abs(dx);
  // The walk runs back from the goal's sector along the line to the start's, the start's own
  // sector last: a goal beyond a river or wall that runs through the start's sector then leads to
  // its near side there, rather than to no route and a unit that takes the order and stays put.
  for (i32 j = 0; j <= length; ++j) {
    const i32 sx = alongY ? gsx - j * dx / length : gsx - (dx > 0 ? j : -j);
    const i32 sy = alongY ? gsy - (dy > 0 ? j : -j) : gsy - j * dy / length;
    if (CRegionNode* n = NearestReachedNodeInSector(gx, gy, SectorRegions(sx, sy, layer))) return n;
  }
  return nullptr;
}

void NearestCellInRegion(i32& x, i32& y, const CRegionNode& node) {
  const i32 map = node.RegionMap();
  const u8 region = RegionNumber(node.x, node.y, map);
  i32 bestX = node.x, bestY = node.y;
  i32 best = -1;
  for (i32 cx = node.x0; cx < node.x1; ++cx)
    for (i32 cy = node.y0; cy < node.y1; ++cy) {
      if (RegionNumber(cx, cy, map) != region) continue;
      const i32 d = OctagonalDistance(cx - x, cy - y);
      if (best < 0 || d < best) {
        best = d;
        bestX = cx;
        bestY = cy;
      }
    }
  x = bestX;
  y = bestY;
}

namespace {

// The unit's flood: a cell is offered once, at the distance of the first cell that reaches it
// plus what entering it costs by its kind and marker; a cell it may never enter is marked so.
struct CUnitFloodOffer {
  i32 layer;
  const u16* kindCosts;
  const u16* markerCosts;

  u32 operator()(i32 fx, i32 fy, i32 dir, i32 nx, i32 ny, u32 d) const {
    if (!IsCellOnMap(nx, ny)) return kPassCell;
    u16& dist = CellDistance(nx, ny);
    if (dist != kDistanceUnvisited) return kPassCell;
    const u32 word = cellMaps.cellWords[CellIndex(nx, ny)];
    const u32 marker = CellObjectMarker(word, layer);
    if (marker != 4 && !IsStepOpen(fx, fy, dir, layer)) return kPassCell;
    const u32 ck = kindCosts[CellKindOnLayer(word, layer)];
    const u32 cm = markerCosts[marker];
    const u32 nd = d + ck + cm;
    if (ck == 0 || cm == 0xFFFF || nd >= 0xFFFF) {
      dist = kDistanceBlocked;  // never offered again
      return kPassCell;
    }
    return nd;
  }
};

// Whether the flood by distance leaves the step walk from (sx, sy) as the heap's would: the
// window closed, so nothing outside it is written, the target inside it, and the start not a
// cell that a marker lets the flood enter without an open step (the walk's first step from there
// may then go to a cell that only the heap's order among equal distances decides).
bool MayFloodByDistance(i32 sx, i32 sy, i32 tx, i32 ty, i32 layer, const u16* markerCosts) {
  if (!pathScratch.windowClosed || !pathScratch.window.Contains(tx, ty)) return false;
  if (!IsCellOnMap(sx, sy)) return true;
  return CellObjectMarker(cellMaps.cellWords[CellIndex(sx, sy)], layer) != 4 || markerCosts[4] == 0xFFFF;
}

}  // namespace

u16 CellFlood(i32 sx, i32 sy, i32 tx, i32 ty, i32 layer, const u16* kindCosts, const u16* markerCosts) {
  const CUnitFloodOffer offer{layer, kindCosts, markerCosts};
  if (MayFloodByDistance(sx, sy, tx, ty, layer, markerCosts)) return FloodByDistance(tx, ty, sx, sy, offer);
  return FloodFromCell(tx, ty, sx, sy, offer);
}

u64 BuildStepCode(i32 x, i32 y, i32 layer, u32 flags, i32 regionId, CRegionRoute& route) {
  u32 D = CellDistance(x, y);
  u64 code = 0;
  i32 count = 0;
  i32 i = 1;
  bool changed = false;
  const i32 routeMap = ((route[0]->flags >> 1) & 1) + 2 * layer;
  const i32 goalSx = (regionId >> 8) & 15, goalSy = (regionId >> 12) & 15;
  const i32 goalMap = i32(flags & kRouteAmphibious) + 2 * layer;
  while (count < kMaxCodeSteps) {
    i32 next = -1;
    u32 nextDistance = D;
    for (i32 dir = 0; dir < 8; ++dir) {
      const i32 nx = x + kStepDx[dir], ny = y + kStepDy[dir];
      if (!IsCellOnMap(nx, ny) || !IsStepOpen(x, y, dir, layer)) continue;
      const u32 nd = CellDistance(nx, ny);
      if (nd < nextDistance) {
        next = dir;
        nextDistance = nd;
      }
    }
    // A cell without a lower open neighbour (entered through a marker) ends the walk.
    if (next < 0) break;
    x += kStepDx[next];
    y += kStepDy[next];
    D = nextDistance;
    code |= u64(next) << (3 * count);
    CRegionNode* n = RegionNodeOfCell(x, y, layer, routeMap & 1);
    if (n && n != route[i - 1].Get()) {
      if (!(i < route.GetSize() && route[i].Get() == n)) {
        route.SetSize(i);
        route.Add(CRefPtr<CRegionNode>(n));
        changed = true;
      }
      ++i;
    }
    ++count;
    if (D == 0) {
      code |= kStepCodeArrived;
      break;
    }
    if (regionId != -1 && (x >> 4) == goalSx && (y >> 4) == goalSy &&
        RegionNumber(x, y, goalMap) == (regionId & 0xFF))
      break;
  }
  return WithStepCount(code, count) | (changed ? kStepCodeRouteChanged : 0);
}

namespace {

// The node route from a toward the goal's node (or the reached node nearest the goal), appended
// to the empty route; false when nothing toward the goal is reached.
bool PlanNodeRoute(CRegionNode& a, CRegionNode* goalNode, i32 x2, i32 y2, i32 z2, i32 k, CRegionRoute& route) {
  CRegionNode* b = goalNode;
  if (&a == b) {
    route.Add(CRefPtr<CRegionNode>(&a));
    return true;
  }
  return RouteTowardGoal(a, b, x2, y2, z2, k, true, route);
}

}  // namespace

void PlanUnitNodeRoute(i32 x1, i32 y1, i32 z1, i32 x2, i32 y2, i32 z2, u32 flags, CRegionRoute& route) {
  route.SetSize(0);
  if (SameCell(x1, y1, z1, x2, y2, z2) || !IsCellOnMap(x2, y2)) return;
  const i32 k = i32(flags & kRouteAmphibious);
  CRegionNode* a = RegionNodeOfCell(x1, y1, z1, k);
  if (a) PlanNodeRoute(*a, RegionNodeOfCell(x2, y2, z2, k), x2, y2, z2, k, route);
}

u64 FindUnitRoute(const CLevelMaps& level, i32 x1, i32 y1, i32 z1, i32 x2, i32 y2, i32 z2, u32 flags,
                  const u16* kindCosts, const u16* markerCosts, CRegionRoute& route) {
  if (SameCell(x1, y1, z1, x2, y2, z2)) {
    route.SetSize(0);
    return 0;
  }
  if (!IsCellOnMap(x2, y2)) return 0;
  const i32 k = i32(flags & kRouteAmphibious);
  CRegionNode* a = RegionNodeOfCell(x1, y1, z1, k);
  if (!a) return 0;
  TrimRouteTo(route, a);
  if (!RouteIsCurrent(route)) route.SetSize(0);
  CRegionNode* goalNode = RegionNodeOfCell(x2, y2, z2, k);
  if (route.IsEmpty() && !PlanNodeRoute(*a, goalNode, x2, y2, z2, k, route)) return 0;
  i32 tx = x2, ty = y2;
  i32 regionId = -1;
  const CCellRect window = ClampToMap(level.rect);
  if (route.GetSize() >= 3) {
    tx = route[2]->x;
    ty = route[2]->y;
    regionId = PrepareDistanceWindow(window, route[0].Get(), route[1].Get(), route[2].Get());
  } else {
    const CRegionNode& last = *route[route.GetSize() - 1];
    if (&last != goalNode) NearestCellInRegion(tx, ty, last);
    if (tx == x1 && ty == y1) {
      route.SetSize(0);
      return 0;
    }
    PrepareDistanceWindow(window, route[0].Get(), route.GetSize() > 1 ? route[1].Get() : nullptr, nullptr);
  }
  if (CellFlood(x1, y1, tx, ty, z1, kindCosts, markerCosts) == 0) return 0;
  return BuildStepCode(x1, y1, z1, flags, regionId, route);
}
