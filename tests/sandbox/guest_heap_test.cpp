// The text heap: first fit, reuse after free, merging and exhaustion.
#include "sandbox/guest_heap.h"

#include <gtest/gtest.h>

namespace {

using sandbox::GuestHeap;
using sandbox::GuestMemory;

// Drives the guest text heap through allocation, release and exhaustion, on memory each test
// builds for itself. Create must succeed before anything is allocated, and a request that cannot
// be met is answered with address 0.
TEST(GuestHeapTest, AllocatesFirstFitAndMergesFreedNeighbours) {
  GuestMemory memory(1 << 20);
  GuestHeap heap;
  ASSERT_TRUE(heap.Create(memory, 4096));
  const u32 a = heap.Allocate(10);
  const u32 b = heap.Allocate(3);
  const u32 c = heap.Allocate(100);
  EXPECT_EQ(a, heap.Base());
  // Sizes round up to multiples of 8: 10 takes 16 bytes, 3 takes 8 and 100 takes 104.
  EXPECT_EQ(b, a + 16);
  EXPECT_EQ(c, b + 8);
  EXPECT_TRUE(heap.Free(b));
  EXPECT_FALSE(heap.Free(b));
  EXPECT_FALSE(heap.Free(b + 1));
  EXPECT_EQ(heap.Allocate(8), b);
  EXPECT_TRUE(heap.Free(a));
  EXPECT_TRUE(heap.Free(b));
  // Neither freed block holds 24 bytes alone; merged, 16 + 8 fit exactly.
  EXPECT_EQ(heap.Allocate(24), a);
  EXPECT_EQ(heap.UsedBytes(), 24u + 104u);
}

TEST(GuestHeapTest, RefusesWhatDoesNotFit) {
  GuestMemory memory(1 << 20);
  GuestHeap heap;
  ASSERT_TRUE(heap.Create(memory, 4096));
  EXPECT_EQ(heap.Allocate(0), 0u);
  EXPECT_EQ(heap.Allocate(4097), 0u);
  EXPECT_NE(heap.Allocate(4096), 0u);
  EXPECT_EQ(heap.Allocate(1), 0u);
  GuestMemory small(4096);
  GuestHeap tooLarge;
  EXPECT_FALSE(tooLarge.Create(small, 8192));
}

}  // namespace
