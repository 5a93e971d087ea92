// The strike page's entries: kept in ascending record ids, unsigned, and streamed as their count,
// grow-by and one building reference each.
#include <gtest/gtest.h>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "hud/tabs/strike_entries.h"
#include "data_writers/le_bytes.h"
#include "support/stream_buffers.h"

namespace {

using testing_support::OwnedBuffer;

// Sets only the record id. The building reference stays unset, which is why the saved list below
// holds null references.
CStrikeBuildingEntry Entry(u32 recordId) {
  CStrikeBuildingEntry entry;
  entry.recordId = recordId;
  return entry;
}

TEST(StrikeEntriesTest, EntriesStandInAscendingRecordIdsComparedUnsigned) {
  CStrikeBuildingArray entries;
  // The ids go in out of order so that the insertion has to sort them. Read as signed, 0xFFFF0000
  // would be -65536 and come first.
  for (u32 id : {0x30000u, 0xFFFF0000u, 0x10000u, 0x20000u}) entries.InsertSorted(Entry(id));
  ASSERT_EQ(entries.GetSize(), 4);
  EXPECT_EQ(entries[0].recordId, 0x10000u);
  EXPECT_EQ(entries[3].recordId, 0xFFFF0000u) << "a high id sorts last";
  EXPECT_EQ(entries.Find(0x20000u), 1);
  EXPECT_EQ(entries.Find(0x25000u), -1);
  // 0x25000 lies between index 1 (0x20000) and index 2 (0x30000): Find wants an exact match and
  // gives -1, while LowerBound gives the first entry that is not smaller.
  EXPECT_EQ(entries.LowerBound(0x25000u), 2);
}

TEST(StrikeEntriesTest, AListSavesItsCountGrowByAndAReferenceEachAndLoadsBackWithoutTheRest) {
  CStrikeBuildingArray entries;
  entries.InsertSorted(Entry(0x10000u));
  entries.InsertSorted(Entry(0x20000u));
  OwnedBuffer buffer;
  {
    CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    EXPECT_TRUE(entries.Save(out));
    out.Close();
  }
  const std::vector<u8> bytes = buffer.Bytes();
  // Taken from the array itself, so the expected bytes do not depend on a particular grow-by.
  const u32 growBy = u32(entries.GetGrowBy());
  EXPECT_EQ(bytes, testing_support::U32Bytes({2, growBy, 0, 0})) << "count, grow-by and two null references";

  CStrikeBuildingArray loaded;
  OwnedBuffer input(bytes);
  CArchiveStream in(new CMemoryStream(&input.data, &input.size, kModeRead));
  EXPECT_TRUE(loaded.Load(in));
  ASSERT_EQ(loaded.GetSize(), 2);
  EXPECT_EQ(loaded[1].building.Get(), nullptr);
  // Record ids are not in the stream, so the second entry comes back with 0 although it was saved
  // with 0x20000.
  EXPECT_EQ(loaded[1].recordId, 0u) << "the page makes the rest again from the buildings";
}

}  // namespace
