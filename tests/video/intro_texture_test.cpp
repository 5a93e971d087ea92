// The demo intro as the intro presentation shows it: picture 30 filled into a 256 x 256
// texture through the image's fill callback (with the strip's three converter calls) and
// drawn on the GL device (software rendering), against its golden.
#include <gtest/gtest.h>

#include "video/mpeg_video_decoder.h"
#include "demo_intro_fixture.h"
#include "demo_data/demo_intro.h"
#include "render/color_values.h"
#include "render/render_driver.h"
#include "render/texture_cache.h"
#include "support/gl_screen.h"
#include "support/golden_image.h"
#include "support/source_tree.h"
#include "support/video_fixtures.h"

namespace {

// The first strip of a picture: its first row twice, then the picture from the third row.
void FillFirstStrip(CTextureImage* image, u32 code, void* pixels, i32 pitch) {
  const auto* decoder = static_cast<const CMpegVideoDecoder*>(image->userObject);
  const i32 bytes = code == 1 || code == 5 ? 4 : 2;
  u8* rows = static_cast<u8*>(pixels);
  decoder->ConvertYuvToRgb(code, rows, 0, 0, 256, 1, pitch / bytes);
  decoder->ConvertYuvToRgb(code, rows + pitch, 0, 0, 256, 1, pitch / bytes);
  decoder->ConvertYuvToRgb(code, rows + 2 * pitch, 0, 0, 256, 254, pitch / bytes);
}

TEST(IntroTexture, PictureThirtyThroughTheFillCallbackMatchesItsGolden) {
  CMpegVideoDecoder decoder;
  ASSERT_EQ(decoder.Open(new testing_support::COwnedBytesStream(DemoIntroEncodedForTests().kvq)), 1);
  for (int i = 0; i <= 30; ++i) ASSERT_EQ(decoder.DecodePicture(), 1);
  testing_support::RgbImage drawn;
  {
    testing_support::GlScreen screen(32, 256, 256);
    ASSERT_TRUE(screen.created);
    CTexture* texture = CTexture::Create(256, 256, 1, 0, nullptr, 0);
    ASSERT_NE(texture, nullptr);
    CTextureImage* image = texture->images[0];
    image->flags |= kImageFilledByCallback;
    image->userObject = &decoder;
    image->userValue = 1;
    image->fill = FillFirstStrip;
    const CColor black;
    ASSERT_EQ(RenderDriver.RenderBeginFrame(&black, 1), 1u);
    texture->Bind(0);
    RenderDriver.RenderSetFiltering(0);
    RenderDriver.RenderDrawSprite(0, 256, 0, 256, 0, 1, 0, 1, 0xFFFFFFFF, 0.5f);
    drawn = screen.Capture();
    RenderDriver.RenderEndFrame(0);
    texture->Release();
  }
  decoder.Close();
  EXPECT_TRUE(testing_support::MatchesGolden(
      testing_support::SourceTreePath("tests/video/goldens/intro_picture30_texture.png"), drawn));
}

}  // namespace
