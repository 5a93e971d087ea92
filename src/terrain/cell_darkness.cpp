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

// The darkness of a row of cells before the fog of war: the distance curve, then the fades
// of a cell at eye distance D (W of 0 or 1 has no ramp, only beyond V is black). Whole rows
// in loops of a fixed length, which the compiler turns into vector code; each `if (c) k =
// max(k, t)` of the fades is a maximum with t where c holds and 0 elsewhere, the same value
// since every t that applies is positive and k is not below 0.
class CRowDarkness {
 public:
  // std::max and std::clamp as selects of values, which the compiler can vectorise.
  static float MaxOf(float a, float b) { return a < b ? b : a; }
  static float ClampOf(float v, float lo, float hi) {
    const float below = hi < v ? hi : v;
    return v < lo ? lo : below;
  }

  CRowDarkness(const float eye[2], const float target[2], const float shading[3], const CLevelBounds& b)
      : eyeX(eye[0]),
        eyeY(eye[1]),
        targetX(target[0]),
        targetY(target[1]),
        scale(shading[0]),
        exponent(shading[1]),
        offset(shading[2]),
        v(VisibleCells.viewDistance),
        w(FogBorderWidth),
        f(w > 1 ? 255.0f / float(w - 1) : 0.0f),
        bottom(b.bottom) {
    for (i32 x = 0; x < kMapSize; ++x) {
      const u32 ux = u32(x);
      const float near = ux < w ? float(w - ux) * f : 0.0f;
      const float far = u32(b.right - x) < w ? float(i32(w) - b.right + x) * f : 0.0f;
      edgeX[x] = std::max(near, far);
    }
  }

  // k and the final brightness without fog of every cell of row y, and each cell's distance
  // from the camera target.
  void Compute(i32 y) {
    const float fy = float(y);
    for (i32 x = 0; x < kMapSize; ++x) {
      eyeDistance[x] = ViewDistanceOf(eyeX - float(x), eyeY - fy);
      targetDistance[x] = ViewDistanceOf(targetX - float(x), targetY - fy);
    }
    if (exponent == 1.0f) {
      std::copy_n(eyeDistance, kMapSize, shaded);
    } else if (exponent == 0.0f) {
      std::fill_n(shaded, kMapSize, 1.0f);
    } else {
      for (i32 x = 0; x < kMapSize; ++x) shaded[x] = std::pow(eyeDistance[x], exponent);
    }
    const u32 uy = u32(y);
    const float nearY = uy < w ? float(w - uy) * f : 0.0f;
    const float farY = u32(bottom - y) < w ? float(i32(w) - bottom + y) * f : 0.0f;
    const float edgeY = MaxOf(nearY, farY);
    // The ramp's term is positive inside the ramp and not above 0 outside it, and 0 without a
    // ramp (f = 0), so a maximum with 0 stands for its test.
    const float width = float(w);
    for (i32 x = 0; x < kMapSize; ++x) {
      const float curve = ClampOf(shaded[x] * scale + offset, 0.0f, 255.0f);
      const float r = v - eyeDistance[x];
      const float ramp = MaxOf((width - r) * f, 0.0f);
      const float faded = MaxOf(curve, MaxOf(ramp, MaxOf(edgeX[x], edgeY)));
      k[x] = r < 0.0f ? 255.0f : faded;
    }
    // Apart, since the compiler would move the subtraction into the clamp's branches.
    for (i32 x = 0; x < kMapSize; ++x) clamped[x] = ClampOf(k[x], 0.0f, 255.0f);
    for (i32 x = 0; x < kMapSize; ++x) brightness[x] = (255.0f - clamped[x]) / 255.0f;
  }

  static float BrightnessOf(float k) { return (255.0f - ClampOf(k, 0.0f, 255.0f)) / 255.0f; }

  float k[kMapSize];
  float brightness[kMapSize];
  float targetDistance[kMapSize];

 private:
  const float eyeX, eyeY, targetX, targetY;
  const float scale, exponent, offset;
  const float v;
  const u32 w;
  const float f;
  const i32 bottom;
  float edgeX[kMapSize];
  float clamped[kMapSize];
  float eyeDistance[kMapSize];
  float shaded[kMapSize];
};

inline float& Brightness(i32 x, i32 y) { return CTerrainX::cellLights[CellIndex(x, y)].brightness; }

// A cell darker than full takes the mean of itself and its eight neighbours, in place.
inline void SmoothCell(CCellLight* lights, i32 x, i32 y) {
  float& self = lights[CellIndex(x, y)].brightness;
  if (self >= 1.0f) return;
  float sum = 0.0f;
  for (i32 dy = -1; dy <= 1; ++dy) {
    for (i32 dx = -1; dx <= 1; ++dx) sum += lights[CellIndex(x + dx, y + dy)].brightness;
  }
  self = sum / 9.0f;
}

// One pass over the inner cells as if row by row, each cell seeing its left and upper
// neighbours already smoothed. A cell waits only for those, so a band of rows runs as a
// wave, each row two cells behind the one above it: the cells of one step of the wave are
// independent and their sums overlap instead of each waiting for the one before.
void Smooth(i32 xa, i32 xb, i32 ya, i32 yb) {
  const i32 xs = xa + 1, xe = xb - 2, ys = ya + 1, ye = yb - 2;
  if (xs > xe || ys > ye) return;
  constexpr i32 kBandRows = 16;
  CCellLight* const lights = CTerrainX::cellLights.begin();
  for (i32 top = ys; top <= ye; top += kBandRows) {
    const i32 rows = std::min(kBandRows, ye - top + 1);
    for (i32 step = xs; step <= xe + 2 * (rows - 1); ++step) {
      const i32 first = step > xe ? (step - xe + 1) / 2 : 0;
      const i32 last = std::min(rows - 1, (step - xs) / 2);
      for (i32 k = first; k <= last; ++k) SmoothCell(lights, step - 2 * k, top + k);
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
  // Without a mask no block on the map is dark, but the level's edges and the blocks off the
  // map still are: the edge shading applies whatever the mask.
  const u16 fogMask = cameraPlayer->LocalVisionMask();
  const CFogBlocks fog(CurrentCamera.layer != 0 ? 1 : 0, fogMask);
  const float target[2] = {tx, ty};
  CRowDarkness rows(eye, target, distanceShading, bounds);
  float farthest = 0.0f;
  for (i32 y = ya; y < yb; ++y) {
    rows.Compute(y);
    for (i32 x = xa; x < xb; ++x) {
      if ((VisibilityMap.marks[VisibilityIndex(x, y)] & kCellMarkDrawn) == 0) continue;
      farthest = std::max(farthest, rows.targetDistance[x]);
      const i32 weight = fog.Weight(x, y, bounds);
      Brightness(x, y) = weight == 0 ? rows.brightness[x]
                                     : CRowDarkness::BrightnessOf(
                                           std::max(rows.k[x], 255.0f - float(8 - weight) * kFogEighth));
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
