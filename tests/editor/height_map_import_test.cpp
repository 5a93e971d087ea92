// The height-map import: where the image's pixels land on the level, how its last column
// and row continue to the edges, the heights' range, the argument's name and scale, and the
// files it refuses with the level's heights unchanged.
#include "editor/height_map_import.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "data_writers/bitmap_file_writer.h"

namespace editor_test {
namespace {

using testing_support::BitmapLayout;
using testing_support::BuildBitmapFile;

// An 8-bit image of these indices (rows from the top) on a palette that is no grey ramp.
std::vector<u8> EightBitImage(i32 width, i32 height, const std::vector<u8>& indices) {
  BitmapLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bits = 8;
  // Entry 0 is 0xFF0000 and entry 1 is 0xFEFFFF, so the colours don't run with the indices.
  // Heights taken from colours instead of raw indices would miss the expected values.
  for (u32 i = 0; i < 256; ++i) layout.palette.push_back(0xFF0000u - i);
  layout.indices = indices;
  return BuildBitmapFile(layout);
}

// The origin is away from zero, yet the tests read the heights from index 0: the output is packed
// row by row relative to this rectangle.
constexpr CCellRect kRect{10, 20, 14, 23};  // 4 x 3 cells

// Decodes into twelve cells preset to 1, a value no expected height has, so a cell the decoder
// skips shows up in the comparison.
std::vector<u16> Decode(const std::vector<u8>& file, i32 scale, HeightMapResult expected = kHeightMapOk) {
  std::vector<u16> out(12, 1);
  EXPECT_EQ(DecodeHeightMap(file.data(), file.size(), kRect, scale, out.data()), expected);
  return out;
}

// Column 0 stays at 2048, so a row of four cells has room for three pixels and the fourth, 99,
// goes unused. A height is 2048 plus the index above the smallest used one, times the scale: index
// 20 gives 2048 + (20 - 10) * 16 = 2208.
TEST(HeightMapDecodeTest, ALevelSizedImageKeepsTheFirstColumnFlatAndUsesTheRestOfEachRow) {
  // Indices rows from the top: the top row lands on the level's smaller y.
  const std::vector<u8> file = EightBitImage(4, 3, {10, 11, 12, 99, 20, 21, 22, 99, 30, 31, 32, 99});
  EXPECT_EQ(Decode(file, 16), (std::vector<u16>{2048, 2048, 2064, 2080,  //
                                                2048, 2208, 2224, 2240,  //
                                                2048, 2368, 2384, 2400}));
}

// The image's own last column is left out here too: its zeros would otherwise lower the minimum
// from 5 to 0. Column 3 repeats column 2, and the third row repeats the second, so index 9 gives
// 2048 + 4 = 2052 in four cells.
TEST(HeightMapDecodeTest, ASmallerImageIsContinuedRightAndDown) {
  const std::vector<u8> file = EightBitImage(3, 2, {5, 6, 0, 7, 9, 0});
  // Used pixels: 5, 6 (top row) and 7, 9; the minimum is 5; scale 1.
  EXPECT_EQ(Decode(file, 1), (std::vector<u16>{2048, 2048, 2049, 2049,  //
                                               2048, 2050, 2052, 2052,  //
                                               2048, 2050, 2052, 2052}));
}

TEST(HeightMapDecodeTest, ALargerImageIsCutOnTheRightAndAtItsTop) {
  // Five rows: the bottom three of the picture land on the level; the top two are cut.
  std::vector<u8> indices;
  // Each index spells its place, row 4 column 2 being 42, so an expected height shows which pixel
  // it came from: 2048 + 42 - 20 = 2070.
  for (u8 row = 0; row < 5; ++row)
    for (u8 column = 0; column < 6; ++column) indices.push_back(u8(row * 10 + column));
  const std::vector<u16> out = Decode(EightBitImage(6, 5, indices), 1);
  // Used pixels: rows 2..4, columns 0..2; minimum 20.
  EXPECT_EQ(out, (std::vector<u16>{2048, 2048, 2049, 2050,  //
                                   2048, 2058, 2059, 2060,  //
                                   2048, 2068, 2069, 2070}));
}

TEST(HeightMapDecodeTest, TheScaleStretchesAndTheEditingRangeBoundsIt) {
  // The 255 is the top row's second pixel and so lands in out[2]; the zeros hold the minimum at 0.
  const std::vector<u8> file = EightBitImage(4, 3, {0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const struct {
    i32 scale;
    u16 raised;
  } kCases[] = {{0, 2048}, {2, 2558}, {100, 6719}, {-100, 768}};
  for (const auto& c : kCases) EXPECT_EQ(Decode(file, c.scale)[2], c.raised) << c.scale;
}

TEST(HeightMapDecodeTest, RefusedFilesLeaveTheOutputAlone) {
  const std::vector<u8> good = EightBitImage(4, 3, std::vector<u8>(12, 7));
  BitmapLayout deep{4, 3, 24, 0, {}, {}, std::vector<u32>(12, 0x102030)};
  std::vector<u8> runLength = good;
  // Byte 30 starts the bitmap header's compression field, where 1 means 8-bit run-length coding.
  runLength[30] = 1;
  std::vector<u8> notBitmap = good;
  notBitmap[0] = 'X';
  std::vector<u8> offsetOutside = good;
  // Bytes 10 and 11 are the low half of the offset to the pixels, which now points far past the
  // end of this small file.
  offsetOutside[10] = 0xF0, offsetOutside[11] = 0xFF;
  std::vector<u8> wide = good;
  // The width becomes 0x00FFFFFF. The zero top byte keeps it positive, so the refusal comes from
  // the file's size and not from the width's sign.
  wide[18] = 0xFF, wide[19] = 0xFF, wide[20] = 0xFF, wide[21] = 0x00;  // the second row far beyond the file
  std::vector<u8> topDown = good;
  // The height is a signed little-endian field: 0xFFFFFFFD is -3, the format's mark for rows
  // stored from the top.
  topDown[22] = 0xFD, topDown[23] = 0xFF, topDown[24] = 0xFF, topDown[25] = 0xFF;
  std::vector<u8> empty = good;
  empty[18] = empty[19] = empty[20] = empty[21] = 0;
  const struct {
    const char* what;
    std::vector<u8> file;
    HeightMapResult expected;
  } kCases[] = {
      {"24 bits", BuildBitmapFile(deep), kHeightMapNotEightBits},
      {"run-length", runLength, kHeightMapCompressed},
      {"not BM", notBitmap, kHeightMapNotBitmap},
      {"truncated", std::vector<u8>(good.begin(), good.end() - 3), kHeightMapOutsideFile},
      {"header only", std::vector<u8>(good.begin(), good.begin() + 20), kHeightMapNotBitmap},
      {"offset outside", offsetOutside, kHeightMapOutsideFile},
      {"rows outside", wide, kHeightMapOutsideFile},
      {"top-down", topDown, kHeightMapNoImage},
      {"no width", empty, kHeightMapNoImage},
  };
  for (const auto& c : kCases) {
    std::vector<u16> out(12, 1);
    EXPECT_EQ(DecodeHeightMap(c.file.data(), c.file.size(), kRect, 16, out.data()), c.expected) << c.what;
    // The output must still hold its preset ones, so a decoder has to finish its checks before it
    // writes the first height.
    EXPECT_EQ(out, std::vector<u16>(12, 1)) << c.what;
  }
}

// Gives each test a fresh temporary folder on top of the editor's level. Write puts a file there
// and returns the name the importer is given; TearDown deletes what Write recorded.
class HeightMapImportTest : public EditorOnItsLevelTest {
 protected:
  void SetUp() override {
    EditorOnItsLevelTest::SetUp();
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/orvanta_height_map_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    host = made;
  }
  void TearDown() override {
    // The files go first because rmdir removes only an empty folder.
    for (const std::string& file : written) std::remove(file.c_str());
    rmdir(host.c_str());
    EditorOnItsLevelTest::TearDown();
  }
  // The game path of a file of the folder, written with these bytes.
  std::string Write(const std::string& name, const std::vector<u8>& bytes) {
    const std::string path = host + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_NE(file, nullptr);
    if (file) {
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
    }
    written.push_back(path);
    return Game(name);
  }
  // Folder /tmp/d and name map become Z:\tmp\d\map. Nothing checks that the file exists, so tests
  // also use this for absent files and for names without their extension.
  std::string Game(const std::string& name) const {
    std::string path = "Z:" + host + "/" + name;
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }
  // Copies the heights of the level's cells row by row; x1 and y1 are exclusive.
  std::vector<u16> LevelAltitudes() const {
    std::vector<u16> out;
    for (i32 y = level.y0; y < level.y1; ++y)
      for (i32 x = level.x0; x < level.x1; ++x) out.push_back(cellMaps.altitude[CellIndex(x, y)]);
    return out;
  }

  // Has no trailing slash; Write and Game add it.
  std::string host;
  std::vector<std::string> written;
};

// With no number after the name the scale is 16, so 14 over a background of 4 raises the cell by
// 160. The second import passes 2 and expects 2068, not 2228: heights are replaced, not added to.
TEST_F(HeightMapImportTest, ANameWithoutItsExtensionOpensTheBitmapAndTheLevelTakesItsHeights) {
  const i32 w = level.x1 - level.x0, h = level.y1 - level.y0;
  std::vector<u8> indices(size_t(w * h), 4);
  indices[1] = 14;  // the top row's second pixel: the level's first row, column x0 + 2
  Write("map.bmp", EightBitImage(w, h, indices));
  const std::string bare = Game("map");
  EXPECT_EQ(ImportHeightMapFile(bare.c_str()), kHeightMapOk);
  EXPECT_EQ(At(level.x0, level.y0), 2048);
  EXPECT_EQ(At(level.x0 + 1, level.y0), 2048);
  EXPECT_EQ(At(level.x0 + 2, level.y0), 2048 + 10 * 16);
  EXPECT_EQ(cellMaps.floor[0][CellIndex(level.x0 + 2, level.y0)], 2048 + 10 * 16) << "layer 0 follows";
  EXPECT_EQ(ImportHeightMapFile((bare + " 2").c_str()), kHeightMapOk);
  EXPECT_EQ(At(level.x0 + 2, level.y0), 2048 + 10 * 2);
}

// The extension is matched by case, so MAP.BMP is looked up as MAP.BMP.bmp and fails although
// MAP.BMP itself exists.
TEST_F(HeightMapImportTest, AnUpperCaseExtensionGetsTheLowerCaseOneAppended) {
  const std::vector<u8> image = EightBitImage(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  Write("MAP.BMP", image);
  const std::vector<u16> before = LevelAltitudes();
  EXPECT_EQ(ImportHeightMapFile(Game("MAP.BMP").c_str()), kHeightMapUnreadable) << "MAP.BMP.bmp is not there";
  Write("MAP.BMP.bmp", image);
  EXPECT_EQ(ImportHeightMapFile(Game("MAP.BMP").c_str()), kHeightMapOk);
  EXPECT_NE(LevelAltitudes(), before);
}

TEST_F(HeightMapImportTest, RefusalsKeepTheLevelsHeightsAndAnswerZero) {
  // One cell gets an unusual height before the snapshot, so a refused import that flattened the
  // level would be noticed.
  SetEditorAltitude(3333, cx, cy);
  FlushEditorLighting();
  const std::vector<u16> before = LevelAltitudes();
  BitmapLayout deep{4, 3, 24, 0, {}, {}, std::vector<u32>(12, 0x102030)};
  Write("deep.bmp", BuildBitmapFile(deep));
  const std::vector<u8> good = EightBitImage(4, 3, std::vector<u8>(12, 7));
  // The last row is four bytes long, so cutting five also reaches into the row before it.
  Write("cut.bmp", std::vector<u8>(good.begin(), good.end() - 5));
  // No such file exists either, so the expected result shows that the length is checked before the
  // file is opened.
  const std::string longName(300, 'n');
  const struct {
    std::string argument;
    HeightMapResult expected;
  } kCases[] = {
      {"", kHeightMapNoName},
      {"   ", kHeightMapNoName},
      {Game("absent"), kHeightMapUnreadable},
      {Game("deep"), kHeightMapNotEightBits},
      {Game("cut"), kHeightMapOutsideFile},
      {longName, kHeightMapNameTooLong},
  };
  // Every argument goes through both entry points, the one that names the reason and the one that
  // answers 0, and the heights are compared after both.
  for (const auto& c : kCases) {
    EXPECT_EQ(ImportHeightMapFile(c.argument.c_str()), c.expected) << c.argument;
    EXPECT_EQ(ImportHeightMap(c.argument.c_str()), 0) << c.argument;
    EXPECT_EQ(LevelAltitudes(), before) << c.argument;
  }
}

}  // namespace
}  // namespace editor_test
