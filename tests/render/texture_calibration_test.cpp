// The texture-offset calibration on the null device, reading back a back buffer the test
// paints: the sprite grid it draws, how it picks each filter mode's winner, and when it runs.
#include "render/texture_calibration.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/engine_settings.h"
#include "render/engine_setup.h"
#include "render/texture_cache.h"
#include "support/null_render_device.h"

namespace texture_calibration_tests {

using testing_support::NullRenderDevice;

constexpr u32 kWidth = 1024;
constexpr u32 kHeight = 768;

// The driver's entries are plain function pointers, so the recorders keep what they receive in
// these globals.
std::vector<std::vector<float>> sprites;
std::vector<u32> filters;
std::vector<u32> waits;
// Keeps the eight coordinates in argument order and leaves out the colour and the depth.
void RecordSprite(float x0, float x1, float y0, float y1, float tu0, float tu1, float tv0, float tv1, u32, float) {
  sprites.push_back({x0, x1, y0, y1, tu0, tu1, tv0, tv1});
}
void RecordFiltering(u32 linear) { filters.push_back(linear); }
void RecordWait(u32 ms) { waits.push_back(ms); }
u32 FailBeginFrame(const CColor*, u32) { return 0; }

// The back buffer as X8R8G8B8 bytes: blue, green, red, unused.
class PaintedBackBuffer {
 public:
  // The fill byte goes into all four bytes of each pixel, so 0 gives a black screen and 0xFF a
  // white one.
  explicit PaintedBackBuffer(u8 fill) : bytes(size_t(kWidth) * kHeight * 4, fill) {}
  // Rows follow each other without padding. The fourth byte keeps the fill value.
  void Set(i32 x, i32 y, u32 rgb) {
    u8* p = &bytes[(size_t(y) * kWidth + size_t(x)) * 4];
    p[0] = u8(rgb);
    p[1] = u8(rgb >> 8);
    p[2] = u8(rgb >> 16);
  }
  // The test pattern in sprite k's square, exactly as the reference holds it.
  void Pattern(u32 k) {
    i32 x = 0, y = 0;
    // The corner comes from the calibration's own function, so the painted squares follow its
    // grid. The top byte of the pattern is masked off because the back buffer has no alpha.
    CalibrationSpriteCorner(k, &x, &y);
    for (u32 r = 0; r < 32; ++r)
      for (u32 c = 0; c < 32; ++c) Set(x + i32(c), y + i32(r), CalibrationPatternTexel(r, c) & 0xFFFFFF);
  }
  std::vector<u8> bytes;
};

class TextureCalibrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMetrics = screenMetrics;
    savedAdjust = textureAdjust;
    savedWait = textureCalibrationWait;
    // Stands in for the real pause, so the tests don't sleep and can see the milliseconds asked
    // for.
    textureCalibrationWait = RecordWait;
    screenMetrics.width = kWidth;
    screenMetrics.height = kHeight;
    sprites.clear();
    filters.clear();
    waits.clear();
  }
  void TearDown() override {
    textureCalibrationWait = savedWait;
    screenMetrics = savedMetrics;
    textureAdjust = savedAdjust;
    textureCalibrationPending = 0;
  }
  // The painted bytes must be in the fixture before the device exists. The recorders go into the
  // driver table after creation, and the flag is set because calibration does nothing without it.
  void Create(const PaintedBackBuffer& buffer) {
    device.fixture.backBufferBytes = buffer.bytes;
    ASSERT_EQ(device.Create(kWidth, kHeight, 32, 1), 1u);
    RenderDriver.RenderDrawSprite = RecordSprite;
    RenderDriver.RenderSetFiltering = RecordFiltering;
    textureCalibrationPending = 1;
  }
  // A variant number packs four candidate indices of three bits each, starting with XY left in the
  // lowest bits. For example 82 = 2 + 2 x 8 + 1 x 64 means XY left 2, XY right 2, UV left 1 and UV
  // right 0.
  void ExpectVariant(u32 filter, u32 variant) {
    EXPECT_EQ(textureAdjust.xyLeft[filter], kCalibrationXyCandidates[variant & 7]) << filter;
    EXPECT_EQ(textureAdjust.xyRight[filter], kCalibrationXyCandidates[(variant >> 3) & 7]) << filter;
    EXPECT_EQ(textureAdjust.uvLeft[filter], kCalibrationUvCandidates[(variant >> 6) & 7]) << filter;
    EXPECT_EQ(textureAdjust.uvRight[filter], kCalibrationUvCandidates[(variant >> 9) & 7]) << filter;
  }

  NullRenderDevice device;
  CScreenMetrics savedMetrics;
  CTextureAdjust savedAdjust;
  void (*savedWait)(u32) = nullptr;
};

TEST_F(TextureCalibrationTest, TwoFramesOfTheGridAtTheirPlacesWithEveryVariantsOffsets) {
  Create(PaintedBackBuffer(0));
  CalibrateTextureOffsets();
  EXPECT_EQ(textureCalibrationPending, 0u);
  EXPECT_EQ(filters, (std::vector<u32>{0, 1, 0, 1, 1}));
  // Each drawing is one black sprite plus 162 in the grid, 81 for each filter mode, since four
  // offsets with three choices each give 3 x 3 x 3 x 3 = 81.
  ASSERT_EQ(sprites.size(), 2u * 163);
  EXPECT_EQ(sprites[0], (std::vector<float>{0, 1024, 0, 768, 0, 0, 0, 0})) << "the whole screen black first";
  // These are plus and minus 1/64, half a texel of a 32-texel texture, each with 1/65536 added.
  // Both are exact as floats, so equality works.
  const float uvPlus = 0.0156402587890625f, uvMinus = -0.0156097412109375f;
  // Sprites stand 40 pixels apart, 16 to a row, starting at 2. Sprite 100 is in column 4 and row
  // 6, so its corner is (162, 242). Its left offset of -0.5 and right offset of 0.5 give 161.5 and
  // 194.5.
  const struct {
    u32 k;
    std::vector<float> sprite;
  } cases[] = {
      {0, {2.5f, 34.5f, 2.5f, 34.5f, uvPlus, 1 + uvPlus, uvPlus, 1 + uvPlus}},
      // n 17: XY left 2, XY right 2, UV left 1, UV right 0.
      {17, {42.0f, 74.0f, 42.0f, 74.0f, uvMinus, 1 + uvPlus, uvMinus, 1 + uvPlus}},
      // k 100 is linear variant 19: XY left 1, XY right 0, UV left 2, UV right 0.
      {100, {161.5f, 194.5f, 241.5f, 274.5f, 0.0f, 1 + uvPlus, 0.0f, 1 + uvPlus}},
      {161, {(161 % 16) * 40 + 2.0f, (161 % 16) * 40 + 34.0f, 402.0f, 434.0f, 0.0f, 1.0f, 0.0f, 1.0f}},
  };
  for (const auto& c : cases) {
    // The added 1 skips the black sprite, and 164 skips the whole first drawing of 163 as well as
    // the second black one.
    EXPECT_EQ(sprites[1 + c.k], c.sprite) << c.k;
    EXPECT_EQ(sprites[164 + c.k], c.sprite) << c.k << " in the second drawing";
  }
}

class TextureCalibrationPauseTest : public TextureCalibrationTest,
                                     public ::testing::WithParamInterface<bool> {};

TEST_P(TextureCalibrationPauseTest, PausesAfterEachDrawingOnlyWhereThePictureIsShown) {
  device.fixture.showsBackBuffer = GetParam();
  Create(PaintedBackBuffer(0));
  CalibrateTextureOffsets();
  EXPECT_EQ(textureCalibrationPending, 0u);
  // One pause of a second for each of the two drawings when the picture is shown, none otherwise.
  // The calibration finishes in both cases.
  const std::vector<u32> expected = GetParam() ? std::vector<u32>{1000, 1000} : std::vector<u32>{};
  EXPECT_EQ(waits, expected);
}

INSTANTIATE_TEST_SUITE_P(ShownAndUnseen, TextureCalibrationPauseTest, ::testing::Bool());

TEST_F(TextureCalibrationTest, ExactMatchesWinTiesKeepTheLowerAndSpillsAreRejected) {
  PaintedBackBuffer buffer(0);
  buffer.Pattern(2);
  buffer.Set(2 * 40 + 2 + 9, 2 + 1, 0x000000);  // one texel off: close, but not 0
  buffer.Pattern(5);
  // Sprite 5 has a perfect pattern inside, but this pixel is just left of its square. It has a
  // lower number than 20, so it would win if spills weren't rejected.
  buffer.Set(5 * 40 + 2 - 1, 2 + 3, 0x101010);  // into the frame at the left
  buffer.Pattern(20);
  // Sprites 20 and 40 both match exactly, and the lower one is kept. Linear sprites start at 81,
  // so the last pattern is linear variant 7.
  buffer.Pattern(40);
  buffer.Pattern(81 + 7);
  Create(buffer);
  CalibrateTextureOffsets();
  ExpectVariant(0, CalibrationVariantNumber(20));
  ExpectVariant(1, CalibrationVariantNumber(7));
}

TEST_F(TextureCalibrationTest, WhenEveryVariantSpillsBothModesTakeVariantZero) {
  // On white, the border around each square counts as a spill, so even the two exact patterns are
  // rejected.
  PaintedBackBuffer buffer(0xFF);
  buffer.Pattern(20);
  buffer.Pattern(81 + 7);
  Create(buffer);
  // Cleared first, so the values checked below must come from this run. They are candidate 0 of
  // each offset.
  textureAdjust = CTextureAdjust();
  CalibrateTextureOffsets();
  for (u32 filter : {0u, 1u}) {
    EXPECT_EQ(textureAdjust.xyLeft[filter], 0.5f);
    EXPECT_EQ(textureAdjust.xyRight[filter], 0.5f);
    EXPECT_EQ(textureAdjust.uvLeft[filter], 0.0156402587890625f);
    EXPECT_EQ(textureAdjust.uvRight[filter], 0.0156402587890625f);
  }
}

TEST_F(TextureCalibrationTest, AFailedBeginFrameLeavesTheFlagAndTheNextFrameStartsOver) {
  PaintedBackBuffer buffer(0);
  buffer.Pattern(20);
  Create(buffer);
  // The count before the run lets both outcomes, failed and finished, be checked for textures left
  // in the cache.
  const i32 textures = TextureCache.GetSize();
  const auto beginFrame = RenderDriver.RenderBeginFrame;
  RenderDriver.RenderBeginFrame = FailBeginFrame;
  textureAdjust = CTextureAdjust();
  CalibrateTextureOffsets();
  // The flag stays set so that a later frame tries again. Nothing has been waited for and the
  // offsets are still those from before.
  EXPECT_EQ(textureCalibrationPending, 1u);
  EXPECT_EQ(TextureCache.GetSize(), textures) << "both textures released";
  EXPECT_TRUE(waits.empty());
  EXPECT_EQ(textureAdjust.xyLeft[0], 0.0f);
  RenderDriver.RenderBeginFrame = beginFrame;
  // With the real function back, the second run finds the right variant, so the failed one left
  // nothing behind that spoils it.
  CalibrateTextureOffsets();
  EXPECT_EQ(textureCalibrationPending, 0u);
  ExpectVariant(0, CalibrationVariantNumber(20));
  EXPECT_EQ(TextureCache.GetSize(), textures);
}

TEST_F(TextureCalibrationTest, NothingRunsWithoutTheFlagOrOnTooSmallAScreen) {
  Create(PaintedBackBuffer(0));
  // A marker that neither a skipped run nor a refused screen may overwrite.
  textureAdjust.xyLeft[0] = 0.25f;
  textureCalibrationPending = 0;  // as "ManualAdjust" leaves it
  CalibrateTextureOffsets();
  EXPECT_TRUE(sprites.empty());
  const struct {
    // The last column ends at 15 x 40 + 2 + 32 = 634 and the last row at 10 x 40 + 2 + 32 = 434. A
    // screen of exactly that size is still too small.
    u32 width, height;
  } small[] = {{634, 768}, {1024, 434}};
  for (const auto& c : small) {
    screenMetrics.width = c.width;
    screenMetrics.height = c.height;
    textureCalibrationPending = 1;
    CalibrateTextureOffsets();
    // Unlike after a failed frame, the flag is cleared here, so the attempt isn't repeated each
    // frame on a screen that can't hold the grid.
    EXPECT_EQ(textureCalibrationPending, 0u);
    EXPECT_TRUE(sprites.empty());
    EXPECT_EQ(textureAdjust.xyLeft[0], 0.25f);
  }
}

}  // namespace texture_calibration_tests
