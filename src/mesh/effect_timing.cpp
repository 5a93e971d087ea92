// Effect timing and the values at progress p.
#include "mesh/effect_timing.h"

#include <algorithm>
#include <cstdint>

#include "core/random.h"
#include "mesh/special_effect.h"
#include "mesh/terrain_lights.h"
#include "objects/object_services.h"
#include "render/render_state.h"
#include "render/texcoord_scale.h"

// A null object yields the struct's defaults: one tick of life with one left and hasObject false.
// EffectTiming then still shows an effect without start or tail, and lets a loop run free of the
// window.
CEffectLife LifeOf(CGeneric* object) {
  CEffectLife life;
  if (!object) return life;
  life.lifetime = object->GetTotalTicks();
  life.timeLeft = object->GetRemainingTicks();
  life.phase = object->GetAnimationPhase();
  life.hasObject = true;
  return life;
}

// hasObject is set although no object is passed, so a looping effect on a point is also bound to
// the window of the point's own life.
CEffectLife LifeOfPoint(const CGeneric::CEffectPoint& point) {
  CEffectLife life;
  life.lifetime = point.lifetime;
  life.timeLeft = point.timeLeft;
  life.hasObject = true;
  return life;
}

namespace {

// first + offset, held to what a frame number holds: a stored definition can be anything.
i32 FrameNumber(i32 first, i64 offset) {
  // The sum is formed in 64 bits, so it cannot overflow before the clamp.
  return i32(std::clamp<i64>(i64(first) + offset, INT32_MIN, INT32_MAX));
}

}  // namespace

// With ticksPerFrame 0 the frames are spread once over the window; otherwise they loop on the game
// tick. Each early return hands back the defaults: not shown, p 0, q 1.
CEffectTiming EffectTiming(const CSpecialEffect& effect, const CEffectLife& life, u32 tick) {
  CEffectTiming timing;
  const i64 total = life.lifetime;
  const i64 start = i64(effect.startPermille) * total / 1000;
  // Start and tail are thousandths of the lifetime. With 200 ticks, start 100 and tail 300, start
  // is 20 ticks and the window is 200 - 80 = 120.
  const i64 window = total - (i64(effect.startPermille) + effect.tailPermille) * total / 1000;
  if (effect.ticksPerFrame == 0) {
    i64 t = total - start - life.timeLeft;
    if (t < 0) return timing;
    // The first tick counts as 1, so an effect is shown from the tick its window opens. As t is at
    // least 1 here, passing the next test also proves window is at least 1 and the divisions below
    // are defined.
    if (t == 0) t = 1;
    if (t > window) return timing;
    timing.p = float(t) / float(window);
    // The window's last tick would count one frame past the last.
    const i64 frame = i64(effect.frameCount) * t / window;
    // With 8 frames and a window of 120, t = 119 gives frame 7 and t = 120 would give 8, which is
    // held to 7. A frame count of 0 gives the first frame.
    timing.frame = FrameNumber(effect.firstFrame, frame < effect.frameCount ? frame : std::max<i64>(i64(effect.frameCount) - 1, 0));
  } else {
    // Without a showing object there is no real life to measure, so the loop is not limited by the
    // window.
    if (life.hasObject) {
      const i64 x = life.timeLeft - start;
      if (x < 0 || x > window) return timing;
    }
    // A definition without frames never shows a loop.
    if (effect.frameCount < 1) return timing;
    // Unsigned arithmetic keeps the index inside the loop even when the phase is negative. Phase 5
    // at tick 100 with 4 ticks per frame and 8 frames gives 105 / 4 = 26, then k = 2 and p = 0.25;
    // p stays below 1 in a loop.
    const u32 k = ((u32(life.phase) + tick) / u32(effect.ticksPerFrame)) % u32(effect.frameCount);
    timing.frame = FrameNumber(effect.firstFrame, k);
    timing.p = float(k) / float(effect.frameCount);
  }
  timing.q = 1.0f - timing.p;
  timing.shown = true;
  return timing;
}

CEffectTiming EffectTimingNow(const CSpecialEffect& effect, const CEffectLife& life) {
  return EffectTiming(effect, life, CurrentGameTick());
}

float LightFactor(const CSpecialEffect& effect, const CEffectLife& life) {
  const i32 total = life.lifetime;
  const i32 elapsed = total - life.timeLeft;
  // Ticks to the nearer end of the life, which makes both profiles rise and fall symmetrically.
  const i32 m = std::min(life.timeLeft, elapsed);
  // Only these two profiles divide by the lifetime, so only they need the guard against 0.
  if (total == 0 && (effect.lightType == kEffectLightPyramid || effect.lightType == kEffectLightTrapezium))
    return 0.0f;
  switch (effect.lightType) {
    case kEffectLightNone:
      return 0.0f;
    case kEffectLightConst:
      return 1.0f;
    case kEffectLightPyramid:
      // Peaks at half the life: with 100 ticks, m = 25 gives 0.5 and m = 50 gives 1.
      return float(std::min(2 * m, total)) / float(total);
    case kEffectLightTrapezium:
      // Reaches 1 after a third of the life and holds it until the last third: with 100 ticks, m =
      // 20 gives 0.6 and m = 34 is cut to 1.
      return float(std::min(3 * m, total)) / float(total);
    case kEffectLightRandom:
      return float(CrtRand() % 4000) * 0.0001f + 0.8f;
    default:
      return 1.0f;
  }
}

CFrameCoords FrameTexCoords(const CSpecialEffect& effect, i32 frame) {
  CFrameCoords coords;
  if (effect.frameColumns < 1 || effect.frameRows < 1) {
    coords.right = coords.bottom = TexCoordScale;
    return coords;
  }
  // Frames are numbered from 0 along each row: with 4 columns, frame 6 is column 2 of row 1.
  const i32 column = frame % effect.frameColumns;
  const i32 row = frame / effect.frameColumns;
  const float du = TexCoordScale * effect.columnStep;
  const float dv = TexCoordScale * effect.rowStep;
  coords.left = float(column) * du;
  coords.right = coords.left + du;
  coords.top = float(row) * dv;
  coords.bottom = coords.top + dv;
  return coords;
}

void ExtentsAt(const CSpecialEffect& effect, float p, float out[4]) {
  const float q = 1.0f - p;
  for (i32 i = 0; i < 4; ++i) out[i] = effect.size[i] * q + effect.size2[i] * p;
}

float WindowAlpha(const CSpecialEffect& effect, float p) {
  return (effect.alphaStart * (1.0f - p) + effect.alphaEnd * p) * kRenderColorScale;
}

float EffectAlpha(const CSpecialEffect& effect, const CEffectTiming& timing, const CEffectLife& life) {
  if (!effect.alphaOverLife) return WindowAlpha(effect, timing.p);
  // Here progress runs over the whole life, not the window. As in EffectTiming, the first tick
  // counts as 1; a lifetime of 0 takes alphaEnd outright. With a lifetime of 80 and 60 left, r is
  // 0.25.
  i32 elapsed = life.lifetime - life.timeLeft;
  if (elapsed == 0) elapsed = 1;
  const float r = life.lifetime != 0 ? float(elapsed) / float(life.lifetime) : 1.0f;
  return (effect.alphaEnd * r + effect.alphaStart * (1.0f - r)) * kRenderColorScale;
}

CColor PlainColor(const CSpecialEffect& effect) {
  CColor colour;
  colour.red = effect.color[0] * kRenderColorScale;
  colour.green = effect.color[1] * kRenderColorScale;
  colour.blue = effect.color[2] * kRenderColorScale;
  return colour;
}

CColor LitColor(const CSpecialEffect& effect, float x, float y, float& fog) {
  float light[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // A negative coordinate skips the lookup, so the starting values stand: no added light, and fog
  // comes out as 255. The shift follows the cut to a whole cell, so x = 5.7 is passed as 1280.
  if (x >= 0.0f && y >= 0.0f) terrainLights->CellLocalLight(i32(x) << 8, i32(y) << 8, light);
  float lit[3];
  for (i32 c = 0; c < 3; ++c) {
    // The sun's share is capped before it scales the colour, so sunlight alone never exceeds the
    // effect's own colour. Cell light is added afterwards: colour 0.8 at ambient 0.5 plus light
    // 0.3 gives 0.7, or 178.5.
    const float ambient = std::min(sceneLight.diffuse[c] * effect.ambientWeight, 1.0f);
    lit[c] = std::clamp(effect.color[c] * ambient + light[c], 0.0f, 1.0f) * kRenderColorScale;
  }
  fog = light[3] * 255.0f;
  CColor colour;
  colour.red = lit[0], colour.green = lit[1], colour.blue = lit[2];
  return colour;
}
