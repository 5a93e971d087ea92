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
constexpr i32 kBoltMiddle = 15;

struct CFinePoint {
  i32 x = 0, y = 0, z = 0;  // 1/256 cell; z without its layer bits
  void InCells(float out[3]) const {
    out[0] = float(x) / 256.0f, out[1] = float(y) / 256.0f, out[2] = float(z) / 256.0f;
  }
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

// Builds a band as pairs of points on either side of a centre line. The half-width vector w is
// level, since its z stays 0, and the full width is twice halfWidth. The builders below use at
// most 31 rows.
struct CBandBuilder {
  CBeamRows rows;
  float w[3] = {};

  CBandBuilder(float halfWidth, u8 direction, i32 count) {
    w[0] = halfWidth * Cosine(direction);
    w[1] = halfWidth * Sine(direction);
    rows.rows = count;
  }
  void SetRow(i32 r, const float centre[3], const float offset[3]) {
    for (i32 c = 0; c < 3; ++c) {
      rows.left[r][c] = centre[c] + offset[c] + w[c];
      rows.right[r][c] = centre[c] + offset[c] - w[c];
    }
  }
};

// The jitter step: -1 .. 2.9375, so a jagged shape leans to one side on average.
float JitterStep() { return float(i32(CrtRand() & 63) - 16) / 16.0f; }

// Rows 1..middle jitter by steps along across; the rows after the middle mirror those before
// it, so the band comes back to its line at the far end.
i32 MirroredRow(i32 row, i32 rows, i32 middle) {
  // Both ends stay on the line. With 11 rows and middle 5, row 5 uses offset 5, row 6 uses 4 and
  // row 9 uses 1.
  if (row == 0 || row == rows - 1) return 0;
  return row <= middle ? row : rows - 1 - row;
}

// Each offset adds a random step to the one before, so the band wanders instead of scattering. The
// caller supplies middle + 1 entries with the first set to zero.
void Jitter(float (*offsets)[3], i32 middle, const float across[3]) {
  for (i32 i = 1; i <= middle; ++i) {
    const float j = JitterStep();
    for (i32 c = 0; c < 3; ++c) offsets[i][c] = offsets[i - 1][c] + j * across[c];
  }
}

// Bind, timing and colour shared by the bands; false when the effect does not show now.
bool PrepareBand(CSpecialEffect& effect, CGeneric& object, CFrameCoords& coords, CColor& colour) {
  const CEffectLife life = LifeOf(&object);
  const CEffectTiming timing = EffectTimingNow(effect, life);
  if (!timing.shown) return false;
  BindEffectTexture(effect.texture, ObjectFrameCode);
  coords = FrameTexCoords(effect, timing.frame);
  colour = PlainColor(effect);
  // Set after PlainColor, whose result would otherwise overwrite the alpha worked out from the
  // effect's timing and life.
  colour.alpha = EffectAlpha(effect, timing, life);
  return true;
}

// The rows are taken by value because projection overwrites the points in place.
void ProjectAndDraw(const CSpecialEffect& effect, CBeamRows rows, const CFrameCoords& coords, const CColor& colour) {
  // The rows are already in map cells, so an object's own matrix must not be applied to them
  // again.
  UseWorldMatrix(CMatrix::Identity());
  for (i32 r = 0; r < rows.rows; ++r) {
    ProjectEffectPoint(rows.left[r]);
    ProjectEffectPoint(rows.right[r]);
  }
  DrawBandNow(rows.left, rows.right, rows.rows, coords, colour, effect.additive != 0);
}

void DrawBand(CSpecialEffect& effect, CGeneric* object, CBeamRows (*build)(const CSpecialEffect&, CGeneric&)) {
  if (!object) return;
  CFrameCoords coords;
  CColor colour;
  // The rows are built only after this test, so an effect that is not showing does not reseed the
  // random numbers.
  if (!PrepareBand(effect, *object, coords, colour)) return;
  ProjectAndDraw(effect, build(effect, *object), coords, colour);
}

}  // namespace

CBeamRows LaserRows(const CSpecialEffect& effect, CGeneric& object) {
  CBandBuilder band(effect.halfWidth, object.angles.values[0], 2);
  float start[3], end[3];
  StartOf(object).InCells(start);
  LinkPointOf(object).InCells(end);
  const float none[3] = {};
  band.SetRow(0, start, none);
  band.SetRow(1, end, none);
  return band.rows;
}

CBeamRows CannonRows(const CSpecialEffect& effect, CGeneric& object, u32 tick) {
  const CFinePoint s = StartOf(object), e = LinkPointOf(object);
  // One step for each quarter cell along x and along y: differences of 512 and 256 give 8 + 4 =
  // 12, hence 25 rows. The clamp keeps the count between 11 and 31.
  const i32 n = std::clamp(std::abs(s.x - e.x) / 64 + std::abs(s.y - e.y) / 64, 5, 15);
  const i32 count = 2 * n + 1;
  // Seeding from the start point and the tick makes repeated drawings within a tick show the same
  // shape, while a new tick can change it.
  CrtSeed(u32(s.y) * u32(s.x) * tick);
  CBandBuilder band(effect.halfWidth, object.angles.values[0], count);
  float start[3], end[3];
  s.InCells(start);
  e.InCells(end);
  const float d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
  // This is the beam's level direction turned by a quarter and scaled so that the jitter grows
  // with its length: 8 cells along x with 31 rows give steps of about 0.129 cells along y.
  const float across[3] = {d[1] * 0.5f / float(count), -d[0] * 0.5f / float(count), 0.0f};
  // Sixteen entries hold the fixed row 0 and the largest n, 15; the zero fill gives Jitter its
  // starting point.
  float offsets[16][3] = {};
  Jitter(offsets, n, across);
  for (i32 i = 0; i < count; ++i) {
    // Dividing by count would stop the last row short, at 24/25 for 25 rows, so it is set onto the
    // link point.
    const float f = i == count - 1 ? 1.0f : float(i) / float(count);
    const float centre[3] = {start[0] + d[0] * f, start[1] + d[1] * f, start[2] + d[2] * f};
    band.SetRow(i, centre, offsets[MirroredRow(i, count, n)]);
  }
  return band.rows;
}

CBeamRows BoltRows(const CSpecialEffect& effect, CGeneric& object, u32 tick) {
  const CFinePoint e = LinkPointOf(object);
  // The width follows the camera's yaw and not the object's direction, so the upright band turns
  // with the view.
  CBandBuilder band(effect.halfWidth, u8(CurrentCamera.yawByte), kBoltRows);
  float end[3];
  e.InCells(end);
  const float top = end[2] + kBoltHeight, bottom = end[2];
  // The seed uses the link point, where the bolt lands, so its shape does not depend on where the
  // object itself stands.
  CrtSeed(tick * u32(e.y) * u32(e.x));
  float offsets[kBoltMiddle + 1][3] = {};
  // The jitter runs along the band's own width, so a step of 1 shifts the centre by half a width
  // and the bolt stays in its plane.
  Jitter(offsets, kBoltMiddle, band.w);
  for (i32 i = 0; i < kBoltRows; ++i) {
    // The last row lies on the link point: 30 segments of the twelve-cell fall.
    const float centre[3] = {end[0], end[1], top + (bottom - top) * float(i) / float(kBoltRows - 1)};
    band.SetRow(i, centre, offsets[MirroredRow(i, kBoltRows, kBoltMiddle)]);
  }
  return band.rows;
}

void DrawLaser(CSpecialEffect& effect, CGeneric* object) { DrawBand(effect, object, LaserRows); }

void DrawElectricalCannon(CSpecialEffect& effect, CGeneric* object) {
  // The lambda supplies the current tick, since DrawBand calls its builder with only the effect
  // and the object.
  DrawBand(effect, object, [](const CSpecialEffect& e, CGeneric& o) { return CannonRows(e, o, CurrentGameTick()); });
}

void DrawLightning(CSpecialEffect& effect, CGeneric* object) {
  // DrawBand makes the same test, but the placement below reads the object before that.
  if (!object) return;
  // The frame in which the bolt's children stand.
  PlaceWorldMatrix(object->position, u8(CurrentCamera.yawByte), object->angles.values[1], object->angles.values[2]);
  DrawBand(effect, object, [](const CSpecialEffect& e, CGeneric& o) { return BoltRows(e, o, CurrentGameTick()); });
}
