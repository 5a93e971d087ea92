// The air flood keeps its open cells in buckets by distance, newest first within a bucket:
// the order of a sorted list that inserts before equal keys, at constant cost per cell.
#include "gamedata/air_flood.h"

#include <algorithm>

#include "gamedata/path_regions.h"
#include "gamedata/path_scratch.h"
#include "gamedata/step_codes.h"

namespace {

constexpr i32 kNeverEntered = 15;
// A cell is listed again only when its distance drops, at most once per neighbour.
constexpr i32 kMaxOpenEntries = 8 * kMapCells + 1;

struct CAirOpenList {
  struct CEntry {
    i32 cell = 0;
    i32 next = -1;
  };
  i32 heads[0x10000]{};
  CEntry entries[kMaxOpenEntries]{};
  i32 used = 0;

  void Clear() {
    std::fill_n(heads, 0x10000, -1);
    used = 0;
  }
  void Push(i32 cell, u16 key) {
    entries[used] = {cell, heads[key]};
    heads[key] = used++;
  }
};
CAirOpenList airOpen;

i32 FlightClass(i32 index) { return cellMaps.flight[index] >> 12; }

// The cost of entering a cell of class to from a cell of class from.
inline u32 AirStepCost(i32 from, i32 to, i32 toIndex) {
  u32 climb = 0;
  if (to < from - 1)
    climb = u32((from - to - 1) * from * 4);
  else if (to > from + 1)
    climb = u32((to - from + 1) * from);
  const u32 occupancy = cellMaps.flier[toIndex] ? u32(std::max(4 * to, 64)) : 0;
  // A free step costs at least 1, so the step code never meets a distance of 0 short of the target.
  return u32(std::max(to, 1)) + climb + occupancy;
}

}  // namespace

u16 AirFlood(const CCellRect& world, i32 x1, i32 y1, i32 x2, i32 y2) {
  const CCellRect w = ClampToMap(world);
  if (!w.Contains(x1, y1) || !w.Contains(x2, y2)) return 0;
  u16* dist = pathScratch.distance;
  std::fill_n(dist, kMapCells, kDistanceUnvisited);
  pathScratch.windowClosed = false;
  // The ring around the world is walled up front rather than as the flood meets it.
  const CCellRect ring = ClampToMap(w.Grown(1));
  for (i32 x = ring.x0; x < ring.x1; ++x) {
    if (ring.y0 < w.y0) dist[CellIndex(x, ring.y0)] = kDistanceWall;
    if (ring.y1 > w.y1) dist[CellIndex(x, ring.y1 - 1)] = kDistanceWall;
  }
  for (i32 y = ring.y0; y < ring.y1; ++y) {
    if (ring.x0 < w.x0) dist[CellIndex(ring.x0, y)] = kDistanceWall;
    if (ring.x1 > w.x1) dist[CellIndex(ring.x1 - 1, y)] = kDistanceWall;
  }
  airOpen.Clear();
  const i32 target = CellIndex(x1, y1);
  dist[CellIndex(x2, y2)] = 0;
  airOpen.Push(CellIndex(x2, y2), 0);
  u32 best = kDistanceUnvisited;
  for (u32 key = 0; key <= best && key < 0x10000; ++key) {
    while (airOpen.heads[key] >= 0) {
      const CAirOpenList::CEntry& e = airOpen.entries[airOpen.heads[key]];
      airOpen.heads[key] = e.next;
      const i32 cell = e.cell;
      if (dist[cell] != key) continue;  // listed again since, with a smaller distance
      const i32 x = cell & 255, y = cell >> 8;
      const i32 c = FlightClass(cell);
      const bool onMapEdge = x == 0 || y == 0 || x == kMapSize - 1 || y == kMapSize - 1;
      for (i32 d = 0; d < 8; ++d) {
        if (onMapEdge && !IsCellOnMap(x + kStepDx[d], y + kStepDy[d])) continue;
        const i32 n = cell + kStepDx[d] + kStepDy[d] * kMapSize;
        // Settled cells are most neighbours; no step costs less than nothing.
        if (dist[n] <= key || dist[n] == kDistanceWall) continue;
        const i32 cn = FlightClass(n);
        if (cn == kNeverEntered || std::abs(cn - c) >= 8) continue;
        const u32 nd = key + AirStepCost(c, cn, n);
        // Distances that would reach the wall mark stay unreached rather than wrap.
        if (nd >= kDistanceWall || nd >= dist[n]) continue;
        dist[n] = u16(nd);
        airOpen.Push(n, u16(nd));
        if (n == target) best = nd;
      }
    }
  }
  return best == kDistanceUnvisited ? 0 : u16(best);
}

u64 AirStepCode(i32 x, i32 y) {
  if (!IsCellOnMap(x, y)) return 0;
  const u16* dist = pathScratch.distance;
  u32 D = dist[CellIndex(x, y)];
  u64 code = 0;
  i32 count = 0;
  while (count < kMaxCodeSteps && D != 0) {
    const i32 here = CellIndex(x, y);
    const i32 c = FlightClass(here);
    if (c == kNeverEntered) break;
    i32 next = -1;
    u32 bestDistance = D;
    for (i32 d = 0; d < 8; ++d) {
      const i32 nx = x + kStepDx[d], ny = y + kStepDy[d];
      if (!IsCellOnMap(nx, ny)) continue;
      const i32 n = CellIndex(nx, ny);
      const i32 cn = FlightClass(n);
      if (cn == kNeverEntered || std::abs(cn - c) >= 8 || !(dist[n] < bestDistance)) continue;
      if (D != dist[n] + AirStepCost(cn, c, here)) continue;
      next = d;
      bestDistance = dist[n];
    }
    if (next < 0) break;
    code |= u64(next) << (3 * count);
    ++count;
    x += kStepDx[next];
    y += kStepDy[next];
    D = bestDistance;
  }
  if (D == 0) code |= kStepCodeArrived;
  return WithStepCount(code, count);
}
