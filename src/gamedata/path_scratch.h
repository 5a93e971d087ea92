// The scratch of the path-finding floods: the distance map and the cell heap. One caller at a
// time on the logic thread; both are sized for a flood over every cell of the map, so no
// flood ever needs more room.
#pragma once

#include "gamedata/cell_maps.h"
#include "gamedata/path_regions.h"
#include "platform/types.h"

inline constexpr u16 kDistanceUnvisited = 0xFFFF;
inline constexpr u16 kDistanceWall = 0xFEFE;
inline constexpr u16 kDistanceBlocked = 0xFFFE;

struct CCellHeapEntry {
  u8 x = 0;
  u8 y = 0;
  u16 key = 0;
};

// A binary heap with the smallest key at the root. Its tie rules decide which of two equally
// distant cells a flood settles first, so they are kept exactly: a pushed entry rises while
// strictly smaller than its parent; the sifted entry falls while a child is strictly
// smaller, taking the right child only when it is strictly smaller than the left.
class CCellHeap {
 public:
  void Clear() { size = 0; }
  bool IsEmpty() const { return size == 0; }
  // Every cell is pushed at most once per flood, so the heap never fills.
  void Push(i32 x, i32 y, u16 key) {
    i32 i = size++;
    while (i > 0) {
      const i32 parent = (i - 1) / 2;
      if (!(key < entries[parent].key)) break;
      entries[i] = entries[parent];
      i = parent;
    }
    entries[i] = {u8(x), u8(y), key};
  }
  CCellHeapEntry Pop() {
    const CCellHeapEntry root = entries[0];
    const CCellHeapEntry last = entries[--size];
    i32 i = 0;
    for (;;) {
      const i32 left = 2 * i + 1;
      if (left >= size) break;
      // Chosen without a branch: which child wins is as good as random.
      const i32 right = left + 1;
      const i32 child = left + i32((right < size) & (entries[right].key < entries[left].key));
      if (!(entries[child].key < last.key)) break;
      entries[i] = entries[child];
      i = child;
    }
    if (size > 0) entries[i] = last;
    return root;
  }

 private:
  // One spare past the last, which the sift reads (and ignores) beside a last left child.
  CCellHeapEntry entries[kMapCells + 1]{};
  i32 size = 0;
};

struct CPathScratch {
  u16 distance[kMapCells]{};
  CCellHeap heap;
};
extern CPathScratch pathScratch;

inline u16& CellDistance(i32 x, i32 y) { return pathScratch.distance[CellIndex(x, y)]; }

inline constexpr u32 kPassCell = 0x10000;

// A heap flood from (x, y) that answers the distance of (gx, gy) when it first reaches it, 0
// when it never does. offer(fromX, fromY, dir, nx, ny, d) gives the neighbour's distance, or
// kPassCell or more to leave it.
template <class Offer>
u16 FloodFromCell(i32 x, i32 y, i32 gx, i32 gy, Offer&& offer) {
  CCellHeap& heap = pathScratch.heap;
  heap.Clear();
  CellDistance(x, y) = 0;
  heap.Push(x, y, 0);
  while (!heap.IsEmpty()) {
    const CCellHeapEntry top = heap.Pop();
    const u32 d = CellDistance(top.x, top.y);
    for (i32 dir = 0; dir < 8; ++dir) {
      const i32 nx = top.x + kStepDx[dir], ny = top.y + kStepDy[dir];
      const u32 nd = offer(top.x, top.y, dir, nx, ny, d);
      if (nd >= kPassCell) continue;
      heap.Push(nx, ny, u16(nd));
      CellDistance(nx, ny) = u16(nd);
      if (nx == gx && ny == gy) return u16(nd);
    }
  }
  return 0;
}
