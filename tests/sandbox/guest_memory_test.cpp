// Guest regions: placement, permissions, the cap, page-crossing access and the host path.
#include "sandbox/guest_memory.h"

#include <gtest/gtest.h>

namespace {

using sandbox::GuestMemory;
using sandbox::kExecute;
using sandbox::kPageSize;
using sandbox::kRead;
using sandbox::kWrite;

// Checks where guest regions are placed, which accesses their permissions let through and how the
// cap counts them. Guest-side reads, writes and fetches obey the permissions, while HostWrite
// passes over them but still may not leave the region. The tests build their own memories; the
// change hook and its test share the counter codeChanges.
TEST(GuestMemoryTest, RegionsAreZeroedAndSeparatedByUnmappedGuards) {
  GuestMemory memory(1 << 20);
  const u32 a = memory.Map(100, kRead | kWrite);
  const u32 b = memory.Map(kPageSize, kRead | kWrite);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(a % kPageSize, 0u);
  EXPECT_GE(b, a + kPageSize + sandbox::kGuardSize);
  u32 word = 1;
  // The 100 bytes asked for take a whole page, so its last word is readable and zero.
  EXPECT_TRUE(memory.Read32(a + kPageSize - 4, word));
  EXPECT_EQ(word, 0u);
  EXPECT_FALSE(memory.Read32(a + kPageSize, word));
  EXPECT_FALSE(memory.IsMapped(0));
  EXPECT_EQ(memory.MappedBytes(), 2 * kPageSize);
}

TEST(GuestMemoryTest, PermissionsAreCheckedOnEveryAccess) {
  GuestMemory memory(1 << 20);
  const u32 readOnly = memory.Map(kPageSize, kRead);
  const u32 code = memory.Map(kPageSize, kRead | kExecute);
  const u32 writable = memory.Map(kPageSize, kRead | kWrite);
  EXPECT_FALSE(memory.Write8(readOnly, 1));
  EXPECT_FALSE(memory.Write32(code, 1));
  EXPECT_TRUE(memory.Write16(writable + 10, 0xBEEF));
  u8 bytes[4];
  // A fetch running past the region returns the bytes that exist, here 2 of 4, instead of failing.
  EXPECT_EQ(memory.Fetch(code + kPageSize - 2, bytes, 4), 2u);
  EXPECT_EQ(memory.Fetch(writable, bytes, 4), 0u);
  EXPECT_EQ(memory.Map(kPageSize, kWrite | kExecute), 0u);
  EXPECT_TRUE(memory.HostWrite(code, "\x90", 1));
  EXPECT_TRUE(memory.HostWrite(readOnly, "x", 1));
  EXPECT_FALSE(memory.HostWrite(readOnly + kPageSize - 1, "xy", 2));
}

TEST(GuestMemoryTest, AccessesMayCrossPagesOfOneRegionOnly) {
  GuestMemory memory(1 << 20);
  const u32 base = memory.Map(2 * kPageSize, kRead | kWrite);
  // Two bytes land on each page. Little-endian order puts the low half, 0x3344, at the end of the
  // first page.
  ASSERT_TRUE(memory.Write32(base + kPageSize - 2, 0x11223344));
  u16 low, high;
  ASSERT_TRUE(memory.Read16(base + kPageSize - 2, low));
  ASSERT_TRUE(memory.Read16(base + kPageSize, high));
  EXPECT_EQ(low, 0x3344);
  EXPECT_EQ(high, 0x1122);
  // Half of this word lies past the region. The write must fail as a whole, so the last word stays
  // zero.
  EXPECT_FALSE(memory.Write32(base + 2 * kPageSize - 2, 1));
  u32 untouched;
  ASSERT_TRUE(memory.Read32(base + 2 * kPageSize - 4, untouched));
  EXPECT_EQ(untouched, 0u);
  // Address plus size wraps past 32 bits here, and the wrapped end must not count as inside a
  // region.
  EXPECT_FALSE(memory.Read32(0xFFFFFFFE, untouched));
}

TEST(GuestMemoryTest, FixedPlacementRefusesOverlapAndTheCap) {
  GuestMemory memory(4 * kPageSize);
  EXPECT_TRUE(memory.MapAt(0x10000000, 2 * kPageSize, kRead));
  EXPECT_FALSE(memory.MapAt(0x10001000, kPageSize, kRead));
  EXPECT_FALSE(memory.MapAt(0x20000010, kPageSize, kRead));
  EXPECT_FALSE(memory.MapAt(0, kPageSize, kRead));
  EXPECT_FALSE(memory.MapAt(0x7EFFF000, 2 * kPageSize, kRead));
  // Two of the cap's four pages are taken, so three more are refused and two fit exactly.
  EXPECT_FALSE(memory.MapAt(0x20000000, 3 * kPageSize, kRead));
  EXPECT_TRUE(memory.MapAt(0x20000000, 2 * kPageSize, kRead));
  u32 start, size;
  ASSERT_TRUE(memory.RegionOf(0x20001FFF, start, size));
  EXPECT_EQ(start, 0x20000000u);
  EXPECT_EQ(size, 2 * kPageSize);
  EXPECT_TRUE(memory.Unmap(0x10000000));
  EXPECT_FALSE(memory.IsMapped(0x10000000));
  EXPECT_EQ(memory.MappedBytes(), 2 * kPageSize);
  EXPECT_FALSE(memory.Unmap(0x10000000));
}

int codeChanges = 0;

TEST(GuestMemoryTest, ChangesToExecutableBytesAreAnnounced) {
  GuestMemory memory(1 << 20);
  codeChanges = 0;
  memory.SetCodeChangeHook([](void*) { ++codeChanges; }, nullptr);
  const u32 data = memory.Map(kPageSize, kRead | kWrite);
  const u32 code = memory.Map(kPageSize, kRead | kExecute);
  // The writable data page announced nothing; mapping the executable one counts once.
  EXPECT_EQ(codeChanges, 1);
  memory.HostWrite(data, "x", 1);
  EXPECT_EQ(codeChanges, 1);
  memory.HostWrite(code, "x", 1);
  EXPECT_EQ(codeChanges, 2);
  memory.Unmap(code);
  EXPECT_EQ(codeChanges, 3);
}

}  // namespace
