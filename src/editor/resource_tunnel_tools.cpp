// The resource brush and the deposit under the mouse, the tunnel brush that digs and fills
// the underground layer, and the clearing of objects by category from a rectangle.
#include "editor/editor_interface.h"

#include <vector>

#include "core/random.h"
#include "editor/editor_globals.h"
#include "editor/editor_object_walk.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "objects/map_object.h"
#include "terrain/terrain_core.h"
#include "terrain_analysis/passability_edges.h"
#include "units/editor_tunnels.h"

namespace {

// Edits half-open cell rectangles of the current level, with direction 1 adding and direction 2
// taking away. The brushes write the shared cell maps directly or through the level, and do
// nothing without a level or with another direction. Filling tunnels also runs the object removal
// over the same rectangle, and digging and filling both finish by updating the tunnel links around
// it. The deposit query changes nothing: it floods outward from the cursor cell and returns a sum.
constexpr i32 kTunnelLayer = 1;
constexpr u16 kTunnelDepth = 512;

bool HasTunnel(i32 cell) { return (cellMaps.cellWords[cell] >> 19 & 1) != 0; }

// The objects of the categories: 0x08 and 0x10 passives, 0x20 artefacts, 0x40 buildings and
// mines, 0x80 units and trains.
bool IsOfCategories(u32 classId, u32 categories) {
  // Either passive bit admits the whole passive class; the two are not told apart here.
  if ((categories & 0x18) && IsOfClass(classId, kClassPassive)) return true;
  if ((categories & 0x20) && IsOfClass(classId, kClassArtefact)) return true;
  if ((categories & 0x40) && (IsOfClass(classId, kClassBuilding) || IsOfClass(classId, kClassMine))) return true;
  return (categories & 0x80) && (IsOfClass(classId, kClassUnit) || IsOfClass(classId, kClassTrain));
}

// A larger object is tested cell by cell, because its footprint rectangle may overlap r in cells
// the object does not occupy.
bool TouchesRect(CMapObject& object, const CCellRect& r, i32 layer) {
  if (object.GetLevel() != layer) return false;
  if (object.IsOneCell()) return r.Contains(object.GetCellX(), object.GetCellY());
  const CCellRect cover = Intersect(object.GetFootprintRect(), r);
  for (i32 y = cover.y0; y < cover.y1; ++y)
    for (i32 x = cover.x0; x < cover.x1; ++x)
      if (object.OccupiesCell(x, y, layer)) return true;
  return false;
}

}  // namespace

void CEditorInterface::ApplyResourceBrush(i32 x0, i32 y0, i32 x1, i32 y1, i32 direction) {
  CLevel* level = currentWorld;
  if (!level || (direction != 1 && direction != 2)) return;
  for (i32 y = y0; y < y1; ++y)
    for (i32 x = x0; x < x1; ++x) {
      if (!IsCellOnMap(x, y)) continue;
      const i32 old = cellMaps.cellValue[CellIndex(x, y)];
      // The counter takes the change after clamping, not the brush amount: 250 plus 10 stops at
      // 255 and counts 5, and 3 minus 10 stops at 0 and counts -3.
      const i32 amount = direction == 1 ? std::min(old + resourceAmount, 255) : std::max(old - resourceAmount, 0);
      level->SetCellValue(u8(amount), x, y);
      resourceCounter += amount - old;
    }
}

i32 CEditorInterface::GetResourceDeposit(i32 mode) const {
  CLevel* level = currentWorld;
  const CCursorCell& cursor = CTerrainX::CursorCell();
  if (mode != 1 || !level || !IsCellOnMap(cursor.x, cursor.y)) return 0;
  const CCellRect r = level->rect;
  if (!r.Contains(cursor.x, cursor.y) || cellMaps.cellValue[CellIndex(cursor.x, cursor.y)] == 0) return 0;
  // Marks of their own per call: the height undo copy keeps its data for the other tools.
  const i32 width = r.x1 - r.x0;
  // One byte per cell of the level's rectangle, so coordinates must pass the bounds test before
  // they are used with mark.
  std::vector<u8> marked(size_t(width) * size_t(r.y1 - r.y0), 0);
  std::vector<i32> stack;
  stack.reserve(256);
  auto mark = [&](i32 x, i32 y) -> u8& { return marked[size_t(y - r.y0) * size_t(width) + size_t(x - r.x0)]; };
  mark(cursor.x, cursor.y) = 1;
  i32 sum = cellMaps.cellValue[CellIndex(cursor.x, cursor.y)];
  stack.push_back(CellIndex(cursor.x, cursor.y));
  static constexpr i32 kSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  while (!stack.empty()) {
    const i32 cell = stack.back();
    stack.pop_back();
    const i32 cx = cell % kMapSize, cy = cell / kMapSize;
    for (const auto& step : kSteps) {
      const i32 x = cx + step[0], y = cy + step[1];
      // Strictly inside the level's rectangle: its first row and column are no deposit.
      if (x <= r.x0 || x >= r.x1 || y <= r.y0 || y >= r.y1) continue;
      // Marking happens when a cell is pushed, not when it is popped, so a cell reached from
      // several neighbours is summed once. Only the four side neighbours are tried, so deposits
      // touching at a corner stay separate.
      if (mark(x, y) || cellMaps.cellValue[CellIndex(x, y)] == 0) continue;
      mark(x, y) = 1;
      sum += cellMaps.cellValue[CellIndex(x, y)];
      stack.push_back(CellIndex(x, y));
    }
  }
  return sum;
}

void CEditorInterface::ApplyTunnelBrush(i32 x0, i32 y0, i32 x1, i32 y1, i32 direction) {
  CLevel* level = currentWorld;
  if (!level || (direction != 1 && direction != 2)) return;
  const CCellRect& l = level->rect;
  const i32 m = level->borderWidth;
  if (direction == 1) {
    // Rock mode only reserves undug cells. It digs nothing and returns before the link update.
    if (editorGlobals.flags & kEditorTunnelRock) {
      for (i32 y = y0; y < y1; ++y)
        for (i32 x = x0; x < x1; ++x)
          if (IsCellOnMap(x, y) && !HasTunnel(CellIndex(x, y))) cellMaps.tile[CellIndex(x, y)] = kTunnelTileForbidden;
      return;
    }
    // The variant search below loops until it meets a set bit among the low 16, so an empty mask
    // must leave here.
    if ((tunnelVariantMask & 0xFFFF) == 0) return;
    // The whole brush must lie inside the border or nothing is dug. With a level from 0 to 128 and
    // a border of 8, x0 is at least 9 and x1 at most 118. The dig loops rely on this and make no
    // map test of their own.
    if (!(x0 > l.x0 + m && y0 > l.y0 + m && x1 < l.x1 - m - 1 && y1 < l.y1 - m - 1)) return;
    for (i32 y = y0; y < y1; ++y)
      for (i32 x = x0; x < x1; ++x) {
        const i32 cell = CellIndex(x, y);
        // Skipping dug cells keeps a second stroke from lowering the floor by another 512.
        if (HasTunnel(cell)) continue;
        level->SetCellFlags(0, x, y, kTunnelLayer);
        cellMaps.floor[1][cell] = u16(cellMaps.floor[1][cell] - kTunnelDepth);
      }
    u32& state = randomBank[kRandomEditor];
    // This pass also covers cells that were already dug, so a new stroke redraws their tiles with
    // the current kind and variants.
    for (i32 y = y0; y < y1; ++y)
      for (i32 x = x0; x < x1; ++x) {
        state = state * 214013u + 2531011u;
        const i32 n = i32((state >> 16) & 15) + 1;
        i32 bit = 0;
        // Takes the n-th enabled variant, counting round the 16 bits. With bits 0 and 2 set and n
        // = 3, the count goes 0, 2, 0 and ends on bit 0.
        for (i32 seen = 0;; bit = (bit + 1) & 15)
          if ((tunnelVariantMask >> bit & 1) && ++seen == n) break;
        // The kind fills the high four bits and the variant the low four: kind 2 with variant 5
        // gives 37.
        cellMaps.tile[CellIndex(x, y)] = u8(tunnelKind * 16 + bit);
      }
  } else {
    for (i32 y = y0; y < y1; ++y)
      for (i32 x = x0; x < x1; ++x) {
        if (!IsCellOnMap(x, y)) continue;
        const i32 cell = CellIndex(x, y);
        if (HasTunnel(cell)) {
          level->SetCellFlags(15, x, y, kTunnelLayer);
          // Adds back exactly what digging took, so the floor returns to its earlier height: 2048
          // to 1536 and back to 2048.
          cellMaps.floor[1][cell] = u16(cellMaps.floor[1][cell] + kTunnelDepth);
          cellMaps.tile[cell] = kTunnelTileNone;
        } else if (cellMaps.tile[cell] == kTunnelTileForbidden) {
          cellMaps.tile[cell] = kTunnelTileNone;
        }
      }
    CCellRect r{x0, y0, x1, y1};
    // Objects go from the layer in view, and 0xF0 selects every category that IsOfCategories
    // knows.
    DeleteObjectsInRect(r, ViewLayer() == 1 ? 1 : 0, 0xF0);
  }
  // One cell more on each side, so the cells bordering the brush are updated too.
  UpdateTunnelLinks(*level, x0 - 1, y0 - 1, x1 + 1, y1 + 1);
}

void CEditorInterface::DeleteObjectsInRect(const CCellRect& r, i32 layer, u32 categories) {
  if (r.IsEmpty()) return;
  ForEachObjectInBlocks(r, [&](CGeneric& entry) {
    // The tests and the deletion apply to the top object, not to the entry the walk found.
    CGeneric* object = entry.GetTopObject();
    auto* placed = dynamic_cast<CMapObject*>(object);
    if (!placed || !IsOfCategories(object->GetClassId(), categories) || !TouchesRect(*placed, r, layer)) return false;
    // The object must outlive DeleteObject, because placed is read again right after it.
    CObjectRef<CGeneric> held(object);
    object->AddRef();
    DeleteObject(object);
    // A player's marker stays where it is: the walk goes on past it.
    if (placed->IsInBlockGrid()) return false;
    modified = 1;
    return true;
  });
}
