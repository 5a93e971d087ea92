// The statistics record's stream form: every field in order, the name shared by copies.
#include "objects/player_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memory_stream.h"
#include "support/stream_buffers.h"

using testing_support::OwnedBuffer;

namespace {

// Writes a record with a different small number in each chosen field, checks the raw bytes at
// computed offsets, then loads them into a second record. The byte checks matter because a Save
// and Load that swapped the same two fields would still agree with each other.
TEST(PlayerRecord, SavesEveryFieldInOrderAndLoadsItBack) {
  CPlayerRecord record;
  EXPECT_TRUE(record.name.HasSharedEmptyBody());
  record.counters[0] = 1;
  record.counters[14 + 8] = 2;
  record.counters[14 + 9 + 1] = 3;
  record.humansKilled[15] = 4;
  record.humansByLevel[0] = 5;
  record.humansKilledSum = 6;
  record.name = u"Al";
  record.money = 7;
  record.emblemFileId = CInt4{{8, 9, 10, 11}};
  OwnedBuffer buffer;
  {
    // The inner scope ends the writer before the buffer's size and bytes are read.
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    EXPECT_TRUE(record.Save(out));
  }
  // 86 values, the name (count and two units), 7 values, the identifier.
  ASSERT_EQ(buffer.size, 86u * 4 + 8 + 7 * 4 + 16);
  std::vector<u8> bytes = buffer.Bytes();
  // Values are put together from the lowest byte up, whatever the byte order of the machine.
  auto u32At = [&](size_t offset) {
    return u32(bytes[offset]) | u32(bytes[offset + 1]) << 8 | u32(bytes[offset + 2]) << 16 |
           u32(bytes[offset + 3]) << 24;
  };
  EXPECT_EQ(u32At(0), 1u);
  EXPECT_EQ(u32At(4 * (14 + 8)), 2u);
  EXPECT_EQ(u32At(4 * (14 + 9 + 1)), 3u);
  EXPECT_EQ(u32At(4 * (14 + 9 + 2 + 47)), 4u);
  EXPECT_EQ(u32At(4 * 73), 5u);
  EXPECT_EQ(u32At(4 * 85), 6u);
  EXPECT_EQ(u32At(344), 2u);
  EXPECT_EQ(bytes[348], 'A');
  EXPECT_EQ(u32At(352 + 24), 7u);
  EXPECT_EQ(u32At(380), 8u);

  CPlayerRecord loaded;
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  EXPECT_TRUE(loaded.Load(in));
  EXPECT_TRUE(in.IsGood());
  EXPECT_EQ(loaded.humansKilled[15], 4u);
  EXPECT_TRUE(loaded.name == u"Al");
  EXPECT_EQ(loaded.money, 7u);
  EXPECT_EQ(loaded.emblemFileId, record.emblemFileId);

  CPlayerRecord copy = loaded;  // the name is shared, not copied
  EXPECT_TRUE(copy.name.SharesBodyWith(loaded.name));
}

}  // namespace
