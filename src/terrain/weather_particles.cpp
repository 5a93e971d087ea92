// The weather particles: the per-view cell records kept across rectangle moves, the fall and
// drift of each particle and the streaks and flakes drawn from them.
#include "terrain/weather_particles.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "render/color_values.h"
#include "render/frame_capture.h"
#include "render/frame_statistics.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/render_state.h"
#include "terrain/terrain_console.h"
#include "terrain/terrain_core.h"

// Moves and draws rain and snow for the cells the current view shows. RenderRain and RenderSnow
// check their switch and the world's weather and hand over to RenderWeather, which first has
// UpdateWeatherCells fit the view's cell map and record pool to the new rectangle, since the cell
// walk indexes both by that rectangle. StepCell then adds, moves, replaces and draws the particles
// of one cell, using the values MakeFrameStep worked out once for the frame. Rain and snow share
// these records, and a view's map, pool and rectangle must change together.
WeatherView WeatherViews[kWeatherViews];

namespace {

constexpr i32 kWindX = 0, kWindY = 1;

WeatherView& CurrentWeatherView() { return WeatherViews[std::clamp(CurrentViewIndex, 0, kWeatherViews - 1)]; }

// The lower corner is clamped first because it is the lower limit for the upper one; this keeps x0
// <= x1 and y0 <= y1, so the width is never negative. kMapSize itself is allowed, as the upper
// ends are exclusive.
WeatherRect CurrentRect() {
  WeatherRect r;
  CTerrainX::GetVABRect(&r.x0, &r.x1, &r.y0, &r.y1);
  r.x0 = std::clamp(r.x0, 0, kMapSize);
  r.y0 = std::clamp(r.y0, 0, kMapSize);
  r.x1 = std::clamp(r.x1, r.x0, kMapSize);
  r.y1 = std::clamp(r.y1, r.y0, kMapSize);
  return r;
}

// From 0 to 63/64, so a spawned particle never starts in the next cell.
float SpawnOffset() { return float(CrtRand() % 64) / 64.0f; }

// Altitudes are read clamped onto the map: a particle drifting past the edge reads the edge.
float GroundAt(i32 x, i32 y) {
  return float(cellMaps.altitude[CellIndex(std::clamp(x, 0, kMapSize - 1), std::clamp(y, 0, kMapSize - 1))]);
}

// The range test is written as a negated "inside", so NaN coordinates fail it too. A particle also
// ends once one of the four corners around it is higher: z 0.5 is altitude 128, so a corner at 130
// ends it and one at 128 does not.
bool Survives(const WeatherParticle& p, const WeatherRect& r) {
  if (!(p.x >= float(r.x0) && p.x <= float(r.x1) && p.y >= float(r.y0) && p.y <= float(r.y1))) return false;
  const i32 gx = i32(p.x), gy = i32(p.y);
  const float top = p.z * 256.0f;
  return !(GroundAt(gx, gy) > top || GroundAt(gx + 1, gy) > top || GroundAt(gx, gy + 1) > top ||
           GroundAt(gx + 1, gy + 1) > top);
}

enum class WeatherKind : u8 { kRain, kSnow };

struct FrameStep {
  float wx = 0.0f, wy = 0.0f, fall = 0.0f, streak = 0.0f;
  u32 spawnRange = 1;
  CColor head, end;
  float width = 0.0f, height = 0.0f;
};

// Colour channels count 1.0 as full, but alpha comes as 0..255, hence its extra division. The cap
// does not apply to alpha.
CColor Scaled(const float c[4], bool capped) {
  CColor out;
  const float rgb[3] = {capped ? std::min(c[0], 1.0f) : c[0], capped ? std::min(c[1], 1.0f) : c[1],
                        capped ? std::min(c[2], 1.0f) : c[2]};
  out.red = rgb[0] * ColorFullValue;
  out.green = rgb[1] * ColorFullValue;
  out.blue = rgb[2] * ColorFullValue;
  out.alpha = c[3] * ColorFullValue / 255.0f;
  return out;
}

FrameStep MakeFrameStep(WeatherKind kind) {
  FrameStep s;
  // A frame rate not yet measured moves particles as at 20 frames a second; a capture keeps
  // its own pace.
  const float measured = frameCaptureState.capturing != 0 ? kCaptureFrameRate : CurrentFrameRate;
  const float rate = measured > 0.0f ? measured : 20.0f;
  // Scales each frame's movement to the frame rate: at 60 frames a second a is 1/3 and rain falls
  // 0.1 per frame, the same 6 per second as at 20.
  const float a = 20.0f / rate;
  const i32* wind = currentWorld != nullptr ? currentWorld->wind : nullptr;
  s.wx = wind != nullptr ? float(wind[kWindX]) * a * 0.025f : 0.0f;
  s.wy = wind != nullptr ? float(wind[kWindY]) * a * 0.025f : 0.0f;
  s.fall = (kind == WeatherKind::kRain ? -0.3f : -0.05f) * a;
  // Streak length in frames of movement. It grows with the rate as the movement shrinks, so the
  // length holds: 4 x 0.3 at 20 frames a second, 12 x 0.1 at 60.
  s.streak = 4.0f * rate / 20.0f;
  float ex = 0.0f, ey = 0.0f, ez = 0.0f;
  CCamera::GetEyePosition(ex, ey, ez);
  // New particles start between height 0 and the eye, in thousandths: an eye at 2.5 gives heights
  // up to 2.499.
  const float range = std::trunc(ez * 1000.0f);
  // An eye below a thousandth of a cell still spawns, within the first thousandth.
  s.spawnRange = range >= 1.0f && range < 4.0e9f ? u32(range) : 1u;
  const bool rain = kind == WeatherKind::kRain;
  s.head = Scaled(rain ? environmentState.rainDropColor : environmentState.snowflakeColor, true);
  s.end = Scaled(rain ? environmentState.rainDropEndColor : environmentState.snowflakeEndColor, false);
  s.width = float(deviceScreen.width);
  s.height = float(deviceScreen.height);
  return s;
}

bool OnScreen(const float p[3], const FrameStep& s) {
  return p[2] > 0.0f && p[2] < 1.0f && p[0] >= 0.0f && p[0] < s.width && p[1] >= 0.0f && p[1] < s.height;
}

// The projection overwrites its arguments, so it works on the copy in out. Pixels are cut to whole
// numbers, depth is not.
void Project(float out[3], float x, float y, float z) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
  CCamera::ProjectWorldPoint(out[0], out[1], out[2]);
  out[0] = std::trunc(out[0]);
  out[1] = std::trunc(out[1]);
}

void DrawParticle(WeatherKind kind, const WeatherParticle& p, float vz, const FrameStep& s) {
  float head[3];
  Project(head, p.x, p.y, p.z);
  if (!OnScreen(head, s) || RenderDriver.RenderDrawTriangleRgba == nullptr) return;
  if (kind == WeatherKind::kRain) {
    float tail[3];
    // The tail is where the particle would have been s.streak frames ago at its present speed; it
    // may lie off screen, as only the head is tested.
    Project(tail, p.x - s.streak * s.wx, p.y - s.streak * s.wy, p.z - s.streak * vz);
    const float beside[3] = {head[0] + 1.0f, head[1], head[2]};
    RenderDriver.RenderDrawTriangleRgba(head, &s.head, 0, 0, beside, &s.head, 0, 0, tail, &s.end, 0, 0);
    return;
  }
  float above[3];
  // Projecting a point 0.05 higher measures how large the flake appears at this distance.
  Project(above, p.x, p.y, p.z + 0.05f);
  const float side = SnowflakeSide(above[0] - head[0], above[1] - head[1]);
  if (!(side == side)) return;
  const float right[3] = {head[0] + side, head[1], head[2]};
  const float down[3] = {head[0], head[1] + side, head[2]};
  RenderDriver.RenderDrawTriangleRgba(head, &s.head, 0, 0, right, &s.end, 0, 0, down, &s.end, 0, 0);
}

void StepCell(WeatherKind kind, WeatherCell& cell, u32 wanted, const WeatherRect& r, const FrameStep& s) {
  const float x0 = float(cell.cellX), y0 = float(cell.cellY);
  // One new particle per call, so a cell wanting 15 takes 15 frames to fill from empty.
  if (cell.count < wanted && cell.count < kWeatherParticlesPerCell) {
    WeatherParticle& p = cell.particles[cell.count++];
    p.z = float(CrtRand() % s.spawnRange) / 1000.0f;
    p.y = y0 + SpawnOffset();
    p.x = x0 + SpawnOffset();
  }
  for (u32 i = 0; i < cell.count;) {
    WeatherParticle& p = cell.particles[i];
    // The slot sets the speed, from 1.0 to 1.56 times the base fall, so the particles of a cell do
    // not fall in step.
    const float vz = (1.0f + 0.08f * float(i % 8)) * s.fall;
    p.x += s.wx;
    p.y += s.wy;
    p.z += vz;
    if (!Survives(p, r)) {
      if (cell.count > wanted) {
        // The last particle takes the place and is drawn there this frame.
        p = cell.particles[--cell.count];
        // The dropped particle was itself the last one, so nothing is left to draw in this slot.
        if (i == cell.count) break;
      } else {
        // Rebirth height is up to 31.999 whatever the eye's height; a spot below the ground is
        // caught by the next frame's Survives.
        p.z = float(CrtRand() % 32000) / 1000.0f;
        p.y = y0 + SpawnOffset();
        p.x = x0 + SpawnOffset();
      }
    }
    DrawParticle(kind, p, vz, s);
    ++i;
  }
}

void RenderWeather(WeatherKind kind) {
  CTerrainX::UpdateWeatherCells();
  CCamera::BuildViewProjection();
  const FrameStep s = MakeFrameStep(kind);
  WeatherView& view = CurrentWeatherView();
  const WeatherRect& r = view.rect;
  const i32 w = r.x1 - r.x0;
  RenderDriver.RenderUnbindTexture(nullptr);
  RenderDriver.RenderSetAlphaBlend();
  for (i32 x = r.x0; x < r.x1; ++x) {
    for (i32 y = r.y0; y < r.y1; ++y) {
      const u32 record = view.cellIndex[(y - r.y0) * w + (x - r.x0)];
      if (record >= u32(view.pool.GetSize())) continue;
      StepCell(kind, view.pool[i32(record)], WantedWeatherParticles(x, y), r, s);
    }
  }
  RenderDriver.RenderDisableBlend();
}

}  // namespace

u32 WantedWeatherParticles(i32 x, i32 y) {
  if (x < 0 || y < 0 || x >= kMapSize || y >= kMapSize) return 0;
  // Whole-number division: cover 255 wants 15, 128 wants 7, and below 17 wants none. All cells of
  // a block share one value.
  return u32(cellMaps.cover[BlockIndex(x / kBlockSize, y / kBlockSize)]) * kWeatherWantedMost / 255;
}

// The longer distance plus half the shorter stands in for the true length without a square root: 3
// and 4 give 5.5.
float SnowflakeSide(float dx, float dy) {
  const float ax = std::fabs(dx), ay = std::fabs(dy);
  const float side = std::max(ax, ay) + 0.5f * std::min(ax, ay);
  if (!(side == side)) return side;
  return std::clamp(side, 2.0f, 6.0f);
}

void ResetWeatherViews() {
  for (WeatherView& view : WeatherViews) {
    view.cellIndex.SetSize(0);
    view.pool.SetSize(0);
    // The rectangle must empty with the map, or the next update would look up kept cells in a map
    // that no longer has them.
    view.rect = WeatherRect();
  }
}

// Cells visible before and after keep their record; newly visible ones take over a record no kept
// cell uses. Old and new map share one array: the low 16 bits of an entry hold the old record and
// the high 16 the new one until the final shift, so record numbers must fit 16 bits.
void CTerrainX::UpdateWeatherCells() {
  WeatherView& view = CurrentWeatherView();
  const WeatherRect old = view.rect;
  const WeatherRect r = CurrentRect();
  view.rect = r;
  const i32 n = r.Area();
  if (n > view.cellIndex.GetSize()) view.cellIndex.SetSize(n);
  const i32 had = view.pool.GetSize();
  if (n > had) {
    // Only the records just made are free: older ones may still serve kept cells.
    view.pool.SetSize(n);
    for (i32 i = had; i < n; ++i) view.pool[i] = WeatherCell();
  }
  if (r == old) return;
  auto insideBoth = [&](const WeatherCell& c) {
    return c.cellX != kFreeWeatherCell && old.Contains(c.cellX, c.cellY) && r.Contains(c.cellX, c.cellY);
  };
  const i32 w = r.x1 - r.x0, oldW = old.x1 - old.x0;
  i32 cursor = 0;
  for (i32 x = r.x0; x < r.x1; ++x) {
    for (i32 y = r.y0; y < r.y1; ++y) {
      u32 record = 0;
      if (old.Contains(x, y)) {
        record = view.cellIndex[(y - old.y0) * oldW + (x - old.x0)] & 0xFFFF;
      } else {
        while (cursor < view.pool.GetSize() && insideBoth(view.pool[cursor])) ++cursor;
        if (cursor >= view.pool.GetSize()) view.pool.Add(WeatherCell());
        // The record keeps its old particles and count. StepCell finds those outside the rectangle
        // and gives them a place in the new cell or drops them.
        record = u32(cursor++);
        view.pool[i32(record)].cellX = u16(x);
        view.pool[i32(record)].cellY = u16(y);
      }
      u32& entry = view.cellIndex[(y - r.y0) * w + (x - r.x0)];
      entry = (entry & 0xFFFF) | record << 16;
    }
  }
  // Records before the cursor are kept or just handed out, so only the rest can hold cells that
  // went out of view.
  for (i32 i = cursor; i < view.pool.GetSize(); ++i) {
    WeatherCell& c = view.pool[i];
    if (c.cellX == kFreeWeatherCell || !r.Contains(c.cellX, c.cellY)) {
      c.cellX = kFreeWeatherCell;
      c.cellY = kFreeWeatherCell;
    }
  }
  for (i32 i = 0; i < n; ++i) view.cellIndex[i] >>= 16;
}

void CTerrainX::RenderRain() {
  if (DrawRain == 0 || currentWorld == nullptr || !currentWorld->GetWeatherState()) return;
  RenderWeather(WeatherKind::kRain);
}

void CTerrainX::RenderSnow() {
  if (DrawSnow == 0 || currentWorld == nullptr || !currentWorld->IsSnowing()) return;
  RenderWeather(WeatherKind::kSnow);
}
