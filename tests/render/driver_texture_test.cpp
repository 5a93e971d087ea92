// Driver textures on the null device: levels dropped below full quality, the format by the
// image's flags, and source pixels converted into each device layout byte for byte.
#include "render/driver_texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/texture_formats.h"
#include "support/null_render_device.h"

namespace {

using namespace platform::gfx;
using testing_support::NullRenderDevice;

// A square image of `levels` levels whose pixel i holds i.
CTextureImage* CountingImage(u32 side, u32 levels) {
  CTextureImage* image = new CTextureImage;
  image->format = kImageFormatRgba;
  image->width = side;
  image->height = side;
  image->levels = levels;
  u32 total = 0;
  // Each level has a quarter of the pixels of the one before, so 256 by 256 with 9 levels gives
  // 65536 + 16384 + ... + 1 = 87381. The levels follow each other from the largest down, so the
  // first pixel of a level holds the number of pixels before it.
  for (u32 t = side * side, level = 0; level < levels; ++level, t /= 4) total += t;
  image->pixelCount = total;
  image->pixels.resize(std::size_t(total) * 4);
  for (u32 i = 0; i < total; ++i) std::memcpy(&image->pixels[std::size_t(i) * 4], &i, 4);
  return image;
}

// Reads four bytes, so it suits 32-bit formats only. The check is an EXPECT because gtest's ASSERT
// macros cannot be used in a function that returns a value.
u32 FirstTexel(IGfxTexture* texture) {
  GfxLockedRect locked;
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), kGfxOk);
  u32 value = 0;
  std::memcpy(&value, locked.bits, 4);
  texture->UnlockRect(0);
  return value;
}

TEST(DriverTexture, QualityBelowFullDropsTheLargestLevelsDownTo32) {
  struct Case {
    u32 quality, side, levels;
    u32 firstSource;  // the source pixel the smallest kept level 0 starts at
  };
  // 0x1000 is full quality and each step below it drops one level: 0x0FFE drops two, 256 to 64,
  // and 9 levels become 7. 0x0F00 would drop far more but stops at side 32 after three. 0x1001,
  // just above full, ends at 32 as well and not at full size.
  const Case cases[] = {
      {0x1000, 256, 9, 0},
      {0x0FFE, 64, 7, 65536 + 16384},
      {0x0F00, 32, 6, 65536 + 16384 + 4096},
      {0x1001, 32, 6, 65536 + 16384 + 4096},
  };
  for (const Case& c : cases) {
    NullRenderDevice device;
    ASSERT_EQ(device.Create(), 1u);
    // Creating the device fills the log too, so it is emptied to leave only the calls of the
    // texture.
    device.log.clear();
    CTextureImage* image = CountingImage(256, 9);
    // This alpha flag leads to A8R8G8B8 on the null device, a format FirstTexel can read whole.
    image->flags = 0x20;
    image->requestedQuality = c.quality;
    ASSERT_EQ(RenderCreateTexture(image), 1u) << c.quality;
    EXPECT_EQ(device.Calls("CreateTexture"),
              (std::vector<std::vector<u32>>{{c.side, c.side, kFormatA8R8G8B8}}));
    ASSERT_NE(image->deviceTexture, nullptr);
    EXPECT_EQ(image->deviceTexture->GetLevelCount(), c.levels);
    EXPECT_EQ(image->residentQuality, c.quality);
    // A8R8G8B8 swaps the source's red and blue bytes.
    const u32 s = c.firstSource;
    // For side 64 the source is 81920, or 0x14000: red 00, green 40, blue 01. The texel must
    // therefore read 0x00004001.
    EXPECT_EQ(FirstTexel(image->deviceTexture), ((s << 16) & 0xFF0000) | (s & 0xFF00) | ((s >> 16) & 0xFF))
        << c.quality;
    image->Release();
  }
}

TEST(DriverTexture, SourcePixelsInEachLayout) {
  const u32 s = 0x800080FF;  // red FF, green 80, blue 00, alpha 80
  struct Case {
    u32 format, expected, kind;
  };
  // For A1R5G5B5, alpha 80 sets the top bit, red gives 31 << 10 and green 16 << 5: 0x8000 + 0x7C00
  // + 0x0200 = 0xFE00. R5G6B5 keeps six green bits, so 0xF800 + 0x0400 = 0xFC00. X1R5G5B5 gets the
  // alpha bit too. The layouts with 3-3-2 colours have no kind of their own and give 0.
  const Case cases[] = {
      {kFormatA1R5G5B5, 0xFE00, 2},  {kFormatX1R5G5B5, 0xFE00, 2}, {kFormatA4R4G4B4, 0x8F80, 4},
      {kFormatR5G6B5, 0xFC00, 3},    {kFormatA8R8G8B8, 0x80FF8000, 1}, {kFormatR8G8B8, 0xFF8000, 1},
      {kFormatA8R3G3B2, 0x80E0 | 0x10, 0}, {kFormatR3G3B2, 0xE0 | 0x10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertSourcePixel(c.format, s), c.expected) << c.format;
    EXPECT_EQ(PixelKindOf(c.format), c.kind) << c.format;
  }
}

TEST(DriverTexture, FormatsFollowTheAlphaFlags) {
  const CTextureFormats saved = textureFormats;
  // Four different formats, so that each result shows which entry was picked.
  textureFormats = {kFormatX8R8G8B8, kFormatA1R5G5B5, kFormatA4R4G4B4, kFormatR5G6B5};
  struct Case {
    u32 flags, format;
  };
  // The alpha flags come before the 16-bit flag: 0x8000 alone gives R5G6B5, but 0x8010 stays
  // A1R5G5B5. With both 0x10 and 0x20 set, the format with four alpha bits wins.
  for (const Case& c : {Case{0, kFormatX8R8G8B8}, Case{0x8000, kFormatR5G6B5}, Case{0x10, kFormatA1R5G5B5},
                        Case{0x8010, kFormatA1R5G5B5}, Case{0x30, kFormatA4R4G4B4}, Case{0x40, kFormatA4R4G4B4}}) {
    EXPECT_EQ(DriverFormatFor(c.flags), c.format) << c.flags;
  }
  textureFormats = saved;
}

TEST(DriverTexture, SixteenBitLevelsAreWrittenRowByRowAndRefilledInPlace) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  CTextureImage* image = CountingImage(2, 1);
  image->flags = 0x8000;
  // Red is the lowest byte of a source pixel, so these are red with half green, pure green, pure
  // blue and pure red.
  std::vector<u32> source = {0x800080FF, 0x0000FF00, 0x00FF0000, 0x000000FF};
  std::memcpy(image->pixels.data(), source.data(), 16);
  image->requestedQuality = 0x1000;
  ASSERT_EQ(RenderCreateTexture(image), 1u);
  IGfxTexture* made = image->deviceTexture;
  GfxLockedRect locked;
  ASSERT_EQ(made->LockRect(0, &locked, nullptr, 0), kGfxOk);
  u16 row0[2], row1[2];
  std::memcpy(row0, locked.bits, 4);
  // The second row starts one pitch further on, which may be more than the four bytes that two
  // 16-bit pixels take.
  std::memcpy(row1, static_cast<u8*>(locked.bits) + locked.pitch, 4);
  made->UnlockRect(0);
  EXPECT_EQ(row0[0], 0xFC00);
  EXPECT_EQ(row0[1], 0x07E0);
  EXPECT_EQ(row1[0], 0x001F);
  EXPECT_EQ(row1[1], 0xF800);
  // Resident already: the same texture is filled again.
  source[0] = 0;
  std::memcpy(image->pixels.data(), source.data(), 4);
  // With the log emptied, a CreateTexture call found below could only come from the second fill.
  device.log.clear();
  ASSERT_EQ(RenderCreateTexture(image), 1u);
  EXPECT_EQ(image->deviceTexture, made);
  EXPECT_TRUE(device.Calls("CreateTexture").empty());
  image->Release();
}

TEST(DriverTexture, RefusalsLeaveTheImageAsItWas) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  CTextureImage* bytes = CountingImage(4, 1);
  bytes->format = kImageFormatBytes;
  bytes->requestedQuality = 0x1000;
  EXPECT_EQ(RenderCreateTexture(bytes), 0u);
  // The format is put right again, so that the second refusal is due to the missing device format
  // alone.
  bytes->format = kImageFormatRgba;
  const CTextureFormats saved = textureFormats;
  textureFormats.opaque = 0;
  EXPECT_EQ(RenderCreateTexture(bytes), 0u);
  EXPECT_EQ(bytes->deviceTexture, nullptr);
  EXPECT_EQ(bytes->residentQuality, 0u);
  // The checks above are EXPECTs, which do not leave the test, so the shared formats are restored
  // even when one fails.
  textureFormats = saved;
  bytes->Release();
}

TEST(DriverTexture, ConvertingImagesWriteTheirOwnLevels) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  CTextureImage* image = CountingImage(4, 1);
  image->flags = kImageConverts;
  image->requestedQuality = 0x1000;
  // Static, because the callback has no captures and can reach only variables of static storage.
  // 99 is no pixel kind, so it would show that the callback never ran.
  static u32 seenKind = 99;
  image->convert = [](const u32*, u32 width, u32, u32 kind, void* destination) {
    seenKind = kind;
    // Fills width * 4 bytes, one row of 32-bit texels, which is enough for the single texel read
    // below.
    std::memset(destination, 0xAB, std::size_t(width) * 4);
  };
  ASSERT_EQ(RenderCreateTexture(image), 1u);
  EXPECT_EQ(seenKind, 1u);
  EXPECT_EQ(FirstTexel(image->deviceTexture), 0xABABABABu);
  image->Release();
}

// The fill callback writes the driver texture itself, with its user pair, at every creation
// or refresh; its image is opaque 8888 on this device, whatever the image's 16-bit flag says.
TEST(DriverTexture, ImagesFilledByTheirCallbackWriteTheDriverTexture) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  CTextureImage* image = CountingImage(4, 1);
  image->flags = kImageFilledByCallback;
  image->requestedQuality = 0x1000;
  static u32 fills = 0;
  static u32 seenCode = 99;
  static i32 seenPitch = 0;
  // Statics keep their values when the test is repeated in one process, so the count is set back
  // by hand.
  fills = 0;
  // The callback counts through this pointer, which also proves that it receives the image with
  // its user pair.
  image->userObject = &fills;
  image->userValue = 0x00123456;
  image->fill = [](CTextureImage* filled, u32 code, void* pixels, i32 pitch) {
    ++*static_cast<u32*>(filled->userObject);
    seenCode = code;
    seenPitch = pitch;
    std::memcpy(pixels, &filled->userValue, 4);
  };
  EXPECT_EQ(DriverFormatFor(image->flags), textureFormats.opaque);
  ASSERT_EQ(RenderCreateTexture(image), 1u);
  EXPECT_EQ(fills, 1u);
  EXPECT_EQ(seenCode, 1u);
  // Four pixels of four bytes need 16; the device may use a longer row.
  EXPECT_GE(seenPitch, 16);
  EXPECT_EQ(FirstTexel(image->deviceTexture), 0x00123456u);
  image->userValue = 0x00654321;
  // The texture is already resident, yet the callback must run again and its new value must
  // replace the old one.
  ASSERT_EQ(RenderCreateTexture(image), 1u);
  EXPECT_EQ(fills, 2u);
  EXPECT_EQ(FirstTexel(image->deviceTexture), 0x00654321u);
  image->Release();
}

}  // namespace
