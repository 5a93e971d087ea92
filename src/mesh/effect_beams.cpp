// Beam effects.
#include "mesh/effect_beams.h"

#include <algorithm>
#include <cstdlib>

#include "core/random.h"
#include "gamedata/class_ids.h"
#include "mesh/camera.h"
#include "mesh/drawing_state.h"
#include "mesh/effect_drawing.h"
#include "mesh/special_effect.h"
#include "objects/map_object.h"
#include "objects/object_services.h"

namespace {

constexpr float kBoltHeight = 12.0f;
constexpr i32 kBoltRows = 31;

struct CFinePoint {
  i32 x = 0, y = 0, z = 0;  // 1/256 cell; z without its layer bits
  float At(i32 c) const { return float(c == 0 ? x : c == 1 ? y : z) / 256.0f; }
};

CFinePoint StartOf(const CGeneric& object) {
  return {object.position.x, object.position.y, object.position.z & 0x1FFF};
}

// The far end; an object without one gives the map's corner.
CFinePoint LinkPointOf(CGeneric& object) {
  u16 link[3] = {0, 0, 0};
  if (IsOfClass(object.GetClassId(), kClassMapObject)) static_cast<CMapObject&>(object).GetLinkPoint(link);
  return {link[0], link[1], link[2] & 0x1FFF};
}

struct CBand {
  float left[kMaxBeamRows][3] = {};
  float right[kMaxBeamRows][3] = {};
  i32 rows = 0;
  float w[3] = {};

  void SetHalfWidth(float halfWidth, u8 direction) {
    w[0] = halfWidth * Cosine(direction);
    w[1] = halfWidth * Sine(direction);
    w[2] = 0.0f;
  }
  void SetRow(i32 r, const float centre[3], const float offset[3]) {
    for (i32 c = 0; c < 3; ++c) {
      left[r][c] = centre[c] + offset[c] + w[c];
      right[r][c] = centre[c] + offset[c] - w[c];
    }
  }
};

// Bind, timing and colour shared by the bands; false when the effect does not show now.
bool PrepareBand(CSpecialEffect& effect, CGeneric& object, CFrameCoords& coords, CColor& colour) {
  const CEffectLife life = LifeOf(&object);
  const CEffectTiming timing = EffectTimingNow(effect, life);
  if (!timing.shown) return false;
  BindEffectTexture(effect.texture, ObjectFrameCode);
  coords = FrameTexCoords(effect, timing.frame);
  colour = PlainColor(effect);
  colour.alpha = EffectAlpha(effect, timing, life);
  return true;
}

// The band's rows are world points.
void ProjectAndDraw(CSpecialEffect& effect, CBand& band, const CFrameCoords& coords, const CColor& colour) {
  UseWorldMatrix(CMatrix::Identity());
  for (i32 r = 0; r < band.rows; ++r) {
    ProjectEffectPoint(band.left[r]);
    ProjectEffectPoint(band.right[r]);
  }
  DrawBandNow(band.left, band.right, band.rows, coords, colour, effect.additive != 0);
}

// The jitter step: -1 .. 2.9375, so a jagged shape leans to one side on average.
float JitterStep() { return float(i32(CrtRand() & 63) - 16) / 16.0f; }

}  // namespace

void DrawLaser(CSpecialEffect& effect, CGeneric* object) {
  if (!object) return;
  CFrameCoords coords;
  CColor colour;
  if (!PrepareBand(effect, *object, coords, colour)) return;
  const CFinePoint s = StartOf(*object), e = LinkPointOf(*object);
  CBand band;
  band.rows = 2;
  band.SetHalfWidth(effect.halfWidth, object->angles.values[0]);
  const float zero[3] = {};
  const float start[3] = {s.At(0), s.At(1), s.At(2)}, end[3] = {e.At(0), e.At(1), e.At(2)};
  band.SetRow(0, start, zero);
  band.SetRow(1, end, zero);
  ProjectAndDraw(effect, band, coords, colour);
}

void DrawElectricalCannon(CSpecialEffect& effect, CGeneric* object) {
  if (!object) return;
  CFrameCoords coords;
  CColor colour;
  if (!PrepareBand(effect, *object, coords, colour)) return;
  const CFinePoint s = StartOf(*object), e = LinkPointOf(*object);
  const i32 n = std::clamp(std::abs(s.x - e.x) / 64 + std::abs(s.y - e.y) / 64, 5, 15);
  const i32 rows = 2 * n + 1;
  CrtSeed(u32(s.y) * u32(s.x) * CurrentGameTick());
  CBand band;
  band.rows = rows;
  band.SetHalfWidth(effect.halfWidth, object->angles.values[0]);
  const float start[3] = {s.At(0), s.At(1), s.At(2)};
  const float d[3] = {e.At(0) - start[0], e.At(1) - start[1], e.At(2) - start[2]};
  float offsets[16][3] = {};
  for (i32 i = 1; i <= n; ++i) {
    const float j = JitterStep() * 0.5f / float(rows);
    offsets[i][0] = offsets[i - 1][0] + j * d[1];
    offsets[i][1] = offsets[i - 1][1] - j * d[0];
  }
  for (i32 i = 0; i < rows; ++i) {
    const float f = i == rows - 1 ? 1.0f : float(i) / float(rows);
    const float centre[3] = {start[0] + d[0] * f, start[1] + d[1] * f, start[2] + d[2] * f};
    const i32 o = i == 0 || i == rows - 1 ? 0 : i <= n ? i : rows - 1 - i;
    band.SetRow(i, centre, offsets[o]);
  }
  ProjectAndDraw(effect, band, coords, colour);
}

void DrawLightning(CSpecialEffect& effect, CGeneric* object) {
  if (!object) return;
  const u8 yaw = u8(CurrentCamera.yawByte);
  PlaceWorldMatrix(object->position, yaw, object->angles.values[1], object->angles.values[2]);
  const CFinePoint e = LinkPointOf(*object);
  CFrameCoords coords;
  CColor colour;
  if (!PrepareBand(effect, *object, coords, colour)) return;
  CBand band;
  band.rows = kBoltRows;
  band.SetHalfWidth(effect.halfWidth, yaw);
  const float top = e.At(2) + kBoltHeight, bottom = e.At(2);
  CrtSeed(CurrentGameTick() * u32(e.y) * u32(e.x));
  float offsets[16][3] = {};
  for (i32 i = 1; i <= 15; ++i) {
    const float j = JitterStep();
    for (i32 c = 0; c < 3; ++c) offsets[i][c] = offsets[i - 1][c] + j * band.w[c];
  }
  for (i32 i = 0; i < kBoltRows; ++i) {
    // The last row lies on the link point: 30 segments of a twelve-cell fall.
    const float centre[3] = {e.At(0), e.At(1), top + (bottom - top) * float(i) / float(kBoltRows - 1)};
    const i32 o = i == 0 || i == kBoltRows - 1 ? 0 : i <= 15 ? i : kBoltRows - 1 - i;
    band.SetRow(i, centre, offsets[o]);
  }
  ProjectAndDraw(effect, band, coords, colour);
}
