// The first pictures on the GL device (software rendering): a .tex stretched over the whole
// window with the debug text over it, on 32- and 16-bit back buffers, against goldens; and
// the overlay's glyphs drawn texel for texel with point filtering.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "render/debug_font_glyphs.h"
#include "render/debug_text.h"
#include "render/display_device_list.h"
#include "render/engine_setup.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/texture_cache.h"
#include "support/gl_screen.h"
#include "support/golden_image.h"
#include "support/source_tree.h"
#include "data_writers/tex_file_writer.h"
#include "support/texture_files.h"

namespace {

constexpr u32 kWidth = 640;
// With glyphs of 8 x 16 pixels this window holds 80 columns and 30 rows of debug text.
constexpr u32 kHeight = 480;

std::string GoldenPath(const char* name) {
  return testing_support::SourceTreePath("tests/render/goldens/") + name;
}

// 16 x 16 pixels: red rising to the right, green downwards, blue in a checker.
std::vector<u8> GradientTex() {
  testing_support::TexImageParts image;
  image.flags = 0x03000002;
  image.width = 16;
  image.height = 16;
  for (u32 y = 0; y < 16; ++y) {
    for (u32 x = 0; x < 16; ++x) {
      // Steps of 16 take red from 0 at the left edge to 240 at the right.
      image.data.push_back(u8(x * 16));
      image.data.push_back(u8(y * 16));
      // Squares of 4 pixels: (0, 0) gives 0x20, (4, 0) gives 0xC0 and (4, 4) gives 0x20 again.
      image.data.push_back((x / 4 + y / 4) % 2 ? 0xC0 : 0x20);
      image.data.push_back(0xFF);
    }
  }
  testing_support::TexFileParts file;
  file.flags = image.flags;
  file.images.push_back(image);
  return testing_support::WriteTexFile(file);
}

// Draws the one picture both depths are compared by. It releases the font and the texture itself,
// so nothing made here outlives the caller's screen.
testing_support::RgbImage DrawPicture(testing_support::GlScreen& screen) {
  fixture::TextureFiles files;
  files.Put("Textures\\Gradient.tex", GradientTex());
  CTexture* texture = CTexture::GetByName("Textures\\Gradient.tex", 0);
  // This check does not stop the function, so the texture is tested for null again before Bind and
  // Release.
  EXPECT_NE(texture, nullptr);
  InitDebugText();
  DebugTextPrint("Orvanta debug text\n\tTabbed, %d%%\n", 100);
  DebugTextPrintAt(30, 20, "NumEffectChanges=%d", 0);
  // Four character codes above 0x7F, to cover the upper half of the glyph table.
  DebugTextPrintAt(2, 28, "%c%c%c%c", char(0xC8), char(0xE8), char(0x8A), char(0xBE));
  debugTextVisible = 1;
  const CColor black;
  EXPECT_EQ(RenderDriver.RenderBeginFrame(&black, 1), 1u);
  if (texture) texture->Bind(0);
  RenderDriver.RenderSetFiltering(0);
  RenderDriver.RenderDrawSprite(0, float(kWidth), 0, float(kHeight), 0, 1, 0, 1, 0xFFFFFFFF, 0.5f);
  // Set after the background sprite and before the text, so that the picture shows between the
  // strokes of the letters.
  RenderDriver.RenderSetAlphaBlend();
  DrawDebugText();
  // Read before RenderEndFrame, while the finished frame is still in the back buffer.
  testing_support::RgbImage image = screen.Capture();
  RenderDriver.RenderEndFrame(0);
  debugTextVisible = 0;
  ReleaseDebugTextFont();
  if (texture) texture->Release();
  return image;
}

// The texture's colours and white text survive 5 and 6 bits a channel unchanged, so both
// depths must give the one golden.
TEST(OverlayGolden, FullWindowTextureWithTextOnBothBackBufferDepths) {
  for (u32 bitDepth : {32u, 16u}) {
    // Made inside the loop, so the screen of one depth is destroyed before the next is created.
    testing_support::GlScreen screen(bitDepth);
    ASSERT_TRUE(screen.created) << "no GL device: " << platform::gfx::GlUnavailableReason();
    EXPECT_TRUE(testing_support::MatchesGolden(GoldenPath("overlay.png"), DrawPicture(screen))) << bitDepth;
  }
  // The texture went into the cache by name; an empty cache shows that each pass released it.
  EXPECT_EQ(TextureCache.GetSize(), 0);
}

TEST(OverlayGolden, GlyphsAreDrawnTexelForTexel) {
  testing_support::GlScreen screen(32);
  ASSERT_TRUE(screen.created) << "no GL device: " << platform::gfx::GlUnavailableReason();
  InitDebugText();
  const char codes[] = {'A', 'g', '#', char(0xC8)};
  // The glyphs go to columns 1, 3, 5 and 7 of row 1, with an empty column between them.
  for (int i = 0; i < 4; ++i) DebugTextPrintAt(1 + 2 * i, 1, "%c", codes[i]);
  debugTextVisible = 1;
  const CColor black;
  ASSERT_EQ(RenderDriver.RenderBeginFrame(&black, 1), 1u);
  RenderDriver.RenderSetAlphaBlend();
  DrawDebugText();
  const testing_support::RgbImage image = screen.Capture();
  RenderDriver.RenderEndFrame(0);
  debugTextVisible = 0;
  ReleaseDebugTextFont();
  for (int i = 0; i < 4; ++i) {
    // Where char is signed, char(0xC8) is -56 and would index before the table; the cast makes it
    // 200.
    const u8* glyph = kDebugFontGlyphs[u8(codes[i])];
    // Columns are 8 pixels wide, so the glyphs start at x = 8, 24, 40 and 56, and row 1 starts at
    // y = 16.
    const u32 left = 8 * (1 + 2 * i);
    for (u32 y = 0; y < 16; ++y) {
      for (u32 x = 0; x < 8; ++x) {
        // A glyph row is one byte with its leftmost pixel in the highest bit: x = 0 reads bit 7, x
        // = 7 reads bit 0.
        const bool lit = (glyph[y] >> (7 - x)) & 1;
        // Green stands for the whole pixel, as the text is white on black. The values must be
        // exactly 0xFF or 0, so a glyph blurred over neighbouring pixels fails.
        EXPECT_EQ(image.At(left + x, 16 + y)[1], lit ? 0xFF : 0x00) << "code " << int(u8(codes[i])) << " at " << x
                                                                    << "," << y;
      }
    }
  }
}

}  // namespace
