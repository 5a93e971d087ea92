// The flood's distance buckets: cells come out lowest distance first, as from the cell heap,
// whichever words and groups of the marks the distances fall in, and a flood stopped halfway
// leaves nothing behind for the next.
#include <gtest/gtest.h>

#include <vector>

#include "gamedata/path_scratch.h"

namespace {

// Pushes as a flood does: each popped cell's distance plus a step cost from the table, in turn,
// up to `pops` pops or until empty; the popped distances in order.
template <class Queue>
std::vector<u16> FloodOrder(Queue& queue, const std::vector<u16>& steps, i32 pops) {
  std::vector<u16> order;
  queue.Clear();
  queue.Push(0, 0, 0);
  size_t next = 0;
  i32 pushed = 1;
  while (!queue.IsEmpty() && i32(order.size()) < pops) {
    const CCellHeapEntry top = queue.Pop();
    order.push_back(top.key);
    for (i32 k = 0; k < 3 && pushed < 4000; ++k, ++pushed) {
      const u32 key = u32(top.key) + steps[next++ % steps.size()];
      if (key < 0xFFFF) queue.Push(pushed & 255, (pushed >> 8) & 255, u16(key));
    }
  }
  return order;
}

TEST(PathBuckets, CellsComeOutByDistanceAsFromTheHeap) {
  struct Case {
    const char* name;
    std::vector<u16> steps;
  } cases[] = {
      {"unit steps", {1}},
      {"ground and crowd", {4, 5, 3, 64, 6, 256, 4, 4096, 5}},
      // Past a word of 64 distances, a group of 4,096 and up to the last distance.
      {"long steps", {63, 64, 65, 4095, 4096, 4097, 20000}},
      {"many equal", {2, 2, 2, 0x7000}},
  };
  static CCellHeap heap;
  CCellBuckets& buckets = pathScratch.buckets;
  for (const Case& c : cases) {
    // Stopped early first, so the full run starts from buckets a flood left half used.
    for (i32 pops : {7, 100000}) {
      const std::vector<u16> fromHeap = FloodOrder(heap, c.steps, pops);
      const std::vector<u16> fromBuckets = FloodOrder(buckets, c.steps, pops);
      EXPECT_EQ(fromBuckets, fromHeap) << c.name << " after " << pops;
    }
  }
  buckets.Clear();
  EXPECT_TRUE(buckets.IsEmpty());
}

}  // namespace
