// The frame's pre-pass: the flood fill of the visible cells from the camera target, then
// their dilation (visible_cell_dilation.cpp), darkness (cell_darkness.cpp) and the cell under
// the cursor on the ground (ground_pick.cpp) and on bridge decks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "gamedata/cell_word.h"
#include "gamedata/level.h"
#include "gamedata/terrain_queries.h"
#include "gamedata/worlds.h"
#include "mesh/camera.h"
#include "render/render_state.h"
#include "terrain/terrain_console.h"
#include "terrain/visible_cells.h"

CVisibleCells VisibleCells;

namespace {

constexpr float kInsideLeft = -1.6f, kInsideRight = 1.7f;
constexpr float kInsideBottom = -2.0f, kInsideTop = 1.05f;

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

// The fill's verdict on every cell it can reach once its first cells are in, over a map with
// a border of closed cells so that a neighbour needs no bounds test. Open cells hold the mark
// they get when accepted.
constexpr i32 kFillStride = kMapSize + 1;  // the extra column closes both row ends
constexpr u8 kFillClosed = 0;    // accepted, outside the bounds or beyond the reach
constexpr u8 kFillRejected = 1;  // outside the window or the view distance
constexpr i32 FillIndex(i32 x, i32 y) { return (y + 1) * kFillStride + x + 1; }
constexpr i32 kFillCells = FillIndex(kMapSize, kMapSize) + 1;
constexpr bool IsOpen(u8 verdict) { return verdict > kFillRejected; }
static_assert(IsOpen(kCellVisible) && !IsOpen(kFillRejected) && !IsOpen(kFillClosed));

// The pending cells over the culling's storage, which keeps its size between frames and
// doubles before an accepted cell's pushes could pass its end, so a push never checks.
class CPendingStack {
 public:
  explicit CPendingStack(std::vector<u16>& storage) : storage(&storage) {
    if (storage.size() < kFirstSize) storage.resize(kFirstSize);
    data = storage.data();
    capacity = storage.size();
  }
  void MakeRoomForNeighbours() {
    if (top + 8 <= capacity) return;
    storage->resize(capacity * 2);
    data = storage->data();
    capacity = storage->size();
  }
  void Push(u16 entry) { data[top++] = entry; }
  bool IsEmpty() const { return top == 0; }
  std::size_t Size() const { return top; }
  u16 Pop() { return data[--top]; }

 private:
  static constexpr std::size_t kFirstSize = 1 << 16;
  std::vector<u16>* storage;
  u16* data = nullptr;
  std::size_t capacity = 0;
  std::size_t top = 0;
};

// Pushes (x, y) when inside the bounds and not yet accepted; whether it was pushed.
inline bool PushNeighbour(CPendingStack& pending, const CCullBounds& b, const u8* marks, i32 x, i32 y) {
  if (u32(x - b.x0) > u32(b.x1 - b.x0) || u32(y - b.y0) > u32(b.y1 - b.y0)) return false;
  if (marks[VisibilityIndex(x, y)] & kCellMarkDrawn) return false;
  pending.Push(PackCell(x, y));
  return true;
}

// What the culling tests of a cell: the higher of the ground and the water surface, and the
// mark an accepted cell gets.
struct CCullSample {
  u16 tested;
  u8 mark;
};

inline i32 CullMark(i32 ground, i32 water) {
  return water <= ground ? kCellVisible : water - ground > 256 ? kCellVisibleDeepWater : kCellVisibleWater;
}

inline CCullSample SampleCell(i32 index, bool underground) {
  const u16 ground = underground ? kUndergroundCullHeight : cellMaps.altitude[index];
  const u16 water = underground ? 0 : WaterSurfaceAt(index);
  return {water > ground ? water : ground, u8(CullMark(ground, water))};
}

// One culling: the flood fill from the cell under the camera target. The first cells follow
// the fill's order one test at a time, since they count even off screen; after them a cell's
// verdict no longer depends on the order, so the rest of the fill reads verdicts taken row by
// row beforehand and accepts runs of them. The set it accepts is the one a test per popped
// cell gives: the cells 8-connected through acceptable cells, within the bounds, to the first
// ones.
class CCullPass {
 public:
  CCullPass(CVisibleCells& cells, const CCullBounds& bounds)
      : m(cameraMatrices.viewProjection),
        bounds(bounds),
        tx(CurrentCamera.x),
        ty(CurrentCamera.y),
        reach(cells.viewDistance + 3.0f),
        underground(CurrentCamera.layer != 0),
        marks(VisibilityMap.marks),
        screen(cells.screenPositions),
        pending(cells.pending) {
    pending.Push(PackCell(std::clamp(i32(tx), 0, kMapSize - 1), std::clamp(i32(ty), 0, kMapSize - 1)));
  }

  void FillFirstCells() {
    while (!pending.IsEmpty() && accepted.count < kCellsAlwaysInside) {
      const u16 entry = pending.Pop();
      const i32 x = entry & 0xFF, y = entry >> 8;
      if (marks[VisibilityIndex(x, y)] & kCellMarkDrawn) continue;
      const CCullSample sample = SampleCell(CellIndex(x, y), underground);
      float p[3] = {};
      Project(m, float(x), float(y), float(sample.tested) / 256.0f, p);
      if (ViewDistanceOf(tx - float(x), ty - float(y)) > reach) continue;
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
      firstCells[accepted.count] = FillIndex(x, y);
      Accept(x, y, sample.mark, {p[0], p[1]}, accepted);
      accepted.area = {std::min(accepted.area.x0, x), std::min(accepted.area.y0, y), std::max(accepted.area.x1, x),
                       std::max(accepted.area.y1, y)};
    }
  }

  // The rest of the fill goes along the rows of the verdicts: a run of open cells is accepted
  // and closed as soon as it is found, then listed once, by its two ends, until the rows above
  // and below it are searched over its columns and one more on each side (the diagonals). The
  // runs of a row lie at least a cell apart, so the list keeps within its first size.
  void FillTheRest() {
    if (pending.IsEmpty()) return;
    TakeVerdicts();
    // Copies in locals, which the byte stores into the maps cannot alias.
    CPendingStack stack = pending;
    CAcceptedCells cells = accepted;
    while (!stack.IsEmpty()) {
      const u16 entry = stack.Pop();
      const std::size_t below = stack.Size();
      const i32 x = entry & 0xFF, y = entry >> 8;
      if (IsOpen(fill.verdict[FillIndex(x, y)])) AcceptRun(x, y, stack, cells);
      while (stack.Size() > below) {
        const i32 last = stack.Pop();
        const u16 first = stack.Pop();
        const i32 runY = first >> 8;
        SearchRow((first & 0xFF) - 1, last + 1, runY - 1, stack, cells);
        SearchRow((first & 0xFF) - 1, last + 1, runY + 1, stack, cells);
      }
    }
    pending = stack;
    accepted = cells;
  }

  u32 Accepted() const { return accepted.count; }
  const CVisibleArea& Area() const { return accepted.area; }

 private:
  struct CFillMap {
    u8 verdict[kFillCells];
    float sx[kMapCells], sy[kMapCells];  // index CellIndex; where an open cell projects
  };

  // Their box and count; the fill keeps the count in a local, out of reach of the byte stores.
  struct CAcceptedCells {
    CVisibleArea area{kMapSize - 1, kMapSize - 1, 0, 0};
    u32 count = 0;
  };

  void Accept(i32 x, i32 y, u8 mark, const CScreenPoint& point, CAcceptedCells& cells) const {
    screen[VisibilityIndex(x, y)] = point;
    marks[VisibilityIndex(x, y)] = mark;
    ++cells.count;
  }

  // Accepts every run of open cells of row y that meets columns x0 .. x1 (-1 .. kMapSize).
  void SearchRow(i32 x0, i32 x1, i32 y, CPendingStack& stack, CAcceptedCells& cells) const {
    const u8* const row = fill.verdict + FillIndex(0, y);
    for (i32 x = x0; x <= x1; ++x) {
      if (IsOpen(row[x])) x = AcceptRun(x, y, stack, cells) + 1;
    }
  }

  // Accepts, closes and lists the run of open cells through (x, y); its last column.
  i32 AcceptRun(i32 x, i32 y, CPendingStack& stack, CAcceptedCells& cells) const {
    u8* const row = fill.verdict + FillIndex(0, y);
    i32 first = x, last = x;
    while (IsOpen(row[first - 1])) --first;
    while (IsOpen(row[last + 1])) ++last;
    for (i32 i = first; i <= last; ++i) {
      Accept(i, y, row[i], {fill.sx[CellIndex(i, y)], fill.sy[CellIndex(i, y)]}, cells);
    }
    std::memset(row + first, kFillClosed, std::size_t(last - first + 1));
    cells.area = {std::min(cells.area.x0, first), std::min(cells.area.y0, y), std::max(cells.area.x1, last),
                  std::max(cells.area.y1, y)};
    stack.MakeRoomForNeighbours();
    stack.Push(PackCell(first, y));
    stack.Push(u16(last));
    return last;
  }

  // Every cell of the bounds within the reach's square, row by row; the rest stays closed, as
  // does every cell accepted so far.
  void TakeVerdicts() {
    std::memset(fill.verdict, kFillClosed, sizeof fill.verdict);
    const float lo = -1.0f, hi = float(kMapSize);
    const i32 xa = std::max(bounds.x0, i32(std::clamp(std::floor(tx - reach), lo, hi)));
    const i32 xb = std::min(bounds.x1, i32(std::clamp(std::ceil(tx + reach), lo, hi)));
    const i32 ya = std::max(bounds.y0, i32(std::clamp(std::floor(ty - reach), lo, hi)));
    const i32 yb = std::min(bounds.y1, i32(std::clamp(std::ceil(ty + reach), lo, hi)));
    if (xa > xb) return;
    for (i32 y = ya; y <= yb; ++y) {
      CRowVerdicts row;
      TestRow(y, row);
      u8* const verdicts = fill.verdict + FillIndex(0, y);
      for (i32 x = xa; x <= xb; ++x) verdicts[x] = u8(row.verdict[x]);
      std::memcpy(fill.sx + CellIndex(xa, y), row.sx + xa, sizeof(float) * std::size_t(xb - xa + 1));
      std::memcpy(fill.sy + CellIndex(xa, y), row.sy + xa, sizeof(float) * std::size_t(xb - xa + 1));
    }
    for (u32 i = 0; i < accepted.count; ++i) fill.verdict[firstCells[i]] = kFillClosed;
  }

  // The cell tests of a whole row as plain array loops of a fixed length, which the compiler
  // turns into vector code; each lane computes what Project, InsideWindow and the distance test
  // compute for one cell.
  struct CRowVerdicts {
    i32 tested[kMapSize];
    i32 mark[kMapSize];
    float sx[kMapSize], sy[kMapSize];
    i32 verdict[kMapSize];
  };

  void TestRow(i32 y, CRowVerdicts& row) const {
    if (underground) {
      std::fill_n(row.tested, kMapSize, i32(kUndergroundCullHeight));
      std::fill_n(row.mark, kMapSize, i32(kCellVisible));
    } else {
      const u16* const altitude = cellMaps.altitude + CellIndex(0, y);
      const u16* const layer = cellMaps.heightLayer + CellIndex(0, y);
      for (i32 x = 0; x < kMapSize; ++x) {
        const i32 ground = altitude[x], water = layer[x] & kWaterSurfaceMask;
        row.tested[x] = water > ground ? water : ground;
        row.mark[x] = CullMark(ground, water);
      }
    }
    const float fy = float(y);
    for (i32 x = 0; x < kMapSize; ++x) {
      const float fx = float(x), z = float(row.tested[x]) / 256.0f;
      const float w = fx * m.m[0][3] + fy * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
      const float k = 1.0f / w;
      const float px = (fx * m.m[0][0] + fy * m.m[1][0] + z * m.m[2][0] + m.m[3][0]) * k;
      const float py = (fx * m.m[0][1] + fy * m.m[1][1] + z * m.m[2][1] + m.m[3][1]) * k;
      const float pz = (fx * m.m[0][2] + fy * m.m[1][2] + z * m.m[2][2] + m.m[3][2]) * k;
      const float distance = ViewDistanceOf(tx - fx, ty - fy);
      const bool inside = (w > 1e-6f) & (px >= kInsideLeft) & (px <= kInsideRight) & (py >= kInsideBottom) &
                          (py <= kInsideTop) & (pz > 0.0f) & (pz < 1.0f) & !(distance > reach);
      row.verdict[x] = inside ? row.mark[x] : i32(kFillRejected);
      row.sx[x] = px;
      row.sy[x] = py;
    }
  }

  static inline CFillMap fill;
  // Copies, so that the stores into the byte maps do not make the loops reload them.
  const platform::gfx::GfxMatrix m;
  const CCullBounds bounds;
  const float tx, ty, reach;
  const bool underground;
  u8* const marks;
  CScreenPoint* const screen;
  CPendingStack pending;
  CAcceptedCells accepted;
  i32 firstCells[kCellsAlwaysInside] = {};
};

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

void CTerrainX::PrepareFrame() {
  cameraMatrices.world = platform::gfx::GfxMatrix();
  CCamera::BuildWorldViewProjection();
  if (cellLights.GetSize() != kMapCells) cellLights.SetSize(kMapCells);  // a frame before start-up
  static_assert(std::is_trivially_copyable_v<CCellLight>);
  std::memset(static_cast<void*>(cellLights.begin()), 0, sizeof(CCellLight) * std::size_t(cellLights.GetSize()));
  if (!CullView()) {
    MarkVisibleChunks(false);
    return;
  }
  DilateVisibleCells(visibleArea);
  ComputeDarkness();
  MarkVisibleChunks(true);
  VisibleCells.areaCopy = visibleArea;
  float eye[3];
  CCamera::GetEyePosition(eye[0], eye[1], eye[2]);
  CCamera::BuildViewProjection();
  if (!cursorPicking) return;
  const float best = PickGroundCell(visibleArea, eye[0], eye[1]);
  PickBridgeCell(visibleArea, eye, best);
}

i32 CTerrainX::CullView() {
  CVisibleCells& cells = VisibleCells;
  VisibilityMap.Clear();
  std::memset(static_cast<void*>(cells.screenPositions), 0, sizeof cells.screenPositions);
  CCamera::BuildViewProjection();
  CCullPass pass(cells, CurrentCullBounds());
  pass.FillFirstCells();
  pass.FillTheRest();
  cells.acceptedCount = pass.Accepted();
  visibleArea = pass.Area();
  return pass.Accepted() > 0 ? 1 : 0;
}

void CTerrainX::AdjustViewDistance(float delta) {
  const float distance = VisibleCells.viewDistance + delta;
  VisibleCells.viewDistance = distance < ViewDistanceMin ? ViewDistanceMin
                              : distance > ViewDistanceMax ? ViewDistanceMax
                                                           : distance;
}
