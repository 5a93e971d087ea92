// Fixed pools: slot order of fresh blocks, last freed first reused, foreign slots, the limit.
#include "core/fixed_pool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/crash_child.h"

namespace {

struct Slot {
  u32 block;
  u32 index;
};

Slot Where(const CFixedPool& pool, void* slot) {
  Slot at{~0u, ~0u};
  EXPECT_TRUE(pool.Locate(slot, &at.block, &at.index));
  return at;
}

TEST(FixedPool, FreshBlocksHandOutSlotsInAscendingOrder) {
  CFixedPool pool(24, false);
  void* first = pool.Alloc(24);
  void* second = pool.Alloc(24);
  EXPECT_EQ(Where(pool, first).index, 0u);
  EXPECT_EQ(Where(pool, second).index, 1u);
  EXPECT_EQ(static_cast<u8*>(second) - static_cast<u8*>(first), 24);
  EXPECT_EQ(pool.GetLiveCount(), 2);
  EXPECT_EQ(pool.GetBlockCount(), 1);
}

TEST(FixedPool, TheFirstBlockWithAFreeSlotGivesItsLastFreedSlot) {
  CFixedPool pool(8, false);
  std::vector<void*> slots;
  for (u32 n = 0; n < kPoolBlockSlots + 10; ++n) slots.push_back(pool.Alloc(8));
  ASSERT_EQ(pool.GetBlockCount(), 2);
  pool.Free(slots[7]);
  pool.Free(slots[3]);
  // Block 1 has free slots, block 0 is scanned first; its stack gives 3 before 7.
  Slot a = Where(pool, pool.Alloc(8));
  Slot b = Where(pool, pool.Alloc(8));
  Slot c = Where(pool, pool.Alloc(8));
  EXPECT_EQ(a.block, 0u);
  EXPECT_EQ(a.index, 3u);
  EXPECT_EQ(b.block, 0u);
  EXPECT_EQ(b.index, 7u);
  EXPECT_EQ(c.block, 1u);
  EXPECT_EQ(c.index, 10u);
}

TEST(FixedPool, ZeroFillDecidesWhetherOldBytesSurvive) {
  for (bool zero : {false, true}) {
    CFixedPool pool(16, zero);
    void* slot = pool.Alloc(16);
    std::memset(slot, 0xAB, 16);
    pool.Free(slot);
    u8* again = static_cast<u8*>(pool.Alloc(16));
    ASSERT_EQ(again, slot);
    EXPECT_EQ(again[5], zero ? 0 : 0xAB) << zero;
  }
}

TEST(FixedPool, ForeignSlotsAndDoubleFreesLeaveThePoolAlone) {
  CFixedPool pool(8, false);
  void* slot = pool.Alloc(8);
  u64 outside = 0;
  pool.Free(&outside);
  pool.Free(nullptr);
  EXPECT_EQ(pool.GetLiveCount(), 1);
  pool.Free(slot);
  EXPECT_EQ(pool.GetLiveCount(), 0);
}

TEST(FixedPool, AnExhaustedPoolAnswersNullWithoutWrapping) {
  CFixedPool pool(1, false);
  u32 count = 0;
  while (pool.Alloc(1)) ++count;
  EXPECT_EQ(count, kPoolMaxBlocks * kPoolBlockSlots);
  EXPECT_EQ(pool.GetBlockCount(), kPoolMaxBlocks);
  EXPECT_EQ(pool.GetLiveCount(), kPoolMaxBlocks * kPoolBlockSlots);
  EXPECT_EQ(pool.Alloc(1), nullptr);
}

// A pool first used after the game's end was put in an exit handler, as the pools of objects
// that only a running game makes are: the handler's release still frees into a live pool (the
// address sanitizer, which these tests run under in CI, reports a pool already destroyed).
CFixedPool& LatePool() {
  static CFixedPool& pool = MakeLastingPool(32, true);
  return pool;
}

void* lateSlot = nullptr;

// As a holder's release does: the object's count is read in its slot, then the slot goes.
void FreeLateSlotAtExit() {
  volatile u32* count = static_cast<volatile u32*>(lateSlot);
  const u32 left = *count - 1;
  *count = left;
  if (left != 0) _exit(4);
  LatePool().Free(lateSlot);
  _exit(LatePool().GetLiveCount() == 0 ? 0 : 3);
}

void ExitWhileASlotIsHeld() {
  std::atexit(FreeLateSlotAtExit);
  lateSlot = LatePool().Alloc(32);
  if (!lateSlot) std::exit(2);
  *static_cast<u32*>(lateSlot) = 1;
  std::exit(0);
}

TEST(FixedPool, ALastingPoolTakesBackASlotFreedByAnExitHandler) {
  const testing_support::ChildEnd end = testing_support::RunCrashingChild(&ExitWhileASlotIsHeld);
  EXPECT_FALSE(end.signalled) << end.signal;
  EXPECT_EQ(end.exitCode, 0) << "2: no slot, 3: the slot is still counted live, 4: its bytes changed";
}

}  // namespace
