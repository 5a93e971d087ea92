// Bitmap files: 8-bit with a palette, 24 and 32 bits, either row order, read pixel for pixel;
// damaged and unsupported files refused with their reason; the texture made on the null device.
#include "platform/bitmap_image.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/gfx_null.h"
#include "data_writers/bitmap_file_writer.h"

namespace {

using namespace platform::gfx;
using testing_support::BitmapLayout;
using testing_support::BuildBitmapFile;

// 5 x 3 pixels, each coded by its place: a row that is not a multiple of four bytes.
std::vector<u32> Coded() {
  std::vector<u32> pixels;
  // Red holds the column, green the row and blue both, so a swapped row, column or colour byte
  // changes the value. The last pixel, x = 4 and y = 2, is 0x500000 | 0x3000 | 0x42 = 0x503042.
  for (u32 y = 0; y < 3; ++y)
    for (u32 x = 0; x < 5; ++x) pixels.push_back(0x100000 * (x + 1) | 0x1000 * (y + 1) | (x * 16 + y));
  return pixels;
}

TEST(BitmapImage, EveryDepthAndRowOrderGivesTheSamePixels) {
  const std::vector<u32> coded = Coded();
  std::vector<u32> expected;
  // These depths come out with alpha set to 0xFF, whatever the file holds.
  for (u32 p : coded) expected.push_back(0xFF000000 | p);
  BitmapLayout palette;
  palette.width = 5;
  palette.height = 3;
  palette.bits = 8;
  // Index i picks colour i, so the indices 0 to 14 decode to the same fifteen pixels as the
  // direct-colour files.
  for (u32 i = 0; i < 15; ++i) {
    palette.palette.push_back(coded[i]);
    palette.indices.push_back(u8(i));
  }
  // A negative height marks rows stored from the top down. The expected pixels are the same for
  // both signs, top row first, and the height reads back as 3.
  const BitmapLayout layouts[] = {{5, 3, 24, 0, {}, {}, coded}, {5, -3, 24, 0, {}, {}, coded},
                                  {5, 3, 32, 0, {}, {}, coded}, {5, -3, 32, 0, {}, {}, coded}, palette};
  for (const BitmapLayout& layout : layouts) {
    const std::vector<u8> file = BuildBitmapFile(layout);
    BitmapImage image;
    ASSERT_EQ(ReadBitmapImage(file.data(), file.size(), &image), BitmapResult::kOk) << layout.bits << " " << layout.height;
    EXPECT_EQ(image.width, 5u);
    EXPECT_EQ(image.height, 3u);
    EXPECT_EQ(image.pixels, expected) << layout.bits << " " << layout.height;
  }
}

TEST(BitmapImage, AnIndexPastAShortPaletteReadsAsOpaqueBlack) {
  BitmapLayout layout;
  layout.width = 4;
  layout.height = 1;
  layout.bits = 8;
  layout.palette = {0x102030, 0x405060};
  // With two palette entries, 2 is the first index past the end and 255 the largest; neither may
  // pick up bytes that lie behind the palette.
  layout.indices = {1, 0, 2, 255};
  const std::vector<u8> file = BuildBitmapFile(layout);
  BitmapImage image;
  ASSERT_EQ(ReadBitmapImage(file.data(), file.size(), &image), BitmapResult::kOk);
  EXPECT_EQ(image.pixels, (std::vector<u32>{0xFF405060, 0xFF102030, 0xFF000000, 0xFF000000}));
}

TEST(BitmapImage, DamagedOrUnsupportedFilesAreRefusedWithTheirReason) {
  const std::vector<u8> good = BuildBitmapFile({5, 3, 24, 0, {}, {}, Coded()});
  // Copies the good file and overwrites one little-endian field, so a case differs from a readable
  // file in that field alone. For example, 4097 at offset 18 becomes the bytes 01 10 00 00. The
  // offset is not checked and must lie inside the file.
  auto with = [&](size_t at, u32 value, u32 bytes) {
    std::vector<u8> file = good;
    for (u32 i = 0; i < bytes; ++i) file[at + i] = u8(value >> (8 * i));
    return file;
  };
  // Some values sit where arithmetic breaks: -2^31 has no positive counterpart in 32 bits, and the
  // offset 0x7FFFFFF0 plus 48 bytes of rows passes the signed limit. Both must be refused before
  // such a sum is relied on.
  const struct {
    const char* what;
    std::vector<u8> file;
    BitmapResult result;
  } cases[] = {
      {"height -2^31", with(22, u32(INT_MIN), 4), BitmapResult::kBadSize},
      {"width 0", with(18, 0, 4), BitmapResult::kBadSize},
      {"height 0", with(22, 0, 4), BitmapResult::kBadSize},
      {"width above 4096", with(18, 4097, 4), BitmapResult::kBadSize},
      {"rows past the bytes", std::vector<u8>(good.begin(), good.end() - 1), BitmapResult::kTooShort},
      {"data offset past the end", with(10, 0x7FFFFFF0, 4), BitmapResult::kTooShort},
      {"1-bit colours", with(28, 1, 2), BitmapResult::kBadFormat},
      {"16-bit colours", with(28, 16, 2), BitmapResult::kBadFormat},
      {"compressed", with(30, 1, 4), BitmapResult::kBadHeader},
      {"two planes", with(26, 2, 2), BitmapResult::kBadHeader},
      {"an unknown info header", with(14, 12, 4), BitmapResult::kBadHeader},
      {"not BM", with(0, 'M' | 'B' << 8, 2), BitmapResult::kBadMagic},
      {"headers cut", std::vector<u8>(good.begin(), good.begin() + 40), BitmapResult::kTooShort},
      {"palette cut", std::vector<u8>(good.begin(), good.begin() + 60), BitmapResult::kTooShort},
  };
  for (const auto& c : cases) {
    std::vector<u8> file = c.file;
    // This case needs two changes: the file is cut to 60 bytes and its depth goes from 24 to 8.
    // The reader then expects a palette, but only 6 bytes follow the 54 bytes of headers.
    if (std::string(c.what) == "palette cut") file[28] = 8;
    BitmapImage image;
    EXPECT_EQ(ReadBitmapImage(file.data(), file.size(), &image), c.result) << c.what;
    // A refused file leaves the image empty, so a caller cannot mistake a partial read for a
    // picture.
    EXPECT_TRUE(image.pixels.empty()) << c.what;
    EXPECT_EQ(image.width, 0u) << c.what;
    EXPECT_STRNE(BitmapResultName(c.result), "unknown");
  }
}

TEST(BitmapImage, TheTextureHoldsThePixelsOnTheNullDevice) {
  NullGfxFixture fixture = DefaultNullFixture();
  IGfxSystem* system = CreateNullGfxSystem(fixture);
  ASSERT_NE(system, nullptr);
  GfxPresentParameters parameters;
  parameters.backBufferWidth = 64;
  parameters.backBufferHeight = 64;
  parameters.backBufferFormat = kFormatX8R8G8B8;
  IGfxDevice* device = nullptr;
  ASSERT_EQ(system->CreateDevice(0, kDeviceHal, 0, kCreateHardwareVertexProcessing, &parameters, &device), kGfxOk);
  const std::vector<u8> file = BuildBitmapFile({5, 3, 24, 0, {}, {}, Coded()});
  IGfxTexture* texture = nullptr;
  ASSERT_EQ(CreateTextureFromBitmap(device, file.data(), file.size(), &texture), BitmapResult::kOk);
  GfxLockedRect locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, kLockReadOnly), kGfxOk);
  // The pitch is in bytes and may be wider than five pixels, so it is divided by 4 to step in u32
  // units. Row 2, column 4 is the last pixel, Coded()[14], here 0xFF503042.
  EXPECT_EQ(static_cast<const u32*>(locked.bits)[2 * (u32(locked.pitch) / 4) + 4], 0xFF000000u | Coded()[14]);
  texture->UnlockRect(0);
  texture->Release();
  // The pointer still holds the released texture from above. A failed call has to set it to null,
  // or the caller would keep a dangling pointer.
  EXPECT_EQ(CreateTextureFromBitmap(device, file.data(), 20, &texture), BitmapResult::kTooShort);
  EXPECT_EQ(texture, nullptr);
  device->Release();
  system->Release();
}

}  // namespace
