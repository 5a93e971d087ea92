// The texel test pattern on the GL device (software rendering): with the offsets the GL back
// end needs, as the first frame measures them, every white dot covers exactly one pixel.
#include <gtest/gtest.h>

#include "render/engine_settings.h"
#include "render/texture_calibration.h"
#include "render_world/screen_overlays.h"
#include "support/gl_screen.h"

namespace {

void ExpectEachDotOnOnePixel(testing_support::GlScreen& screen) {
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

void NoPause(u32) {}

TEST(TexelTestPattern, EachWhiteDotCoversOnePixel) {
  testing_support::GlScreen screen(32);
  ASSERT_TRUE(screen.created) << "no GL device: " << platform::gfx::GlUnavailableReason();
  ExpectEachDotOnOnePixel(screen);
}

// The winners the calibration measures on the GL device for both filter modes, and the
// pattern drawn with them.
TEST(TexelTestPattern, TheCalibrationMeasuresTheGlOffsetsAndTheDotsStayOnOnePixelEach) {
  testing_support::GlScreen screen(32);
  ASSERT_TRUE(screen.created) << "no GL device: " << platform::gfx::GlUnavailableReason();
  const CTextureAdjust saved = textureAdjust;
  const auto wait = textureCalibrationWait;
  textureCalibrationWait = NoPause;
  textureAdjust.xyLeft[0] = textureAdjust.xyLeft[1] = 7.0f;
  textureCalibrationPending = 1;
  CalibrateTextureOffsets();
  textureCalibrationWait = wait;
  EXPECT_EQ(textureCalibrationPending, 0u);
  // The first variant already matches texel for texel in both modes on this back end.
  for (int filter = 0; filter < 2; ++filter) {
    EXPECT_EQ(textureAdjust.xyLeft[filter], 0.5f) << filter;
    EXPECT_EQ(textureAdjust.xyRight[filter], 0.5f) << filter;
    EXPECT_EQ(textureAdjust.uvLeft[filter], 0.0156402587890625f) << filter;
    EXPECT_EQ(textureAdjust.uvRight[filter], 0.0156402587890625f) << filter;
  }
  ExpectEachDotOnOnePixel(screen);
  textureAdjust = saved;
}

}  // namespace
