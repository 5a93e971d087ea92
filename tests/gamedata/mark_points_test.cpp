// Mark and production points: packing relative to the origin, overwrite, iteration order
// and the stream form with hostile counts.
#include "gamedata/mark_points.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/memory_stream.h"
#include "gamedata/cell_maps.h"
#include "support/stream_buffers.h"

namespace {

// The defaulted comparison lets a test check whole points, or a vector of them, in a single
// expectation.
struct Point {
  u32 number;
  i32 x, y, layer, value;
  bool operator==(const Point&) const = default;
};

std::vector<Point> AllMarkPoints(const CLevelMaps& level) {
  std::vector<Point> out;
  for (i32 position = level.GetFirstMarkPoint(); position != 0;) {
    Point p{};
    // The call fills in the point at the given position and returns the position after it. A
    // returned 0 therefore means this point was the last, and it still has to be stored.
    position = level.GetNextMarkPoint(position, p.number, p.x, p.y, p.layer, p.value);
    out.push_back(p);
  }
  return out;
}

TEST(MarkPoints, PackedRelativeToTheOrigin) {
  CLevelMaps level;
  level.rect = {64, 80, 128, 160};
  level.SetMarkPoint(5, 70, 90, 3, 0xABC);
  u32 packed = 0;
  ASSERT_TRUE(level.markPoints.Get(5, packed));
  // Traced from the origin (64, 80): x is 70 - 64 = 6, y is 90 - 80 = 10 from bit 8, and the value
  // starts at bit 17. That leaves a single bit for the layer, and layer 3 is stored there as 1.
  EXPECT_EQ(packed, 6u | 10u << 8 | 1u << 16 | 0xABCu << 17);
  // The packed word stays as it is while the origin moves to (0, 0), so the same point now reads
  // as (6, 10).
  level.rect = {0, 0, 64, 80};
  i32 x = -1, y = -1, layer = -1, value = -1;
  EXPECT_EQ(level.GetMarkPoint(5, x, y, layer, value), 1);
  EXPECT_EQ((Point{5, x, y, layer, value}), (Point{5, 6, 10, 1, 0xABC}));
  // A number that is not in the table must leave the outputs untouched; -7 is a value no earlier
  // call has put there.
  x = y = layer = value = -7;
  EXPECT_EQ(level.GetMarkPoint(6, x, y, layer, value), 0);
  EXPECT_EQ((Point{6, x, y, layer, value}), (Point{6, -7, -7, -7, -7}));
}

TEST(MarkPoints, IterationFollowsBucketsAndChainsAndOverwriteKeepsOneNode) {
  CLevelMaps level;
  EXPECT_EQ(level.GetFirstMarkPoint(), 0);
  // Numbers 0x10 and 0x120 share bucket 1 ((key >> 4) mod 17); the later one heads the chain.
  level.SetMarkPoint(0x10, 1, 1, 0, 1);
  level.SetMarkPoint(0x120, 2, 2, 0, 2);
  level.SetMarkPoint(0, 3, 3, 0, 3);
  // Overwriting changes the node in place: the count stays at 3 and the node keeps its position
  // behind 0x120 instead of moving to the head of the chain.
  level.SetMarkPoint(0x10, 4, 4, 1, 4);
  EXPECT_EQ(level.markPoints.GetCount(), 3);
  EXPECT_EQ(AllMarkPoints(level), (std::vector<Point>{{0, 3, 3, 0, 3}, {0x120, 2, 2, 0, 2}, {0x10, 4, 4, 1, 4}}));
}

TEST(MarkPoints, StreamRoundTripAndHostileCounts) {
  CPointTable table;
  table.Set(3, 0x1234);
  table.Set(40, 0x20000);
  testing_support::OwnedBuffer written;
  {
    CMemoryStream out(&written.data, &written.size, kModeWrite);
    ASSERT_TRUE(table.Save(out));
    out.Close();
  }
  std::vector<u8> bytes = written.Bytes();
  // A count of 4 bytes, then 8 bytes for each pair of number and packed word: 20 bytes here.
  ASSERT_EQ(bytes.size(), 4u + 2 * 8);

  CPointTable copy;
  // An entry under a key that the stream also has; the load must leave the stream's value and a
  // count of 2.
  copy.Set(3, 99);
  testing_support::OwnedBuffer source(bytes);
  CMemoryStream in(&source.data, &source.size, kModeRead);
  ASSERT_TRUE(copy.Load(in));
  u32 v = 0;
  EXPECT_TRUE(copy.Get(3, v));
  EXPECT_EQ(v, 0x1234u);
  EXPECT_EQ(copy.GetCount(), 2);

  // Three ways to be wrong: the largest count possible, one pair more than the stream holds, and
  // one more than the table's limit.
  for (u32 count : {0xFFFFFFFFu, 3u, kMaxLevelPoints + 1}) {
    std::vector<u8> hostile = bytes;
    // The count is stored with its low byte first.
    for (int i = 0; i < 4; ++i) hostile[i] = u8(count >> (8 * i));
    CPointTable target;
    testing_support::OwnedBuffer hostileSource(hostile);
    CMemoryStream bad(&hostileSource.data, &hostileSource.size, kModeRead);
    EXPECT_FALSE(target.Load(bad)) << count;
    // A failed load may leave behind pairs it had already read, but no more than the two that are
    // really present.
    EXPECT_LE(target.GetCount(), 2);
  }
}

TEST(ProductionPoints, StoredWithoutValue) {
  CLevelMaps level;
  level.rect = {16, 16, 80, 80};
  level.SetProductionPoint(1, 20, 30, 1);
  i32 x = 0, y = 0, layer = 0;
  // Stored relative to the origin (16, 16) and returned with the origin added again, so 20 and 30
  // come back.
  EXPECT_EQ(level.GetProductionPoint(1, x, y, layer), 1);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 30);
  EXPECT_EQ(layer, 1);
  EXPECT_EQ(level.GetProductionPoint(2, x, y, layer), 0);
  u32 number = 0;
  i32 position = level.GetFirstProductionPoint();
  // With points present the walk starts from -1, a marker and not a place in the table. The first
  // call to GetNextProductionPoint then yields the first point, and its 0 says that none follows.
  EXPECT_EQ(position, -1);
  EXPECT_EQ(level.GetNextProductionPoint(position, number, x, y, layer), 0);
  EXPECT_EQ(number, 1u);
}

}  // namespace

namespace {

// Walks the raw table, giving packed words without unpacking them. A Next that reports failure
// ends the walk before a pair of zeros could be added.
std::vector<std::pair<u32, u32>> TableOrder(const CPointTable& table) {
  std::vector<std::pair<u32, u32>> out;
  for (i32 position = table.First(); position != 0;) {
    u32 number = 0, packed = 0;
    if (!table.Next(position, number, packed)) break;
    out.emplace_back(number, packed);
  }
  return out;
}

std::vector<u8> SavedTable(const CPointTable& table) {
  testing_support::OwnedBuffer written;
  CMemoryStream out(&written.data, &written.size, kModeWrite);
  EXPECT_TRUE(table.Save(out));
  // The stream is closed before the bytes are taken from the buffer.
  out.Close();
  return written.Bytes();
}

}  // namespace

// Keys 0, 1 and 2 share bucket 0, where each new key heads the chain; a later pair of a key in
// the stream wins over an earlier one, as a load that overwrites gives it.
TEST(MarkPoints, ALoadedTableIteratesAndSavesAsTheSavedOne) {
  CPointTable table;
  // Setting 2, 1 and 0 leaves the chain as 0, 1, 2, the order in which it is saved. Loading by
  // inserting each pair at the head would turn it into 2, 1, 0, which the two comparisons below
  // would catch.
  for (u32 number : {2u, 1u, 0u, 0x120u}) table.Set(number, 0x100 + number);
  const std::vector<u8> bytes = SavedTable(table);
  CPointTable copy;
  testing_support::OwnedBuffer source(bytes);
  CMemoryStream in(&source.data, &source.size, kModeRead);
  ASSERT_TRUE(copy.Load(in));
  EXPECT_EQ(TableOrder(copy), TableOrder(table));
  EXPECT_EQ(SavedTable(copy), bytes);

  // A count of 2, then the pairs (7, 1) and (7, 2). Both have the same key, so the table ends up
  // with one node although the count says two.
  std::vector<u8> twice = {2, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0};
  CPointTable last;
  testing_support::OwnedBuffer twiceSource(twice);
  CMemoryStream twiceIn(&twiceSource.data, &twiceSource.size, kModeRead);
  ASSERT_TRUE(last.Load(twiceIn));
  EXPECT_EQ(TableOrder(last), (std::vector<std::pair<u32, u32>>{{7, 2}}));
}
