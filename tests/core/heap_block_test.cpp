// The plain block holder and the saved array of 32-bit values: what their stream slots
// write, and the grow-by a load keeps.
#include "core/heap_block.h"

#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "support/holder_bytes.h"
#include "support/stream_buffers.h"

namespace {

using namespace testing_support;

// Runs the holder's Save against a growing memory buffer and returns what landed there, so a
// holder whose slot writes nothing yields an empty vector.
std::vector<u8> SavedThroughSlot(CSerializable& holder) {
  OwnedBuffer buffer;
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    EXPECT_TRUE(holder.Save(out));
    // The stream holds small writes in its own buffer, so these few bytes reach the caller's
    // memory only through Close.
    out.Close();
  }
  return buffer.Bytes();
}

TEST(HeapBlock, OnlyTheIntArrayIsWrittenThroughItsSlots) {
  CHeapBlock block;
  block.SetSize(0, 5);
  block.Add(1);
  block.Add(2);
  EXPECT_TRUE(SavedThroughSlot(block).empty());
  CIntArray values;
  values.SetSize(0, 5);
  values.Add(1);
  values.Add(0xFFFFFFFE);
  EXPECT_EQ(SavedThroughSlot(values), IntArrayBytes(5, {1, 0xFFFFFFFE}));

  OwnedBuffer buffer(IntArrayBytes(3, {4}));
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  EXPECT_TRUE(block.Load(in));
  // Still the two values added above, not the single 4 held in the stream. The next read then gets
  // 1, the count that opens the saved array, which shows that the load left the stream position
  // alone.
  EXPECT_EQ(block.GetSize(), 2) << "the block's load reads nothing";
  u32 first = 0;
  in.ReadU32(first);
  EXPECT_EQ(first, 1u);
}

TEST(HeapBlock, AnIntArrayLoadedWithGrowByMinusOneKeepsItsOwn) {
  struct Case {
    u32 savedGrowBy = 0;
    i32 growBy = 0;
  };
  // A saved 0xFFFFFFFF is -1 and leaves the array's own 6 in place, while a saved 2 replaces it.
  // Either way the 77 added beforehand must give way to the loaded 8 and 9.
  for (const Case& c : {Case{0xFFFFFFFF, 6}, Case{2, 2}}) {
    OwnedBuffer buffer(IntArrayBytes(c.savedGrowBy, {8, 9}));
    CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
    CIntArray values;
    values.SetSize(0, 6);
    values.Add(77);
    ASSERT_TRUE(values.Load(in));
    EXPECT_EQ(values.GetGrowBy(), c.growBy) << c.savedGrowBy;
    ASSERT_EQ(values.GetSize(), 2);
    EXPECT_EQ(values[0], 8u);
    EXPECT_EQ(values[1], 9u);
  }
}

}  // namespace
