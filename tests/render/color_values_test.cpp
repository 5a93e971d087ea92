// Colour packing, the truncation every float-to-int conversion of the renderer uses, and the
// console vector parsers.
#include "render/color_values.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "render/float_to_int.h"

namespace {

// Pins down the numeric edges of colour handling: how floats become integers, how channels are
// packed into a 32-bit colour and how text becomes a vector. Conversion saturates at the i32 range
// and turns NaN into 0, while packing does not clamp a channel to a byte. The full colour value
// and the process locale are global state, so the tests that change them put them back.
TEST(FloatToIntTest, TruncatesTowardZeroAndIsDefinedEverywhere) {
  const struct {
    float value;
    i32 expected;
  } cases[] = {
      {10.99f, 10},
      {-0.5f, 0},
      {-10.99f, -10},
      {2147483520.0f, 2147483520},  // the largest f32 below 2^31
      {2147483648.0f, std::numeric_limits<i32>::max()},
      {-2147483648.0f, std::numeric_limits<i32>::min()},
      {-1e20f, std::numeric_limits<i32>::min()},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<i32>::max()},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TruncateToInt(c.value), c.expected) << c.value;
}

TEST(ColorValuesTest, SetRgbTakesTheFullValueOfTheDeviceAsAlpha) {
  const float rgb[3] = {1.0f, 2.0f, 3.0f};
  CColor color;
  ColorFullValue = 0.0f;  // before any device
  color.SetRgb(rgb);
  // Alpha is read from the global at the time of the call, so a colour set before the global
  // changes keeps the old value.
  EXPECT_EQ(color.alpha, 0.0f);
  ColorFullValue = 255.0f;
  color.SetRgb(rgb);
  EXPECT_EQ(color.red, 1.0f);
  EXPECT_EQ(color.blue, 3.0f);
  EXPECT_EQ(color.alpha, 255.0f);
  ColorFullValue = 0.0f;
}

TEST(ColorValuesTest, PackingTruncatesEachChannelWithoutClamping) {
  EXPECT_EQ(PackColorArgb(CColor{255.0f, 128.9f, 0.0f, 255.0f}), 0xFFFF8000u);
  // Alpha 0.5 truncates to 0 rather than rounding up to 1.
  EXPECT_EQ(PackColorArgb(CColor{1.0f, 2.0f, 3.0f, 0.5f}), 0x00010203u);
  // 256 in red carries into alpha, as the plain arithmetic packs it.
  EXPECT_EQ(PackColorArgb(CColor{256.0f, 0.0f, 0.0f, 0.0f}), 0x01000000u);
  const float fog[3] = {255.0f, 128.9f, 0.0f};
  EXPECT_EQ(PackColorRgb(fog), 0x00FF8000u);
}

TEST(ColorValuesTest, VectorParsersFollowTheScanRules) {
  const struct {
    const char* text;
    u32 result3;
    float expected3[3];
    u32 result4;
    float expected4[4];
  } cases[] = {
      {"1,2,3", 1, {1, 2, 3}, 1, {1, 2, 3, 1}},
      {"1, 2, 3", 1, {1, 2, 3}, 1, {1, 2, 3, 1}},
      {" -1.5,+2e1,.25", 1, {-1.5f, 20, 0.25f}, 1, {-1.5f, 20, 0.25f, 1}},
      {"0.5,0.5,0.5", 1, {0.5f, 0.5f, 0.5f}, 1, {0.5f, 0.5f, 0.5f, 1}},
      {"1,2,3,4,5", 1, {1, 2, 3}, 1, {1, 2, 3, 4}},
      {"1 ,2,3", 0, {9, 9, 9}, 0, {9, 9, 9, 9}},
      {"1,2", 0, {9, 9, 9}, 0, {9, 9, 9, 9}},
      {"", 0, {9, 9, 9}, 0, {9, 9, 9, 9}},
      {"a,b,c", 0, {9, 9, 9}, 0, {9, 9, 9, 9}},
      {"1,2,3e999", 0, {9, 9, 9}, 0, {9, 9, 9, 9}},
  };
  // The outputs start at 9 to show that a failed parse writes nothing, even when earlier numbers
  // were good, as in "1,2,3e999". The four-value parser fills a missing fourth with 1, and both
  // ignore surplus values. A blank may precede a number but not a comma.
  for (const auto& c : cases) {
    float v3[3] = {9, 9, 9};
    float v4[4] = {9, 9, 9, 9};
    EXPECT_EQ(ParseVector3Value(v3, c.text), c.result3) << c.text;
    EXPECT_EQ(ParseVector4Value(v4, c.text), c.result4) << c.text;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v3[i], c.expected3[i]) << c.text;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v4[i], c.expected4[i]) << c.text;
  }
}

TEST(ColorValuesTest, ParsingIgnoresTheProcessLocale) {
  // A decimal-comma locale must not change what "0.5" means (where the system has one).
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned.
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  float v[3] = {};
  EXPECT_EQ(ParseVector3Value(v, "0.5,1.5,2.5"), 1u);
  EXPECT_EQ(v[1], 1.5f);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
