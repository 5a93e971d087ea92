// Where an effect stands in the life of what shows it: the frame to show and the progress p
// through its time window (or its loop), the light factor of its time profile, the texture
// cell of a frame, and the sizes, alpha and colours at p. Integer ticks; no state.
#pragma once

#include "objects/generic.h"
#include "platform/types.h"
#include "render/color_values.h"

class CSpecialEffect;

inline constexpr float kRenderColorScale = 255.0f;

// The life values of the showing object: without one a life of one tick with one left.
struct CEffectLife {
  i32 lifetime = 1;
  i32 timeLeft = 1;
  i32 phase = 0;
  bool hasObject = false;
};
CEffectLife LifeOf(CGeneric* object);
// A point of an attached effect: its own time left and lifetime, phase 0.
CEffectLife LifeOfPoint(const CGeneric::CEffectPoint& point);

struct CEffectTiming {
  bool shown = false;
  i32 frame = 0;
  float p = 0.0f;
  float q = 1.0f;
};
// At game tick tick (looping animations count frames on it).
CEffectTiming EffectTiming(const CSpecialEffect& effect, const CEffectLife& life, u32 tick);
// The timing at the session's current tick.
CEffectTiming EffectTimingNow(const CSpecialEffect& effect, const CEffectLife& life);

// The light's strength by the effect's light type: 0..1, or 0.8..1.2 drawn anew for "Random".
float LightFactor(const CSpecialEffect& effect, const CEffectLife& life);

struct CFrameCoords {
  float left = 0.0f, right = 1.0f, top = 0.0f, bottom = 1.0f;
};
// The grid cell of frame, along a row and rows downwards; the whole texture for an effect
// without a grid.
CFrameCoords FrameTexCoords(const CSpecialEffect& effect, i32 frame);

// Extents (a, b, c, d) at p.
void ExtentsAt(const CSpecialEffect& effect, float p, float out[4]);
// Alpha on the 0..255 scale: over the window at p, or over the life when the effect says so.
float WindowAlpha(const CSpecialEffect& effect, float p);
float EffectAlpha(const CSpecialEffect& effect, const CEffectTiming& timing, const CEffectLife& life);
// The effect's colour on the 0..255 scale.
CColor PlainColor(const CSpecialEffect& effect);
// The colour lit by the sun and the light of the cell under (x, y); fog receives the cell's
// fog value on the 0..255 scale. Off the map a cell gives no light and no fog.
CColor LitColor(const CSpecialEffect& effect, float x, float y, float& fog);
