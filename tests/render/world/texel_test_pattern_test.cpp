// The texel test pattern on the GL device (software rendering): with the offsets the GL back
// end needs, every white dot covers exactly one pixel.
#include <gtest/gtest.h>

#include "render/engine_settings.h"
#include "render/world/screen_overlays.h"
#include "support/gl_screen.h"

namespace {

TEST(TexelTestPattern, EachWhiteDotCoversOnePixel) {
  testing_support::GlScreen screen(32);
  ASSERT_TRUE(screen.created) << "no GL device: " << platform::gfx::GlUnavailableReason();
  const i32 texturesBefore = TextureCache.GetSize();
  const CColor black;
  ASSERT_EQ(RenderDriver.RenderBeginFrame(&black, 1), 1u);
  DrawTexelTestPattern();
  const testing_support::RgbImage image = screen.Capture();
  RenderDriver.RenderEndFrame(0);
  // The 32-texel quad at (100, 100), the 64-texel one repeated twice at (400, 200).
  struct Area {
    u32 left, top, size;
  } areas[] = {{100, 100, 32}, {200, 200, 64}, {400, 200, 128}, {300, 300, 128}};
  for (const Area& area : areas) {
    i32 wrong = 0;
    for (u32 y = 0; y < area.size; ++y)
      for (u32 x = 0; x < area.size; ++x) {
        const bool white = (x & y & 1u) != 0;
        if (image.At(area.left + x, area.top + y)[1] != (white ? 0xFF : 0x00)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << area.left << "," << area.top;
  }
  ReleaseTexelTestTextures();
  EXPECT_EQ(TextureCache.GetSize(), texturesBefore);
}

}  // namespace
