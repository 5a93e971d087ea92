// The scratch of the path-finding floods: the distance map, the cell heap and the distance
// buckets. One caller at a time on the logic thread; all are sized for a flood over every cell
// of the map, so no flood ever needs more room.
#pragma once

#include <bit>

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

// The cells of a flood by distance, each distance a bucket: pushes and pops cost the same
// whatever the number of cells in flight. Cells of one distance come out in no promised order,
// and the distances never below the last one popped (every step costs at least 1).
class CCellBuckets {
 public:
  void Clear() {
    // Only the marks say which buckets hold cells; a bucket is started afresh when marked.
    for (u64 summaryWord = summary; summaryWord;) {
      const i32 w = std::countr_zero(summaryWord);
      summaryWord &= summaryWord - 1;
      for (u64 group = groups[w]; group;) {
        const i32 g = std::countr_zero(group);
        group &= group - 1;
        marks[w * 64 + g] = 0;
      }
      groups[w] = 0;
    }
    summary = 0;
    used = 0;
    current = 0;
  }
  bool IsEmpty() const { return summary == 0; }
  void Push(i32 x, i32 y, u16 key) {
    const i32 e = used++;
    cells[e] = u16(y << 8 | x);
    u64& mark = marks[key >> 6];
    const u64 bit = u64(1) << (key & 63);
    next[e] = (mark & bit) ? heads[key] : -1;
    heads[key] = e;
    if (!mark) {
      groups[key >> 12] |= u64(1) << ((key >> 6) & 63);
      summary |= u64(1) << (key >> 12);
    }
    mark |= bit;
  }
  // The cell of the lowest distance held; its distance is the cell's own entry in the map.
  CCellHeapEntry Pop() {
    const u16 key = LowestKey();
    const i32 e = heads[key];
    heads[key] = next[e];
    if (next[e] < 0) Unmark(key);
    current = key;
    return {u8(cells[e] & 0xFF), u8(cells[e] >> 8), key};
  }

 private:
  u16 LowestKey() const {
    // Below the distance last popped every bucket is empty, so the search starts there.
    const i32 word = current >> 6;
    if (const u64 rest = marks[word] >> (current & 63)) return u16(current + std::countr_zero(rest));
    const i32 w = word >> 6;
    const u64 laterWords = (word & 63) == 63 ? 0 : groups[w] >> ((word & 63) + 1) << ((word & 63) + 1);
    i32 found;
    if (laterWords) {
      found = w * 64 + std::countr_zero(laterWords);
    } else {
      const u64 laterGroups = summary >> (w + 1) << (w + 1);
      const i32 g = std::countr_zero(laterGroups);
      found = g * 64 + std::countr_zero(groups[g]);
    }
    return u16(found * 64 + std::countr_zero(marks[found]));
  }
  void Unmark(u16 key) {
    u64& mark = marks[key >> 6];
    mark &= ~(u64(1) << (key & 63));
    if (mark) return;
    u64& group = groups[key >> 12];
    group &= ~(u64(1) << ((key >> 6) & 63));
    if (!group) summary &= ~(u64(1) << (key >> 12));
  }

  static constexpr i32 kKeys = 0x10000;
  // One bit a distance, one a word of them, one a group of words.
  u64 marks[kKeys / 64]{};
  u64 groups[kKeys / 4096]{};
  u64 summary = 0;
  i32 heads[kKeys]{};
  // Every cell is pushed at most once per flood.
  i32 next[kMapCells]{};
  u16 cells[kMapCells]{};
  i32 used = 0;
  u16 current = 0;
};

struct CPathScratch {
  u16 distance[kMapCells]{};
  CCellHeap heap;
  CCellBuckets buckets;
  // The open inner box of the last prepared window, and whether its wall frame closes it on
  // every side that does not lie on the map's edge (a frame cut short by the level's edge
  // leaves the cells beyond to whatever an earlier flood wrote there).
  CCellRect window{};
  bool windowClosed = false;
};
extern CPathScratch pathScratch;

inline u16& CellDistance(i32 x, i32 y) { return pathScratch.distance[CellIndex(x, y)]; }

inline constexpr u32 kPassCell = 0x10000;

// The flood from (x, y) over the cells the queue gives, the lowest distance first, answering
// the distance of (gx, gy) when it first reaches it, 0 when it never does. offer(fromX, fromY,
// dir, nx, ny, d) gives the neighbour's distance, or kPassCell or more to leave it.
template <class Queue, class Offer>
u16 FloodCells(Queue& queue, i32 x, i32 y, i32 gx, i32 gy, Offer&& offer) {
  queue.Clear();
  CellDistance(x, y) = 0;
  queue.Push(x, y, 0);
  while (!queue.IsEmpty()) {
    const CCellHeapEntry top = queue.Pop();
    const u32 d = top.key;
    // Unrolled, each direction's step test folds to one bit of one cell word.
#pragma GCC unroll 8
    for (i32 dir = 0; dir < 8; ++dir) {
      const i32 nx = top.x + kStepDx[dir], ny = top.y + kStepDy[dir];
      const u32 nd = offer(top.x, top.y, dir, nx, ny, d);
      if (nd >= kPassCell) continue;
      queue.Push(nx, ny, u16(nd));
      CellDistance(nx, ny) = u16(nd);
      if (nx == gx && ny == gy) return u16(nd);
    }
  }
  return 0;
}

// The flood by the heap, whose tie rules decide which of the cells of one distance goes first.
template <class Offer>
u16 FloodFromCell(i32 x, i32 y, i32 gx, i32 gy, Offer&& offer) {
  return FloodCells(pathScratch.heap, x, y, gx, gy, offer);
}

// The same flood as FloodFromCell, its cells taken by distance from the buckets: each cell's
// distance is the least over the steps that reach it, as the heap gives it, since every step's
// cost lies in the cell it enters. Only which of several cells of one distance goes first may
// differ, so when (gx, gy) is reached the map holds the same distance for every cell up to the
// one that reached it, and the cells beyond may differ; a walk down the distances from (gx, gy)
// along open steps meets none of those.
template <class Offer>
u16 FloodByDistance(i32 x, i32 y, i32 gx, i32 gy, Offer&& offer) {
  return FloodCells(pathScratch.buckets, x, y, gx, gy, offer);
}
