// The terrain lights: point, ground, line and tunnel head lights painted into the per-cell
// light table for one frame, the table's queries and the water's-edge test.
#include <algorithm>
#include <cmath>

#include "gamedata/cell_word.h"
#include "terrain/tunnels.h"
#include "terrain/visible_cells.h"

namespace {

constexpr i32 kWindowBefore = 5;
constexpr i32 kWindowAfter = 7;  // exclusive
constexpr float kLeastAttenuation = 0.05f;
constexpr i32 kGroundLightHeight = 256;

inline bool IsLightSkipped(i32 x, i32 y) { return CellKind(cellMaps.cellWords[CellIndex(x, y)]) == kCellKindBridge; }

inline i32 Distance3(i32 a, i32 b, i32 c) {
  a = std::abs(a);
  b = std::abs(b);
  c = std::abs(c);
  const i32 high = std::max({a, b, c});
  const i32 low = std::min({a, b, c});
  const i32 mid = a + b + c - high - low;
  return high + mid / 2 + low / 4;
}

inline float Attenuation(i32 distance, float intensity) {
  const float d = float(distance) / 256.0f;
  const float t = intensity / (d * d + 1.0f);
  return t < kLeastAttenuation ? 0.0f : t;
}

inline void KeepBrighter(CCellLight& cell, const float colour[3], float t) {
  cell.r = std::max(cell.r, colour[0] * t);
  cell.g = std::max(cell.g, colour[1] * t);
  cell.b = std::max(cell.b, colour[2] * t);
}

// The least distance whose attenuation is cut to 0; farther cells need no division.
i32 CutDistance(float intensity) {
  const float estimate = 256.0f * std::sqrt(std::max(intensity / kLeastAttenuation - 1.0f, 0.0f));
  i32 d = std::max(i32(std::min(estimate, 65536.0f)) - 2, 0);
  while (Attenuation(d, intensity) > 0.0f) ++d;
  while (d > 0 && Attenuation(d - 1, intensity) == 0.0f) --d;
  return d;
}

// The up to 12 x 12 cells from 5 before the light's cell to 6 after; column and row 255 are
// never lit. height(col, row) answers the vertical difference to the light.
template <class Height>
void LightWindow(i32 fx, i32 fy, const float colour[3], float intensity, bool skipBridges, Height height) {
  const i32 cx = fx >> 8, cy = fy >> 8;
  const i32 col0 = std::max(cx - kWindowBefore, 0), col1 = std::min(cx + kWindowAfter, kMapSize - 1);
  const i32 row0 = std::max(cy - kWindowBefore, 0), row1 = std::min(cy + kWindowAfter, kMapSize - 1);
  const i32 cut = CutDistance(intensity);
  for (i32 row = row0; row < row1; ++row) {
    for (i32 col = col0; col < col1; ++col) {
      if (skipBridges && IsLightSkipped(col, row)) continue;
      const i32 d = Distance3(fx - 256 * col, fy - 256 * row, height(col, row));
      KeepBrighter(CTerrainX::cellLights[CellIndex(col, row)], colour, d >= cut ? 0.0f : Attenuation(d, intensity));
    }
  }
}

inline i32 SurfaceHeight(i32 col, i32 row) {
  const i32 index = CellIndex(col, row);
  return std::max<i32>(cellMaps.altitude[index], WaterSurfaceAt(index));
}

void AddToCell(i32 x, i32 y, float r, float g, float b, float share) {
  CCellLight& cell = CTerrainX::cellLights[CellIndex(x, y)];
  cell.r += r * share;
  cell.g += g * share;
  cell.b += b * share;
}

// Walks the major axis a0..a1 (1/256 cell, a0 <= a1) within lo..hi; on each step the minor
// position splits the light between two neighbouring cells within minorLo..minorHi. rows: the
// major axis is y.
void WalkLine(i32 a0, i32 b0, i32 a1, i32 b1, const CVisibleArea& area, bool rows, const float rgb[3]) {
  const i32 lo = rows ? area.y0 : area.x0, hi = rows ? area.y1 : area.x1;
  const i32 minorLo = rows ? area.x0 : area.y0, minorHi = rows ? area.x1 : area.y1;
  const float slope = float(b1 - b0) / float(a1 - a0);
  for (i32 k = std::max(a0 >> 8, lo); k <= std::min(a1 >> 8, hi); ++k) {
    const float u = float(256 * k - a0) * slope / 256.0f + float(b0) / 256.0f;
    const i32 c = i32(u);
    const float frac = u - float(c);
    if (c < minorLo || c > minorHi) continue;
    const i32 x = rows ? c : k, y = rows ? k : c;
    if (!IsCellOnMap(x, y) || IsLightSkipped(x, y)) continue;
    AddToCell(x, y, rgb[0], rgb[1], rgb[2], 1.0f - frac);
    const i32 nx = rows ? c + 1 : k, ny = rows ? k : c + 1;
    if (c < minorHi && IsCellOnMap(nx, ny)) AddToCell(nx, ny, rgb[0], rgb[1], rgb[2], frac);
  }
}

bool CellOnMap(i32 x, i32 y) { return u32(x) < u32(kMapSize) && u32(y) < u32(kMapSize); }

}  // namespace

void CTerrainX::AddPointLight(i32 fx, i32 fy, i32 fz, const float colour[3]) {
  LightWindow(fx, fy, colour, 1.0f, true, [fz](i32 col, i32 row) { return fz - SurfaceHeight(col, row); });
}

void CTerrainX::AddPointLightRgb(i32 fx, i32 fy, i32 fz, float r, float g, float b) {
  const float colour[3] = {r, g, b};
  AddPointLight(fx, fy, fz, colour);
}

void CTerrainX::AddGroundLight(i32 fx, i32 fy, const float colour[3], float intensity) {
  LightWindow(fx, fy, colour, intensity, true, [](i32, i32) { return kGroundLightHeight; });
}

void CTerrainX::AddLineLight(i32 fx0, i32 fy0, i32 fx1, i32 fy1, float r, float g, float b) {
  const bool rows = std::abs(fy1 - fy0) > std::abs(fx1 - fx0);
  if (!rows && fx0 == fx1) return;
  i32 a0 = rows ? fy0 : fx0, b0 = rows ? fx0 : fy0;
  i32 a1 = rows ? fy1 : fx1, b1 = rows ? fx1 : fy1;
  if (a0 > a1) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  const float rgb[3] = {r, g, b};
  WalkLine(a0, b0, a1, b1, VisibleCells.areaCopy, rows, rgb);
}

void CTerrainX::GetCellLight(float* r, float* g, float* b, float* brightness, i32 x, i32 y) {
  // Before the terrain's start the records are not there yet.
  if (!CellOnMap(x, y) || CellIndex(x, y) >= cellLights.GetSize()) return;
  const CCellLight& cell = cellLights[CellIndex(x, y)];
  *r = cell.r;
  *g = cell.g;
  *b = cell.b;
  *brightness = cell.brightness;
}

void CTerrainX::GetLightAt(float* r, float* g, float* b, float* brightness, i32 fx, i32 fy) {
  GetCellLight(r, g, b, brightness, fx >> 8, fy >> 8);
}

void CTerrainX::GetBrightnessAt(float* brightness, i32 fx, i32 fy) {
  if (!CellOnMap(fx >> 8, fy >> 8)) return;
  *brightness = cellLights[CellIndex(fx >> 8, fy >> 8)].brightness;
}

u32 CTerrainX::GetCellLightColour(i32 x, i32 y) {
  if (!CellOnMap(x, y)) return 0;
  const CCellLight& cell = cellLights[CellIndex(x, y)];
  return u32(i32(cell.brightness * 255.0f)) << 24 | u32(i32(cell.r * 255.0f)) << 16 | u32(i32(cell.g * 255.0f)) << 8 |
         u32(i32(cell.b * 255.0f));
}

// The underground view has no water and no bridges: the light falls on every cell.
void AddTunelHeadLight(i32 fx, i32 fy, const float colour[3], float intensity) {
  LightWindow(fx, fy, colour, intensity, false, [](i32, i32) { return kGroundLightHeight; });
}
