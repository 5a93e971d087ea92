// The frame's pre-pass: the flood fill of the visible cells from the camera target, their
// dilation and darkness, and the cell under the cursor on the ground and on bridge decks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "gamedata/cell_word.h"
#include "gamedata/level.h"
#include "gamedata/terrain_queries.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "mesh/camera_transforms.h"
#include "render/render_state.h"
#include "terrain/terrain_console.h"
#include "terrain/view_pixels.h"
#include "terrain/visible_cells.h"

CVisibleCells VisibleCells;

namespace {

constexpr float kInsideLeft = -1.6f, kInsideRight = 1.7f;
constexpr float kInsideBottom = -2.0f, kInsideTop = 1.05f;
constexpr float kNoPick = 65535.0f;
constexpr float kPickMargin = 4.0f;  // a later hit must be this much nearer to win

struct CCullBounds {
  i32 x0, y0, x1, y1;  // inclusive
};

CCullBounds CurrentCullBounds() {
  if (currentWorld == nullptr) return {1, 1, kMapSize - 1, kMapSize - 1};
  const CCellRect& r = currentWorld->rect;
  return {std::max(r.x0 + 1, 0), std::max(r.y0 + 1, 0), std::min(r.x1 - 1, kMapSize - 1),
          std::min(r.y1 - 1, kMapSize - 1)};
}

// Row vector times the view-projection, divided by w; false behind the eye.
inline bool Project(const platform::gfx::GfxMatrix& m, float x, float y, float z, float out[3]) {
  const float w = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
  if (!(w > 1e-6f)) return false;
  const float k = 1.0f / w;
  out[0] = (x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0]) * k;
  out[1] = (x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1]) * k;
  out[2] = (x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]) * k;
  return true;
}

inline bool InsideWindow(const float p[3]) {
  return p[0] >= kInsideLeft && p[0] <= kInsideRight && p[1] >= kInsideBottom && p[1] <= kInsideTop && p[2] > 0.0f &&
         p[2] < 1.0f;
}


inline u16 PackCell(i32 x, i32 y) { return u16(y << 8 | x); }

// The pending cells over the culling's storage, which keeps its size between frames and
// doubles before an accepted cell's pushes could pass its end, so a push never checks.
class CPendingStack {
 public:
  explicit CPendingStack(std::vector<u16>& storage) : storage(storage) {
    if (storage.size() < kFirstSize) storage.resize(kFirstSize);
    data = storage.data();
  }
  void MakeRoomForNeighbours() {
    if (top + 8 <= storage.size()) return;
    storage.resize(storage.size() * 2);
    data = storage.data();
  }
  void Push(u16 entry) { data[top++] = entry; }
  bool IsEmpty() const { return top == 0; }
  u16 Pop() { return data[--top]; }

 private:
  static constexpr std::size_t kFirstSize = 1 << 16;
  std::vector<u16>& storage;
  u16* data = nullptr;
  std::size_t top = 0;
};

// Pushes (x, y) when inside the bounds and not yet accepted; whether it was pushed.
inline bool PushNeighbour(CPendingStack& pending, const CCullBounds& b, const u8* marks, i32 x, i32 y) {
  if (u32(x - b.x0) > u32(b.x1 - b.x0) || u32(y - b.y0) > u32(b.y1 - b.y0)) return false;
  if (marks[VisibilityIndex(x, y)] & kCellMarkDrawn) return false;
  pending.Push(PackCell(x, y));
  return true;
}


// Drawn and accepted: a corner that only the dilation added has no projected point, and its
// cleared (0, 0) would put it at the middle of the view.
inline bool CornersDrawn(i32 x, i32 y) {
  const u8* v = VisibilityMap.marks;
  const u8 all = v[VisibilityIndex(x, y)] & v[VisibilityIndex(x + 1, y)] & v[VisibilityIndex(x, y + 1)] &
                 v[VisibilityIndex(x + 1, y + 1)];
  return (all & kCellVisible) == kCellVisible;
}

inline CScreenPixel CornerPixel(const CViewMapping& mapping, i32 x, i32 y) {
  const CScreenPoint& p = VisibleCells.screenPositions[VisibilityIndex(x, y)];
  return {mapping.PixelX(p.sx), mapping.PixelY(p.sy)};
}

void PickBridgeCell(const CVisibleArea& area, const float eye[2], float best) {
  for (i32 y = std::max(area.y0, 0); y < std::min(area.y1, kMapSize); ++y) {
    for (i32 x = std::max(area.x0, 0); x < std::min(area.x1, kMapSize); ++x) {
      if (CellKind(cellMaps.cellWords[CellIndex(x, y)]) != kCellKindBridge) continue;
      const i32 deck = BridgeDeckAt(x, y);
      if (deck < 0) continue;
      if (CTerrainX::PickRaisedCell(x, y, deck) &&
          ViewDistanceOf(eye[0] - float(x), eye[1] - float(y)) < best) {
        return;
      }
    }
  }
}

}  // namespace

float PickGroundCell(const CVisibleArea& area, float eyeX, float eyeY) {
  float best = kNoPick;
  const CViewMapping pixels = CurrentViewMapping();
  const CScreenPixel cursor = CursorPixel();
  i32 pickX = 0, pickY = 0;
  for (i32 y = std::max(area.y0, 0); y < std::min(area.y1, kMapSize - 1); ++y) {
    for (i32 x = std::max(area.x0, 0); x < std::min(area.x1, kMapSize - 1); ++x) {
      if (!CornersDrawn(x, y)) continue;
      const CScreenPixel a = CornerPixel(pixels, x, y), b = CornerPixel(pixels, x + 1, y);
      const CScreenPixel c = CornerPixel(pixels, x + 1, y + 1), d = CornerPixel(pixels, x, y + 1);
      if (cursor.x < std::min({a.x, b.x, c.x, d.x}) || cursor.x > std::max({a.x, b.x, c.x, d.x}) ||
          cursor.y < std::min({a.y, b.y, c.y, d.y}) || cursor.y > std::max({a.y, b.y, c.y, d.y})) {
        continue;
      }
      if (!PointInTriangle2D(&a.x, &b.x, &c.x, &cursor.x, 0) && !PointInTriangle2D(&a.x, &c.x, &d.x, &cursor.x, 0)) {
        continue;
      }
      const float distance = ViewDistanceOf(eyeX - float(x), eyeY - float(y));
      if (distance + kPickMargin < best) {
        best = distance;
        pickX = x;
        pickY = y;
      }
    }
  }
  CTerrainX::SetCursorCell({pickX, pickY, 0});
  return best;
}

void CTerrainX::PrepareFrame() {
  cameraMatrices.world = platform::gfx::GfxMatrix();
  CCamera::BuildWorldViewProjection();
  if (cellLights.GetSize() != kMapCells) cellLights.SetSize(kMapCells);  // a frame before start-up
  static_assert(std::is_trivially_copyable_v<CCellLight>);
  std::memset(static_cast<void*>(cellLights.begin()), 0, sizeof(CCellLight) * std::size_t(cellLights.GetSize()));
  if (!CullView()) return;
  DilateVisibleCells(visibleArea);
  ComputeDarkness();
  VisibleCells.areaCopy = visibleArea;
  float eye[3];
  CCamera::GetEyePosition(eye[0], eye[1], eye[2]);
  CCamera::BuildViewProjection();
  const float best = PickGroundCell(visibleArea, eye[0], eye[1]);
  PickBridgeCell(visibleArea, eye, best);
}

i32 CTerrainX::CullView() {
  CVisibleCells& cells = VisibleCells;
  CVisibleArea area{kMapSize - 1, kMapSize - 1, 0, 0};
  VisibilityMap.Clear();
  std::memset(static_cast<void*>(cells.screenPositions), 0, sizeof cells.screenPositions);
  const CCullBounds bounds = CurrentCullBounds();
  const float tx = CurrentCamera.x, ty = CurrentCamera.y;
  CPendingStack pending(cells.pending);
  pending.Push(PackCell(std::clamp(i32(tx), 0, kMapSize - 1), std::clamp(i32(ty), 0, kMapSize - 1)));
  CCamera::BuildViewProjection();
  // Copies, so that the stores into the byte maps do not make the loop reload them.
  const platform::gfx::GfxMatrix m = cameraMatrices.viewProjection;
  const bool underground = CurrentCamera.layer != 0;
  const float reach = cells.viewDistance + 3.0f;
  u8* const marks = VisibilityMap.marks;
  CScreenPoint* const screen = cells.screenPositions;
  u32 accepted = 0;
  while (!pending.IsEmpty()) {
    const u16 entry = pending.Pop();
    const i32 x = entry & 0xFF, y = entry >> 8;
    u8& mark = marks[VisibilityIndex(x, y)];
    if (mark & kCellMarkDrawn) continue;
    const i32 index = CellIndex(x, y);
    const u16 ground = underground ? kUndergroundCullHeight : cellMaps.altitude[index];
    const u16 water = underground ? 0 : WaterSurfaceAt(index);
    const u16 tested = water > ground ? water : ground;
    float p[3] = {};
    const bool projected = Project(m, float(x), float(y), float(tested) / 256.0f, p);
    const bool inside = accepted < kCellsAlwaysInside || (projected && InsideWindow(p));
    if (!inside || ViewDistanceOf(tx - float(x), ty - float(y)) > reach) continue;
    screen[VisibilityIndex(x, y)] = {p[0], p[1]};
    area.x0 = std::min(area.x0, x);
    area.y0 = std::min(area.y0, y);
    area.x1 = std::max(area.x1, x);
    area.y1 = std::max(area.y1, y);
    pending.MakeRoomForNeighbours();
    if (PushNeighbour(pending, bounds, marks, x - 1, y)) {
      PushNeighbour(pending, bounds, marks, x - 1, y - 1);
      PushNeighbour(pending, bounds, marks, x - 1, y + 1);
    }
    if (PushNeighbour(pending, bounds, marks, x + 1, y)) {
      PushNeighbour(pending, bounds, marks, x + 1, y + 1);
      PushNeighbour(pending, bounds, marks, x + 1, y - 1);
    }
    PushNeighbour(pending, bounds, marks, x, y - 1);
    PushNeighbour(pending, bounds, marks, x, y + 1);
    mark = water <= ground ? kCellVisible : water - ground > 256 ? kCellVisibleDeepWater : kCellVisibleWater;
    ++accepted;
  }
  cells.acceptedCount = accepted;
  visibleArea = area;
  return accepted > 0 ? 1 : 0;
}

void CTerrainX::AdjustViewDistance(float delta) {
  const float distance = VisibleCells.viewDistance + delta;
  VisibleCells.viewDistance = distance < ViewDistanceMin ? ViewDistanceMin
                              : distance > ViewDistanceMax ? ViewDistanceMax
                                                           : distance;
}
