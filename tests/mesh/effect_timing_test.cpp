// Where an effect stands in its object's life: the window, the frame, looping animations, the
// light profiles and the texture cell of a frame.
#include "mesh/effect_timing.h"

#include <gtest/gtest.h>

#include "mesh/special_effect.h"

namespace {

CEffectLife Life(i32 lifetime, i32 timeLeft, i32 phase = 0) {
  CEffectLife life;
  life.lifetime = lifetime, life.timeLeft = timeLeft, life.phase = phase, life.hasObject = true;
  return life;
}

void SetOneShot(CSpecialEffect& e, i32 frames, i32 start = 0, i32 tail = 0) {
  e.frameCount = frames, e.frameColumns = 4, e.frameRows = 4, e.columnStep = e.rowStep = 0.25f;
  e.startPermille = start, e.tailPermille = tail;
}

TEST(EffectTimingTest, OneShotEffectsRunOverTheirWindow) {
  const struct {
    i32 start, tail, lifetime, timeLeft;
    bool shown;
    float p;
    i32 frame;
  } cases[] = {
      {0, 0, 100, 100, true, 0.01f, 0},   // just made: t = 0 counts as 1
      {0, 0, 100, 50, true, 0.5f, 8},
      {500, 0, 100, 40, true, 0.2f, 3},   // "Time 0.5,1.0": S = 50, W = 50, t = 10
      {500, 0, 100, 60, false, 0, 0},     // before the window
      {0, 500, 100, 20, false, 0, 0},     // after it
      {0, 0, 1, 0, true, 1.0f, 15},       // an object that is no effect: the end of its window, the last frame
      {0, 0, 100, 1, true, 0.99f, 15},
      {0, 0, 100, 0, true, 1.0f, 15},     // the last tick counts no frame past the last
      {1000, 0, 100, 0, false, 0, 0},     // an empty window never shows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.timeLeft);
    CSpecialEffect e;
    SetOneShot(e, 16, c.start, c.tail);
    const CEffectTiming timing = EffectTiming(e, Life(c.lifetime, c.timeLeft), 0);
    EXPECT_EQ(timing.shown, c.shown);
    if (!c.shown) continue;
    EXPECT_FLOAT_EQ(timing.p, c.p);
    EXPECT_FLOAT_EQ(timing.q, 1.0f - c.p);
    EXPECT_EQ(timing.frame, c.frame);
  }
  // Without an object the effect stands at the end of a one-tick life.
  CSpecialEffect plain;
  SetOneShot(plain, 16);
  const CEffectTiming alone = EffectTiming(plain, CEffectLife{}, 0);
  EXPECT_TRUE(alone.shown);
  EXPECT_FLOAT_EQ(alone.p, 1.0f);
}

TEST(EffectTimingTest, LoopsCountFramesOnTheTickAndShowWhileTheTimeLeftIsInTheWindow) {
  CSpecialEffect e;
  SetOneShot(e, 8);
  e.ticksPerFrame = 2;
  EXPECT_EQ(EffectTiming(e, Life(100, 50), 6144).frame, 0);
  EXPECT_EQ(EffectTiming(e, Life(100, 50), 6150).frame, 3);
  EXPECT_FLOAT_EQ(EffectTiming(e, Life(100, 50), 6150).p, 3.0f / 8.0f);
  EXPECT_EQ(EffectTiming(e, Life(100, 50, 4), 6150).frame, 5);  // the phase moves it on
  e.firstFrame = 10;
  EXPECT_EQ(EffectTiming(e, Life(100, 50), 6150).frame, 13);
  e.startPermille = 500;  // S = 50, W = 50: shows while 50 <= time left <= 100
  EXPECT_TRUE(EffectTiming(e, Life(100, 60), 0).shown);
  EXPECT_FALSE(EffectTiming(e, Life(100, 40), 0).shown);
  e.frameCount = 0;  // a binary form that loops without frames
  EXPECT_FALSE(EffectTiming(e, Life(100, 60), 0).shown);
}

TEST(EffectTimingTest, LightProfilesRiseAndFallOverTheLife) {
  const struct {
    u32 type;
    i32 lifetime, timeLeft;
    float factor;
  } cases[] = {
      {kEffectLightNone, 100, 50, 0.0f},       {kEffectLightConst, 100, 50, 1.0f},
      {kEffectLightPyramid, 100, 100, 0.0f},   {kEffectLightPyramid, 100, 50, 1.0f},
      {kEffectLightPyramid, 100, 25, 0.5f},    {kEffectLightTrapezium, 90, 80, 10.0f * 3 / 90},
      {kEffectLightTrapezium, 90, 45, 1.0f},   {9, 90, 45, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.timeLeft);
    CSpecialEffect e;
    e.lightType = c.type;
    EXPECT_NEAR(LightFactor(e, Life(c.lifetime, c.timeLeft)), c.factor, 1e-5f);
  }
  CSpecialEffect flicker;
  flicker.lightType = kEffectLightRandom;
  for (i32 i = 0; i < 20; ++i) {
    const float f = LightFactor(flicker, Life(10, 5));
    EXPECT_GE(f, 0.8f);
    EXPECT_LT(f, 1.2f);
  }
}

TEST(EffectTimingTest, FramesAreCellsOfTheGridAlongRowsThenDown) {
  CSpecialEffect e;
  SetOneShot(e, 16);
  const CFrameCoords five = FrameTexCoords(e, 5);
  EXPECT_FLOAT_EQ(five.left, 0.25f);
  EXPECT_FLOAT_EQ(five.right, 0.5f);
  EXPECT_FLOAT_EQ(five.top, 0.25f);
  EXPECT_FLOAT_EQ(five.bottom, 0.5f);
  CSpecialEffect gridless;  // a binary form without a grid shows the whole texture
  const CFrameCoords whole = FrameTexCoords(gridless, 5);
  EXPECT_FLOAT_EQ(whole.left, 0.0f);
  EXPECT_FLOAT_EQ(whole.right, 1.0f);
}

TEST(EffectTimingTest, SizesAndAlphaMoveOverTheWindowOrTheLife) {
  CSpecialEffect e;
  for (i32 i = 0; i < 4; ++i) e.size[i] = 1.0f, e.size2[i] = 3.0f;
  e.alphaStart = 1.0f, e.alphaEnd = 0.0f;
  float extents[4];
  ExtentsAt(e, 0.25f, extents);
  EXPECT_FLOAT_EQ(extents[2], 1.5f);
  CEffectTiming timing;
  timing.p = 0.25f;
  EXPECT_FLOAT_EQ(EffectAlpha(e, timing, Life(100, 50)), 0.75f * 255.0f);
  e.alphaOverLife = 1;
  EXPECT_FLOAT_EQ(EffectAlpha(e, timing, Life(100, 50)), 0.5f * 255.0f);
  EXPECT_FLOAT_EQ(EffectAlpha(e, timing, CEffectLife{}), 0.0f);  // without an object: the end alpha
}

}  // namespace
