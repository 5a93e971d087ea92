// The texture file reader: sizes and levels, the counts and repeated images of a grid,
// JPEG-coded images, and files that lie about themselves.
#include "render/texture_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/runtime_libraries.h"
#include "platform/jpeg_module.h"
#include "data_writers/le_bytes.h"
#include "data_writers/tex_file_writer.h"
#include "support/texture_files.h"

namespace {

using testing_support::RgbaImage;
using testing_support::TexFileParts;
using testing_support::TexImageParts;
using testing_support::WriteTexFile;

// The cursor starts at byte 0 and points into content without owning it, so content has to outlive
// the call. The caller keeps images and counts, which lets a test read twice into the same array
// and see what the second read replaced or left.
bool Read(const std::vector<u8>& content, CTextureImageArray& images, TextureCounts& counts) {
  TextureBytes bytes{content.data(), content.size(), 0};
  return ReadTextureFileBytes(images, bytes, counts);
}

// Gives only the verdict: the array and the counts are new on each call, so an earlier read cannot
// influence the result.
bool Reads(const std::vector<u8>& content) {
  CTextureImageArray images;
  TextureCounts counts;
  return Read(content, images, counts);
}

// The file header takes over the image's flags. Without count bits in them the four counts read as
// 1, so one image is expected; tests of the counts overwrite file.flags afterwards.
TexFileParts OneImage(const TexImageParts& image) {
  TexFileParts file;
  file.flags = image.flags;
  file.images.push_back(image);
  return file;
}

TexImageParts JpegImage(u32 width, u32 height, const std::vector<u8>& stream) {
  TexImageParts image;
  // 0x03000000 goes with the width and height, 0x2 with the data. The bit 0x4, which goes with a
  // level count, is left out, so a test that wants further levels has to add it.
  image.flags = 0x03000002;
  image.format = 0x20000888;
  image.width = width;
  image.height = height;
  image.data = stream;
  return image;
}

// A grid of four: image 2 repeats image 0.
TexFileParts GridWithRepeat() {
  TexFileParts file;
  // The top bit announces count A alone. B, C and D then read as 1, so the file owes 4 x 1 x 1 x 1
  // = 4 images.
  file.flags = 0x80000002;
  file.countA = 4;
  for (u32 i = 0; i < 4; ++i) file.images.push_back(RgbaImage(2, 2, 1));
  // Assigning the flags, rather than adding to them, also takes away the data bit: the image
  // announces an index and no pixels.
  file.images[2].flags = 0x08000000;
  file.images[2].repeatOf = 0;
  return file;
}

// The JPEG library is shared state, loaded before each test and unloaded after it. One test
// unloads it in its body, so TearDown's call is then a second unload with no load in between.
class TextureFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RegisterJpegModule();
    ASSERT_TRUE(LoadJpegLibrary(kJpegLibraryName));
  }
  void TearDown() override { UnloadJpegLibrary(); }
};

TEST_F(TextureFileTest, LevelsSumQuartersOfTheLevelAbove) {
  CTextureImageArray images;
  TextureCounts counts;
  const TexImageParts written = RgbaImage(4, 4, 3);
  // 4 x 4 + 2 x 2 + 1 x 1 = 21 pixels of 4 bytes make 84 bytes. Checking the written data first
  // keeps a wrong helper from passing for a wrong reader.
  ASSERT_EQ(written.data.size(), 84u);
  ASSERT_TRUE(Read(WriteTexFile(OneImage(written)), images, counts));
  ASSERT_EQ(images.GetSize(), 1);
  const CTextureImage& image = *images[0];
  EXPECT_EQ(image.format, 0x8888u);
  EXPECT_EQ(image.flags, 0x03000006u);
  EXPECT_EQ(image.width, 4u);
  EXPECT_EQ(image.height, 4u);
  EXPECT_EQ(image.levels, 3u);
  EXPECT_EQ(image.pixelCount, 21u);
  EXPECT_EQ(image.pixels, written.data);
  EXPECT_EQ(counts.a, 1u);
  EXPECT_EQ(counts.b, 1u);
}

TEST_F(TextureFileTest, OptionalFieldsDefaultAndValuesComeBack) {
  CTextureImageArray images;
  TextureCounts counts;
  TexImageParts bare;
  bare.data = {1, 2, 3, 4};
  ASSERT_TRUE(Read(WriteTexFile(OneImage(bare)), images, counts));
  EXPECT_EQ(images[0]->width, 1u);
  EXPECT_EQ(images[0]->height, 1u);
  EXPECT_EQ(images[0]->levels, 1u);
  EXPECT_EQ(images[0]->pixelCount, 1u);

  TexImageParts valued;
  // 0x00020000, 0x00080000 and 0x00100000 add up to 0x001A0000 and stand for values[1], values[3]
  // and values[4]: bit 16 + k announces values[k].
  valued.flags = 0x001A0002;  // values 2, 4 and 5
  valued.format = 8;
  valued.values[1] = 7;
  valued.values[3] = 9;
  valued.values[4] = 200;
  // Format 8 takes one byte a pixel, and without size bits the image is 1 x 1, so this single byte
  // is the whole body.
  valued.data = {42};
  ASSERT_TRUE(Read(WriteTexFile(OneImage(valued)), images, counts));
  // The two values without a bit in the flags come back as 0.
  const u32 expected[5] = {0, 7, 0, 9, 200};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(images[0]->values[k], expected[k]) << k;
  EXPECT_EQ(images[0]->pixels, std::vector<u8>{42});
}

TEST_F(TextureFileTest, VersionsAndHeadersThatAreRefused) {
  TexFileParts file = OneImage(RgbaImage(1, 1, 1));
  for (u32 version : {0u, 1u, 2u}) {
    file.version = version;
    EXPECT_TRUE(Reads(WriteTexFile(file))) << version;
  }
  file.version = 3;
  EXPECT_FALSE(Reads(WriteTexFile(file)));
  // Back to an accepted version, so that the damaged magic is the only reason left to refuse the
  // file.
  file.version = 0;
  std::vector<u8> content = WriteTexFile(file);
  // The magic 0x00584554 is stored low byte first, so byte 3 is its top byte, which was 0.
  content[3] = 1;  // magic
  EXPECT_FALSE(Reads(content));
  // The header alone: the format is missing.
  EXPECT_FALSE(Reads(testing_support::U32Bytes({0x00584554, 0, 2})));
  // No data bit, or a format none of the three.
  TexImageParts noData = RgbaImage(1, 1, 1);
  noData.flags = 0;
  EXPECT_FALSE(Reads(WriteTexFile(OneImage(noData))));
  TexImageParts strange = RgbaImage(1, 1, 1);
  strange.format = 0x565;
  EXPECT_FALSE(Reads(WriteTexFile(OneImage(strange))));
}

TEST_F(TextureFileTest, CountsGiveTheGridAndZeroReadsAsOne) {
  CTextureImageArray images;
  TextureCounts counts;
  TexFileParts file = OneImage(RgbaImage(1, 1, 1));
  file.flags = 0xC0000002;  // A and C present, both 1
  ASSERT_TRUE(Read(WriteTexFile(file), images, counts));
  EXPECT_EQ(images.GetSize(), 1);
  // Zero acts on the product, not on the single count: 0 x 1 x 5 x 1 is 0 and reads as one image.
  // Were A alone taken as 1, the file would owe five images and fail. The counts themselves come
  // back as stored.
  file.countA = 0;
  file.countC = 5;
  ASSERT_TRUE(Read(WriteTexFile(file), images, counts));
  EXPECT_EQ(images.GetSize(), 1);
  EXPECT_EQ(counts.a, 0u);
  EXPECT_EQ(counts.c, 5u);
  EXPECT_EQ(counts.d, 1u);

  TexFileParts grid;
  grid.flags = 0xF0000002;
  grid.countA = 2;
  grid.countB = 3;
  grid.countC = 1;
  grid.countD = 2;
  for (u32 i = 0; i < 12; ++i) grid.images.push_back(RgbaImage(1, 1, 1));
  ASSERT_TRUE(Read(WriteTexFile(grid), images, counts));
  EXPECT_EQ(images.GetSize(), 12);
  EXPECT_EQ(counts.a, 2u);
  EXPECT_EQ(counts.b, 3u);
  EXPECT_EQ(counts.c, 1u);
  EXPECT_EQ(counts.d, 2u);
}

TEST_F(TextureFileTest, RepeatSharesAnEarlierImageOnly) {
  CTextureImageArray images;
  TextureCounts counts;
  TexFileParts file = GridWithRepeat();
  ASSERT_TRUE(Read(WriteTexFile(file), images, counts));
  ASSERT_EQ(images.GetSize(), 4);
  EXPECT_EQ(images[2], images[0]);
  // Both slots of the grid hold the same object, one reference each.
  EXPECT_EQ(images[0]->refCount, 2u);
  EXPECT_NE(images[1], images[0]);
  // Index 2 is the image itself, 3 comes later in the file, and 0xFFFFFFFF would be -1 and pass a
  // signed "less than 2" check.
  for (u32 index : {2u, 3u, 0xFFFFFFFFu}) {
    file.images[2].repeatOf = index;
    EXPECT_FALSE(Reads(WriteTexFile(file))) << index;
  }
}

TEST_F(TextureFileTest, FailedReadLeavesTheImagesAsTheyWere) {
  CTextureImageArray images;
  TextureCounts counts;
  ASSERT_TRUE(Read(WriteTexFile(GridWithRepeat()), images, counts));
  CTextureImage* first = images[0];
  std::vector<u8> cut = WriteTexFile(GridWithRepeat());
  // The missing byte belongs to the last image, so the first three have already been read when the
  // failure shows. A reader that filled the caller's array as it went would be caught here.
  cut.pop_back();
  TextureCounts untouched;
  untouched.a = 9;
  EXPECT_FALSE(Read(cut, images, untouched));
  EXPECT_EQ(images.GetSize(), 4);
  EXPECT_EQ(images[0], first);
  EXPECT_EQ(untouched.a, 9u);
}

// A body of width 0 holds no pixels; a level count of 0 counts its further levels around
// to 2^32 - 1, which sum 4 x 4, 2 x 2 and 1 x 1 before they run out. Either way the reader
// takes exactly the bytes the body holds.
TEST_F(TextureFileTest, DegenerateBodiesReadTheirPixelsAndNothingMore) {
  struct Case {
    const char* what;
    u32 width, height, levels;
    u32 pixels;
  };
  const Case cases[] = {
      {"width 0", 0, 4, 1, 0},
      {"height 0 with levels", 4, 0, 3, 0},
      {"level count 0", 4, 4, 0, 21},
      {"level count 0 of one pixel", 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TexImageParts image;
    image.flags = 0x03000006;
    image.format = 0x8888;
    image.width = c.width;
    image.height = c.height;
    image.levels = c.levels;
    // At most 84 bytes are written, so their values are all different and a shifted or repeated
    // read shows.
    for (u32 i = 0; i < 4 * c.pixels; ++i) image.data.push_back(u8(i));
    const std::vector<u8> content = WriteTexFile(OneImage(image));
    CTextureImageArray images;
    TextureCounts counts;
    // The cursor is built here instead of through Read, because the test needs its final position.
    TextureBytes bytes{content.data(), content.size(), 0};
    ASSERT_TRUE(ReadTextureFileBytes(images, bytes, counts));
    EXPECT_EQ(bytes.at, content.size()) << "every byte read, none past the end";
    EXPECT_EQ(images[0]->pixelCount, c.pixels);
    EXPECT_EQ(images[0]->pixels, image.data);
    // One pixel fewer in the file: the body is short and the file fails.
    if (c.pixels > 0) {
      // Four bytes are one pixel. Bodies without pixels are left out, since the cut would then
      // bite into the fields before them.
      const std::vector<u8> cut(content.begin(), content.end() - 4);
      EXPECT_FALSE(Reads(cut));
    }
  }
}

TEST_F(TextureFileTest, HugeAnnouncementsFailBeforeAllocating) {
  struct Case {
    const char* what;
    u32 width, height, levels;
  };
  // Each file holds the body of a 1 x 1 image only. 0x10000 x 0x10000 is 2^32, which is 0 in 32
  // bits and would look like an empty body.
  const Case cases[] = {
      {"size beyond the bytes left", 4096, 4096, 1},
      {"width x height past 32 bits", 0x10000, 0x10000, 1},
      {"levels multiply past the cap", 0x8000, 0x8000, 0x10000},
      {"product wraps in 64 bits", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    TexImageParts image = RgbaImage(1, 1, 1);
    image.flags = 0x03000006;
    image.width = c.width;
    image.height = c.height;
    image.levels = c.levels;
    EXPECT_FALSE(Reads(WriteTexFile(OneImage(image)))) << c.what;
  }
  // Counts whose product wraps to 1 in 32 bits, or more images than bytes.
  TexFileParts file = OneImage(RgbaImage(1, 1, 1));
  file.flags = 0xC0000002;
  // The product is 2^32, whose low 32 bits are 0. A product of 0 reads as one image, and one image
  // is what the file holds, so a 32-bit multiplication would accept it.
  file.countA = 0x10000;
  file.countC = 0x10000;
  EXPECT_FALSE(Reads(WriteTexFile(file)));
  file.countA = 1000;
  file.countC = 1;
  EXPECT_FALSE(Reads(WriteTexFile(file)));
}

TEST_F(TextureFileTest, JpegFillsLevelZeroBlueGreenRedLowToHigh) {
  CTextureImageArray images;
  TextureCounts counts;
  // Decoded in blue, green, red order: the stream's blue byte becomes the pixel's low byte.
  TexImageParts image = JpegImage(2, 2, testing_support::SolidJpeg(2, 2, 30, 20, 10));
  image.flags |= 0x4;
  image.levels = 2;
  ASSERT_TRUE(Read(WriteTexFile(OneImage(image)), images, counts));
  const CTextureImage& read = *images[0];
  EXPECT_EQ(read.pixelCount, 5u);
  ASSERT_EQ(read.pixels.size(), 20u);
  const std::vector<u8> first(read.pixels.begin(), read.pixels.begin() + 4);
  EXPECT_EQ(first, (std::vector<u8>{10, 20, 30, 255}));
  // The 2 x 2 level takes bytes 0 to 15. The stream holds that level only, so the 1 x 1 level in
  // bytes 16 to 19 stays zero.
  EXPECT_EQ(std::vector<u8>(read.pixels.begin() + 16, read.pixels.end()),
            (std::vector<u8>{0, 0, 0, 0}));
}

TEST_F(TextureFileTest, JpegOfAnotherSizeOrWithoutTheLibraryFails) {
  EXPECT_FALSE(Reads(WriteTexFile(OneImage(JpegImage(2, 2, testing_support::SolidJpeg(2, 3, 1, 2, 3))))));
  std::vector<u8> damaged = testing_support::SolidJpeg(8, 8, 1, 2, 3);
  damaged.resize(damaged.size() / 3);
  EXPECT_FALSE(Reads(WriteTexFile(OneImage(JpegImage(8, 8, damaged)))));
  const std::vector<u8> good = WriteTexFile(OneImage(JpegImage(2, 2, testing_support::SolidJpeg(2, 2, 1, 2, 3))));
  EXPECT_TRUE(Reads(good));
  // The same bytes were accepted a moment ago, so the missing library alone explains the refusal.
  UnloadJpegLibrary();
  EXPECT_FALSE(Reads(good));
}

TEST_F(TextureFileTest, EveryCutFailsCleanly) {
  TexFileParts file = GridWithRepeat();
  TexImageParts jpeg = JpegImage(2, 2, testing_support::SolidJpeg(2, 2, 1, 2, 3));
  // With a JPEG image last, the cuts fall in raw bodies, in the repeated image's index and in a
  // compressed stream.
  file.images[3] = jpeg;
  const std::vector<u8> whole = WriteTexFile(file);
  ASSERT_TRUE(Reads(whole));
  // Starts with the empty file and ends one byte short of the whole one, which was accepted above.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const std::vector<u8> cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
    EXPECT_FALSE(Reads(cut)) << size;
  }
}

TEST_F(TextureFileTest, ReadsThroughTheFileSystem) {
  fixture::TextureFiles files;
  files.Put("Textures\\Grid.tex", WriteTexFile(GridWithRepeat()));
  CTextureImageArray images;
  TextureCounts counts;
  EXPECT_TRUE(ReadTextureFile(images, "Textures\\Grid.tex", counts));
  EXPECT_EQ(images.GetSize(), 4);
  EXPECT_EQ(counts.a, 4u);
  EXPECT_FALSE(ReadTextureFile(images, "Textures\\Missing.tex", counts));
  EXPECT_FALSE(ReadTextureFile(images, nullptr, counts));
}

}  // namespace
