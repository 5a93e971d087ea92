// The batch cache's index lists sized from the device's primitive limit, and their release.
#include "render/batch_cache.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BatchCacheLists, TheVertexLimitIsAMultipleOfTwelveUpTo32760) {
  const struct {
    i32 maxPrimitives;
    u32 limit;
  } cases[] = {{32768, 32760}, {0xFFFFF, 32760}, {100, 96}, {11, 0}, {-5, 0}};
  for (const auto& c : cases) {
    InitBatchCache(c.maxPrimitives);
    EXPECT_EQ(VertexLimit, c.limit) << c.maxPrimitives;
    EXPECT_EQ(batchIdentityIndices.GetSize(), i32(c.limit));
    EXPECT_EQ(batchQuadIndices.GetSize(), i32(c.limit / 4 * 6));
  }
  ReleaseBatchCache();
}

TEST(BatchCacheLists, IdentityAndQuadEntriesAndTheirRelease) {
  InitBatchCache(24);
  std::vector<u16> identity, quads;
  for (i32 i = 0; i < batchIdentityIndices.GetSize(); ++i) identity.push_back(batchIdentityIndices[i]);
  for (i32 i = 0; i < batchQuadIndices.GetSize(); ++i) quads.push_back(batchQuadIndices[i]);
  std::vector<u16> counting(24);
  for (u16 i = 0; i < 24; ++i) counting[i] = i;
  EXPECT_EQ(identity, counting);
  ASSERT_EQ(quads.size(), 36u);
  EXPECT_EQ(std::vector<u16>(quads.begin() + 6, quads.begin() + 12), (std::vector<u16>{4, 5, 6, 6, 5, 7}));
  EXPECT_EQ(std::vector<u16>(quads.end() - 6, quads.end()), (std::vector<u16>{20, 21, 22, 22, 21, 23}));
  ReleaseBatchCache();
  EXPECT_EQ(batchIdentityIndices.GetSize(), 0);
  EXPECT_EQ(batchQuadIndices.GetSize(), 0);
}

}  // namespace
