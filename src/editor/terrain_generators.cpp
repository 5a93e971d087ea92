// Gradient noise octaves, the random Hermitian spectrum and its inverse transform, and the
// surface variation with its scattered marks. The float steps are f32 as written, so one
// random state gives one terrain.
#include "editor/terrain_generators.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/random.h"
#include "editor/editor_interface.h"
#include "editor/fourier_transform.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "terrain_analysis/surface_painting.h"

// Builds heights and surface kinds from two sources of randomness, both fed by the editor's random
// state, so the number and order of draws are part of the result. The noise path refills these
// shared tables before each octave and then samples them cell by cell. The spectral path fills a
// frequency buffer with mirrored values, transforms it, and reads the real parts as a field over
// the rectangle. That field is then either scaled into heights or compared with its midpoint to
// switch surface kinds.
i32 g_NoisePermutation[kNoiseTableSize] = {};
CNoiseGradient g_NoiseGradients[kNoiseTableSize] = {};

namespace {

constexpr float kPi = 3.1415925f;
constexpr i32 kFlatHeight = 2048;
constexpr float kLowest = 768.0f;
constexpr float kHighest = 6719.0f;
// The difference of the two limits above, 6719 - 768; it has to change with them.
constexpr float kUsableSpan = 5951.0f;
// The scattered cell mark shares the surface byte's trash bit.
constexpr u8 kCellMark = kSurfaceTrashBit;

i32 Draw() { return i32(RandomDraw(kRandomEditor) & 0x7FFF); }

u16 HeightAt(i32 x, i32 y) { return cellMaps.altitude[CellIndex(x, y)]; }

void Flatten(const CCellRect& r) {
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) SetEditorAltitude(u16(kFlatHeight), x, y);
}

// The fraction is cut off before clamping: -12.7 becomes 0 and 70000 becomes 65535.
u16 ClampedHeight(float h) { return u16(std::clamp(i32(h), 0, 0xFFFF)); }

float Lerp(float t, float p, float q) { return p + t * (q - p); }

// The complex buffer of the spectral generators, element (u, v) at v x nx + u.
struct CSpectrum {
  // Both lengths must stay declared before data, since the constructor sizes data from them and
  // members initialise in declaration order.
  i32 nx = 0, ny = 0;
  std::vector<float> data;

  CSpectrum(i32 width, i32 height)
      : nx(SpectrumLength(width)), ny(SpectrumLength(height)),
        data(std::size_t(nx + 1) * std::size_t(ny + 1) * 2, 0.0f) {}
  float& Re(i32 u, i32 v) { return data[std::size_t(v * nx + u) * 2]; }
  float& Im(i32 u, i32 v) { return data[std::size_t(v * nx + u) * 2 + 1]; }
  void Set(i32 u, i32 v, float re, float im) { Re(u, v) = re, Im(u, v) = im; }
};

// A phase and an approximately normal amplitude for frequency (u, v).
struct CSpectralDraw {
  float phase = 0.0f;
  float rad = 0.0f;
};
CSpectralDraw DrawFrequency(i32 u, i32 v, float e) {
  CSpectralDraw d;
  d.phase = float(Draw()) * (2.0f * kPi / 32767.0f);
  // Zero frequency keeps amplitude 0, because a negative power of 0 is infinite. It uses one draw
  // where other frequencies use five.
  if (u == 0 && v == 0) return d;
  const i32 sum = Draw() + Draw() + Draw() + Draw();
  const float s = float(sum) / 32767.0f;
  const float root12 = std::sqrt(12.0f);
  // Four uniform draws sum to s in 0..4, and this maps them to mean 0 and variance 1: s = 2 gives
  // 0, s = 4 gives about 3.46.
  const float g = 2.0f * root12 * s * 0.25f - root12;
  d.rad = std::pow(float(u * u + v * v), e) * g;
  return d;
}

// Hermitian symmetry makes the transform real; the amplitude falls as (u^2 + v^2)^e.
void BuildRandomSpectrum(CSpectrum& z, float e) {
  for (i32 u = 0; u <= z.nx / 2; ++u)
    for (i32 v = 0; v <= z.ny / 2; ++v) {
      const CSpectralDraw d = DrawFrequency(u, v, e);
      const float re = d.rad * std::cos(d.phase), im = d.rad * std::sin(d.phase);
      z.Set(u, v, re, im);
      // The conjugate goes to the mirrored frequency. Index 0 is its own mirror, and others count
      // back from the end: with nx = 64, u = 5 lands on 59.
      z.Set(u == 0 ? 0 : z.nx - u, v == 0 ? 0 : z.ny - v, re, -im);
    }
  // These three bins mirror onto themselves, so they must be real. The bin at (0, 0) is already
  // zero through its amplitude.
  z.Im(z.nx / 2, 0) = 0.0f;
  z.Im(0, z.ny / 2) = 0.0f;
  z.Im(z.nx / 2, z.ny / 2) = 0.0f;
  // The first loops filled one quarter and its mirror; this fills the other two. The axes and the
  // half-length lines are left out because they are already set.
  for (i32 u = 1; u <= z.nx / 2 - 1; ++u)
    for (i32 v = 1; v <= z.ny / 2 - 1; ++v) {
      const CSpectralDraw d = DrawFrequency(u, v, e);
      const float re = d.rad * std::cos(d.phase), im = d.rad * std::sin(d.phase);
      z.Set(u, z.ny - v, re, im);
      z.Set(z.nx - u, v, re, -im);
    }
}

// The real field over the rectangle, element (x - x0, y - y0) of the transformed spectrum.
CSpectrum SpectralField(const CCellRect& r, float shape) {
  // The exponent acts on the squared frequency. A shape of 1 gives -1, so (3, 4) is weighted by
  // 1/25; a larger shape weakens the high frequencies and smooths the field.
  const float e = (shape + 1.0f) * -0.5f;
  CSpectrum z(r.x1 - r.x0, r.y1 - r.y0);
  BuildRandomSpectrum(z, e);
  // The row length comes first because v is the slow index of the buffer.
  const i32 lengths[2] = {z.ny, z.nx};
  FourierTransform(z.data.data(), lengths, 2, 1);
  return z;
}

}  // namespace

void SeedGradientNoise() {
  i32* p = g_NoisePermutation;
  CNoiseGradient* g = g_NoiseGradients;
  for (i32 i = 0; i < 256; ++i) {
    p[i] = i;
    // Components run from -1 to 255/256 in steps of 1/256 before they are normalised.
    const float gx = float((Draw() % 512) - 256) * 0.00390625f;
    const float gy = float((Draw() % 512) - 256) * 0.00390625f;
    const float length2 = gx * gx + gy * gy;
    // A zero gradient cannot be normalised; it points along x instead.
    if (length2 == 0.0f) {
      g[i] = {1.0f, 0.0f};
      continue;
    }
    const float inverse = 1.0f / std::sqrt(length2);
    g[i] = {gx * inverse, gy * inverse};
  }
  for (i32 i = 255; i >= 1; --i) std::swap(p[i], p[Draw() % 256]);
  // The lookup P[i + by] reaches index 510, so the tables repeat past 255. For i = 256 and 257 the
  // source is an entry this same loop wrote at i = 0 and 1, so the order must stay ascending.
  for (i32 i = 0; i <= 257; ++i) {
    p[256 + i] = p[i];
    g[256 + i] = g[i];
  }
}

float GradientNoise2(const float point[2]) {
  // The shift makes truncation act as floor for coordinates above -4096, and as a multiple of 256
  // it leaves the lattice cell unchanged.
  const float tx = point[0] + 4096.0f, ty = point[1] + 4096.0f;
  const i32 bx0 = i32(std::trunc(tx)) & 255, bx1 = (bx0 + 1) & 255;
  const i32 by0 = i32(std::trunc(ty)) & 255, by1 = (by0 + 1) & 255;
  const float rx0 = tx - std::trunc(tx), rx1 = rx0 - 1.0f;
  const float ry0 = ty - std::trunc(ty), ry1 = ry0 - 1.0f;
  const i32* P = g_NoisePermutation;
  const CNoiseGradient* G = g_NoiseGradients;
  const i32 i = P[bx0], j = P[bx1];
  const i32 b00 = P[i + by0], b10 = P[j + by0], b01 = P[i + by1], b11 = P[j + by1];
  // Smoothstep weights have zero slope at both ends, which hides the lattice lines. At a lattice
  // point itself the noise is 0.
  const float sx = rx0 * rx0 * (3.0f - 2.0f * rx0);
  const float sy = ry0 * ry0 * (3.0f - 2.0f * ry0);
  const float a = Lerp(sx, rx0 * G[b00].x + ry0 * G[b00].y, rx1 * G[b10].x + ry0 * G[b10].y);
  const float b = Lerp(sx, rx0 * G[b01].x + ry1 * G[b01].y, rx1 * G[b11].x + ry1 * G[b11].y);
  return Lerp(sy, a, b);
}

void GenerateNoiseTerrain(const CCellRect& r, float amplitude, float factor, i32 octaves, i32 reset) {
  if (r.IsEmpty()) return;
  if (reset) Flatten(r);
  i32 frequency = 3;
  for (i32 octave = 0; octave < octaves; ++octave) {
    // The step is a fraction of a lattice cell: frequency 3 over 96 cells gives 0.03125.
    const float stepX = float(frequency) / float(r.x1 - r.x0);
    const float stepY = float(frequency) / float(r.y1 - r.y0);
    // Each octave gets fresh tables, so its pattern does not repeat the previous one at a finer
    // scale.
    SeedGradientNoise();
    float point[2] = {0.0f, 0.0f};
    for (i32 y = r.y0; y < r.y1; ++y) {
      point[0] = 0.0f;
      for (i32 x = r.x0; x < r.x1; ++x) {
        // Sums that leave the 16-bit heights stop at their ends instead of wrapping.
        SetEditorAltitude(ClampedHeight(GradientNoise2(point) * amplitude + float(HeightAt(x, y))), x, y);
        point[0] += stepX;
      }
      point[1] += stepY;
    }
    amplitude *= factor;
    frequency += 3;
  }
  float lowest = 1e10f;
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) lowest = std::min(lowest, float(HeightAt(x, y)));
  // Shifts the whole rectangle, even with reset 0 or no octaves: a lowest height of 1800 raises
  // every cell by 248.
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x)
      SetEditorAltitude(ClampedHeight(float(HeightAt(x, y)) + float(kFlatHeight) - lowest), x, y);
}

void GenerateSpectralTerrain(const CCellRect& r, float altitude, float shape, i32 reset) {
  if (r.IsEmpty()) return;
  if (reset) Flatten(r);
  CSpectrum z = SpectralField(r, shape);
  float hmin = 1e6f, hmax = -1e6f, vmin = 1e6f, vmax = -1e6f;
  // Both ranges are measured before any height is written, since the scale and offset need the old
  // heights.
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) {
      const float h = float(HeightAt(x, y)), v = z.Re(x - r.x0, y - r.y0);
      hmin = std::min(hmin, h), hmax = std::max(hmax, h);
      vmin = std::min(vmin, v), vmax = std::max(vmax, v);
    }
  // A flat field has no span to fit; the altitude alone scales it.
  float scale = vmax > vmin ? (kUsableSpan - (hmax - hmin)) / (vmax - vmin) : altitude;
  // Takes the smaller of the two. Over flat ground a field span of 4 would allow 1487.75, but an
  // altitude of 500 keeps the scale at 500.
  if (!(scale < altitude)) scale = altitude;
  // Places the sum of the lowest field value and the lowest old height at 768.
  const float offset = vmin * scale + hmin - kLowest;
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) {
      const float t = scale * z.Re(x - r.x0, y - r.y0) + float(HeightAt(x, y)) - offset;
      SetEditorAltitude(u16(i32(std::clamp(t, kLowest, kHighest))), x, y);
    }
}

void GenerateSurfaceVariation(const CCellRect& r, float shape) {
  if (r.IsEmpty() || !currentWorld) return;
  CSpectrum z = SpectralField(r, shape);
  float vmin = 1e10f, vmax = -1e10f;
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) {
      const float v = z.Re(x - r.x0, y - r.y0);
      vmin = std::min(vmin, v), vmax = std::max(vmax, v);
    }
  const float threshold = (vmax - vmin) * 0.5f + vmin;
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) {
      const u8 surface = cellMaps.surface[CellIndex(x, y)];
      const float v = z.Re(x - r.x0, y - r.y0);
      u8 kind = surface & 7;
      if (kind == 5 && v > threshold) kind = 6;
      else if (kind == 4 && v < threshold) kind = 7;
      else continue;
      currentWorld->SetCellSurface(u8((surface & ~7) | kind), x, y);
    }
  // Old marks go first, so that the scatter leaves at most one in each block.
  for (i32 y = r.y0; y < r.y1 - 1; ++y)
    for (i32 x = r.x0; x < r.x1 - 1; ++x) cellMaps.surface[CellIndex(x, y)] &= u8(~kCellMark);
  for (i32 y = r.y0; y < r.y1 - 1; y += 8)
    for (i32 x = r.x0; x < r.x1 - 1; x += 8) {
      // The top draw would reach the next block; it stays in this one.
      const i32 dx = std::min(Draw() * 8 / 32767, 7);
      const i32 dy = std::min(Draw() * 8 / 32767, 7);
      // A position past the edge is dropped rather than moved, so a cut-off block may get no mark.
      if (x + dx < r.x1 - 1 && y + dy < r.y1 - 1) cellMaps.surface[CellIndex(x + dx, y + dy)] |= kCellMark;
    }
}
