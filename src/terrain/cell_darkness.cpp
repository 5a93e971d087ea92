// The brightness of the drawn cells: distance shading, the fade towards the view distance and
// the map's edges, the local player's fog of war; the visibility query and the raised-cell
// cursor test.
#include <algorithm>
#include <cmath>

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "players/hidden_blocks.h"
#include "terrain/terrain_console.h"
#include "terrain/view_pixels.h"
#include "terrain/visible_cells.h"

namespace {

constexpr i32 kDarknessMargin = 4;
constexpr float kDropBrightness = 0.03f;
constexpr float kFogEighth = 31.875f;

struct CLevelBounds {
  i32 left, top, right, bottom;
};

CLevelBounds CurrentLevelBounds() {
  if (currentWorld == nullptr) return {0, 0, kMapSize, kMapSize};
  const CCellRect& r = currentWorld->rect;
  return {r.x0, r.y0, r.x1, r.y1};
}

// Blocks off the map count as dark.
class CFogBlocks {
 public:
  CFogBlocks(u32 layer, u16 mask) : layer(layer), mask(mask) {}
  inline i32 Dark(i32 x, i32 y) const {
    if (x < 0 || y < 0 || x >= kMapSize || y >= kMapSize) return 1;
    return (hiddenBlockMap[layer][y / kBlockSize][x / kBlockSize] & mask) != 0 ? 1 : 0;
  }
  // n of the cell: 0 all clear .. 8 deep inside dark blocks.
  i32 Weight(i32 x, i32 y, const CLevelBounds& b) const {
    const i32 c = Dark(x, y);
    const i32 l = x < b.left + 3 ? 1 : Dark(x - 4, y);
    const i32 r = x > b.right - 4 ? 1 : Dark(x + 4, y);
    const i32 u = y < b.top + 3 ? 1 : Dark(x, y - 4);
    const i32 d = y > b.bottom - 4 ? 1 : Dark(x, y + 4);
    return Along(x % 4, l, c, r) + Along(y % 4, u, c, d);
  }

 private:
  static i32 Along(i32 phase, i32 before, i32 self, i32 after) {
    if (phase == 0) return self + 3 * before;
    if (phase == 3) return self + 3 * after;
    return 4 * self;
  }
  u32 layer;
  u16 mask;
};

// The fades of a cell at eye distance D; W of 0 or 1 has no ramp, only beyond V is black.
inline float FadeDarkness(float k, float distance, i32 x, i32 y, const CLevelBounds& b) {
  const float v = VisibleCells.viewDistance;
  const float r = v - distance;
  if (r < 0.0f) return 255.0f;
  const u32 w = FogBorderWidth;
  if (w <= 1) return k;
  const float f = 255.0f / float(w - 1);
  if (r < float(w)) k = std::max(k, (float(w) - r) * f);
  const u32 ux = u32(x), uy = u32(y);
  if (ux < w) k = std::max(k, float(w - ux) * f);
  if (uy < w) k = std::max(k, float(w - uy) * f);
  if (u32(b.right - x) < w) k = std::max(k, float(i32(w) - b.right + x) * f);
  if (u32(b.bottom - y) < w) k = std::max(k, float(i32(w) - b.bottom + y) * f);
  return k;
}

inline float& Brightness(i32 x, i32 y) { return CTerrainX::cellLights[CellIndex(x, y)].brightness; }

void Smooth(i32 xa, i32 xb, i32 ya, i32 yb) {
  for (i32 y = ya + 1; y < yb - 1; ++y) {
    for (i32 x = xa + 1; x < xb - 1; ++x) {
      float& self = Brightness(x, y);
      if (self >= 1.0f) continue;
      float sum = 0.0f;
      for (i32 dy = -1; dy <= 1; ++dy) {
        for (i32 dx = -1; dx <= 1; ++dx) sum += Brightness(x + dx, y + dy);
      }
      self = sum / 9.0f;
    }
  }
}

void DropBlackPairs(i32 xa, i32 xb, i32 ya, i32 yb) {
  for (i32 y = ya + 1; y < yb - 1; ++y) {
    for (i32 x = xa + 1; x < xb - 1; ++x) {
      if (Brightness(x, y) < kDropBrightness && Brightness(x + 1, y + 1) < kDropBrightness) {
        VisibilityMap.marks[VisibilityIndex(x, y)] &= u8(~kCellMarkDrawn);
      }
    }
  }
}

}  // namespace

void CTerrainX::ComputeDarkness() {
  float eye[3];
  CCamera::GetEyePosition(eye[0], eye[1], eye[2]);
  const float tx = CurrentCamera.x, ty = CurrentCamera.y;
  const i32 xa = std::max(visibleArea.x0 - kDarknessMargin, 0);
  const i32 xb = std::min(visibleArea.x1 + kDarknessMargin, kMapSize - 1);
  const i32 ya = std::max(visibleArea.y0 - kDarknessMargin, 0);
  const i32 yb = std::min(visibleArea.y1 + kDarknessMargin, kMapSize - 1);
  const CLevelBounds bounds = CurrentLevelBounds();
  // Without a mask no block is dark and every weight is 0, which darkens nothing.
  const u16 fogMask = cameraPlayer->LocalVisionMask();
  const CFogBlocks fog(CurrentCamera.layer != 0 ? 1 : 0, fogMask);
  const float scale = distanceShading[0], exponent = distanceShading[1], offset = distanceShading[2];
  float farthest = 0.0f;
  for (i32 y = ya; y < yb; ++y) {
    for (i32 x = xa; x < xb; ++x) {
      if ((VisibilityMap.marks[VisibilityIndex(x, y)] & kCellMarkDrawn) == 0) continue;
      const float distance = ViewDistanceOf(eye[0] - float(x), eye[1] - float(y));
      farthest = std::max(farthest, ViewDistanceOf(tx - float(x), ty - float(y)));
      const float shaded = exponent == 1.0f ? distance : exponent == 0.0f ? 1.0f : std::pow(distance, exponent);
      float k = std::clamp(shaded * scale + offset, 0.0f, 255.0f);
      k = FadeDarkness(k, distance, x, y, bounds);
      if (fogMask != 0) k = std::max(k, 255.0f - float(8 - fog.Weight(x, y, bounds)) * kFogEighth);
      Brightness(x, y) = (255.0f - std::clamp(k, 0.0f, 255.0f)) / 255.0f;
    }
  }
  for (u32 pass = 0; pass < FogSmoothPasses; ++pass) Smooth(xa, xb, ya, yb);
  DropBlackPairs(xa, xb, ya, yb);
  VisibleCells.viewReach = farthest + 3.0f < VisibleCells.viewDistance ? 1 : 0;
}

i32 CTerrainX::IsCellVisible(i32 x, i32 y) {
  if (u32(x) >= u32(kMapSize) || u32(y) >= u32(kMapSize)) return 0;
  return (VisibilityMap.marks[VisibilityIndex(x, y)] & kCellMarkDrawn) != 0 ? 1 : 0;
}

i32 CTerrainX::PickRaisedCell(i32 x, i32 y, i32 height) {
  const CScreenPixel cursor = CursorPixel();
  const float z = float(height) / 256.0f;
  CScreenPixel corner[4];
  const i32 offsets[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (i32 i = 0; i < 4; ++i) {
    float px = float(x + offsets[i][0]), py = float(y + offsets[i][1]), pz = z;
    CCamera::ProjectPoint(px, py, pz);
    corner[i] = {px, py};
  }
  if (!PointInTriangle2D(&corner[0].x, &corner[1].x, &corner[3].x, &cursor.x, 0) &&
      !PointInTriangle2D(&corner[0].x, &corner[3].x, &corner[2].x, &cursor.x, 0)) {
    return 0;
  }
  SetCursorCell({x, y, 0});
  return 1;
}
