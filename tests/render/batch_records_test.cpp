// Bone sets keep their order as values come in; parts and sections release the texture they
// hold, and only that.
#include "render/batch_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<u16> Values(const CBoneSet& set) { return std::vector<u16>(set.begin(), set.end()); }

TEST(BoneSet, InsertAnswersTheSortedPositionBeforeEqualValues) {
  CBoneSet set;
  std::vector<i32> positions;
  for (u16 value : {7, 3, 9, 3}) positions.push_back(set.Insert(value));
  EXPECT_EQ(positions, (std::vector<i32>{0, 0, 2, 0}));
  EXPECT_EQ(Values(set), (std::vector<u16>{3, 3, 7, 9}));
  EXPECT_EQ(set.Insert(0xFFFF), 4);  // unsigned: the largest bone number goes last
  EXPECT_EQ(set.Insert(0), 0);
}

TEST(BoneSet, FindAnswersAnEqualPositionOrMinusOne) {
  CBoneSet set;
  EXPECT_EQ(set.Find(3), -1);
  set.Insert(7);
  set.Insert(3);
  const struct {
    u16 value;
    i32 found;
  } cases[] = {{7, 1}, {3, 0}, {5, -1}, {2, -1}, {8, -1}};
  for (const auto& c : cases) EXPECT_EQ(set.Find(c.value), c.found) << c.value;
}

TEST(BatchRecords, SectionsAndPartsReleaseTheirTextureOnceAndNothingWithout) {
  CTexture* texture = CTexture::Create(4, 4, 1, 0, nullptr, -1);
  ASSERT_NE(texture, nullptr);
  {
    CSkinSectionArray sections;
    sections.SetSize(3);
    sections[1].part.texture.Reset(texture);
    sections[1].bones.Insert(4);
    sections[1].triangles.Add({{0, 1, 2}, 0});
    CBatchPartArray parts;
    parts.SetSize(2);
    parts[0].texture.Reset(texture);
    EXPECT_EQ(texture->GetRefCount(), 3u);
    EXPECT_EQ(sections[0].part.texture.Get(), nullptr);
    EXPECT_EQ(sections[0].bones.GetComparator(), &LessU16);
    sections.SetSize(4);  // growing moves the sections, their sets and references with them
    EXPECT_EQ(sections[1].bones.Find(4), 0);
    EXPECT_EQ(texture->GetRefCount(), 3u);
  }
  EXPECT_EQ(texture->GetRefCount(), 1u);
  texture->Release();
}

}  // namespace
