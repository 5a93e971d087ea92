// The colour converters on pictures of known samples: the arithmetic, the five packings, the
// rectangle's rows and its bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "video/mpeg_video_decoder.h"
#include "support/video_fixtures.h"

namespace {

using testing_support::COwnedBytesStream;

// A decoder holding one decoded picture of width x height in one colour; its planes are then
// written directly by the cases.
struct OneColourVideo {
  // A picture has to be decoded even though Fill replaces its samples, because the converters
  // write nothing before the first one.
  OneColourVideo(u32 width, u32 height, u8 y, u8 cb, u8 cr) {
    VideoEncoderSettings settings;
    settings.width = width;
    settings.height = height;
    CVideoEncoder encoder(settings);
    encoder.AddPicture(MakeVideoPicture(width, height, y, cb, cr));
    EXPECT_EQ(decoder.Open(new COwnedBytesStream(encoder.Finish().kvq)), 1);
    EXPECT_EQ(decoder.DecodePicture(), 1);
  }
  ~OneColourVideo() { decoder.Close(); }
  // Overwrites the current picture's planes directly, so the converters read exactly these samples
  // with no coding loss. Stride times rows covers the padding beside the picture too.
  void Fill(u8 y, u8 cb, u8 cr) {
    const VideoFrameStore& store = decoder.current;
    std::memset(store.y.samples, y, std::size_t(store.y.stride) * store.y.rows);
    std::memset(store.cb.samples, cb, std::size_t(store.cb.stride) * store.cb.rows);
    std::memset(store.cr.samples, cr, std::size_t(store.cr.stride) * store.cr.rows);
  }
  CMpegVideoDecoder decoder;
};

u32 ConvertOne(OneColourVideo& video, u32 code, u8 y, u8 cb, u8 cr) {
  video.Fill(y, cb, cr);
  // Zeroed, so a code that writes nothing reads back as 0. Eight pixels are enough for the one row
  // of 8 in the widest packing.
  u32 pixels[8] = {};
  video.decoder.ConvertYuvToRgb(code, pixels, 0, 0, 8, 1, 8);
  // Codes 1 and 5 write four bytes a pixel, the others two, so only the first two bytes are the
  // first pixel there.
  if (code == 1 || code == 5) return pixels[0];
  u16 narrow = 0;
  std::memcpy(&narrow, pixels, 2);
  return narrow;
}

TEST(VideoColourConvert, SamplesGiveTheirColours) {
  OneColourVideo video(16, 16, 16, 128, 128);
  // Results are truncated, not rounded: for luma 235 with neutral chroma, (8 * 235 - 128) * 9538
  // >> 16 is 254, hence 0xFE and not 0xFF.
  const struct {
    u8 y, cb, cr;
    u32 rgb;
  } cases[] = {
      {16, 128, 128, 0x000000},  {235, 128, 128, 0xFEFEFE}, {128, 128, 128, 0x828282},
      {81, 90, 240, 0xFD0000},   {145, 54, 34, 0x00FF00},   {41, 240, 110, 0x0000FE},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConvertOne(video, 1, c.y, c.cb, c.cr), c.rgb) << int(c.y) << " " << int(c.cb) << " " << int(c.cr);
}

TEST(VideoColourConvert, FiveCodesPackTheSameColour) {
  OneColourVideo video(16, 16, 16, 128, 128);
  // The red here is 0xFD. Its top five bits, 31, give 0xF800 when shifted by 11 for code 3 and
  // 0x7C00 when shifted by 10 for code 2; its top four, 15, give 0x0F00 for code 4. Codes 1 and 5
  // keep all eight bits, at opposite ends of the colour.
  const struct {
    u32 code;
    u32 pixel;
  } cases[] = {{3, 0xF800}, {2, 0x7C00}, {4, 0x0F00}, {1, 0x00FD0000}, {5, 0x000000FD}, {6, 0}};
  for (const auto& c : cases) EXPECT_EQ(ConvertOne(video, c.code, 81, 90, 240), c.pixel) << "code " << c.code;
}

TEST(VideoColourConvert, NothingIsWrittenBeforeTheFirstPicture) {
  VideoEncoderSettings settings;
  settings.width = 16;
  settings.height = 16;
  CVideoEncoder encoder(settings);
  encoder.AddPicture(MakeVideoPicture(16, 16, 200, 128, 128));
  CMpegVideoDecoder decoder;
  u32 pixels[64];
  std::fill(std::begin(pixels), std::end(pixels), 0xDEADBEEFu);
  // The marker must survive three states: a decoder not yet opened, one opened but without a
  // decoded picture, and one closed again.
  decoder.ConvertToXrgb8888(pixels, 0, 0, 8, 8, 8);
  ASSERT_EQ(decoder.Open(new COwnedBytesStream(encoder.Finish().kvq)), 1);
  for (u32 code = 1; code <= 5; ++code) decoder.ConvertYuvToRgb(code, pixels, 0, 0, 8, 8, 8);
  for (u32 pixel : pixels) EXPECT_EQ(pixel, 0xDEADBEEFu);
  decoder.Close();
  decoder.ConvertToXrgb8888(pixels, 0, 0, 8, 8, 8);
  for (u32 pixel : pixels) EXPECT_EQ(pixel, 0xDEADBEEFu);
}

TEST(VideoColourConvert, RowsAndPitchPlaceTheRectangle) {
  OneColourVideo video(32, 32, 16, 128, 128);
  // The grey formula below holds only for chroma of exactly 128, so the planes are set rather than
  // left as decoded.
  video.Fill(16, 128, 128);
  const VideoFrameStore& store = video.decoder.current;
  // Row r of the picture holds luma 16 + 7 r, so each texture row shows its source row.
  for (u32 r = 0; r < 32; ++r) std::memset(store.y.samples + r * store.y.stride, int(16 + 7 * r), 32);
  const u32 kMarker = 0xDEADBEEF;
  // The last case asks for five rows from row 30 of a 32-row picture: rows 30 and 31 are written,
  // and the other three must keep the marker.
  const struct {
    i32 y0, rows;
  } cases[] = {{0, 1}, {2, 3}, {4, 8}, {30, 5}};
  for (const auto& c : cases) {
    // Wider and taller than any rectangle converted, so a write past its right edge or last row
    // lands on a marker.
    std::vector<u32> texture(16 * 12, kMarker);
    video.decoder.ConvertToXrgb8888(texture.data(), 4, c.y0, 8, c.rows, 16);
    for (i32 row = 0; row < 12; ++row)
      for (i32 col = 0; col < 16; ++col) {
        const u32 pixel = texture[std::size_t(row * 16 + col)];
        const bool inside = col < 8 && row < c.rows && c.y0 + row < 32;
        if (!inside) {
          EXPECT_EQ(pixel, kMarker) << c.y0 << "+" << c.rows << " at " << row << "," << col;
          continue;
        }
        const i32 luma = 16 + 7 * (c.y0 + row);
        // With y0 2 and row 0 the luma is 30, and (240 - 128) * 9538 >> 16 is 16, so the pixel is
        // 0x101010.
        const u32 grey = u32(((8 * luma - 128) * 9538) >> 16);
        EXPECT_EQ(pixel, grey * 0x010101u) << c.y0 << "+" << c.rows << " at " << row << "," << col;
      }
  }
}

// 328 wide is coded 336 wide: a tile that reads rows of the coded stride shows no shear, and
// the groups of 8 stay inside the planes (AddressSanitizer watches them).
TEST(VideoColourConvert, WidthOfThreeHundredTwentyEightConvertsWithoutShear) {
  OneColourVideo video(328, 48, 16, 128, 128);
  const VideoFrameStore& store = video.decoder.current;
  // Stops the test here if the width differs, since the loop below writes 336 samples into each
  // row.
  ASSERT_EQ(video.decoder.codedWidth, 336u);
  // A vertical stripe at column 300 on every row.
  for (u32 r = 0; r < 48; ++r) {
    std::memset(store.y.samples + r * store.y.stride, 16, 336);
    store.y.samples[r * store.y.stride + 300] = 235;
  }
  std::vector<u32> texture(256 * 48, 0);
  // Source column 300 lands at 300 - 252 = 48. The 76 columns asked for are not a multiple of 8;
  // rounded up they make 80, ending at source column 331, still inside the coded 336.
  video.decoder.ConvertToXrgb8888(texture.data(), 252, 0, 328 - 252, 48, 256);
  for (u32 r = 0; r < 48; ++r)
    for (u32 x = 0; x < 80; ++x)
      EXPECT_EQ(texture[r * 256 + x], x == 48 ? 0xFEFEFEu : 0u) << "row " << r << " column " << x;
}

}  // namespace
