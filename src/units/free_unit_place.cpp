// The free-place search of delivered and created units.
#include "units/free_unit_place.h"

#include <algorithm>
#include <bitset>

#include "gamedata/cell_maps.h"
#include "units/unit.h"

namespace {

// Every cell is queued at most once, so a queue of one entry per cell never overruns.
u32 placeQueue[kMapCells + 1];
std::bitset<kMapCells> placeVisited;
i32 placeCellsTested = 0;

u32 PackPlace(i32 x, i32 y) { return (u32(u16(y)) << 16) | u16(x); }

}  // namespace

i32 FindFreeUnitPlace(const CLevelMaps& world, CGeneric* unit, i32 layer, i32 x, i32 y,
                      i32& outX, i32& outY) {
  CUnit* standing = unit ? AsUnit(unit) : nullptr;
  // Reset before the early return, so a rejected search reports 0 cells tested.
  placeCellsTested = 0;
  if (!standing || !IsCellOnMap(x, y)) return 0;
  const i32 border = std::max(world.borderWidth, 0);
  const i32 minX = std::max(world.rect.x0 + border, 0);
  const i32 minY = std::max(world.rect.y0 + border, 0);
  // x1 and y1 are exclusive: a rect from 0 to 100 with border 2 leaves cells 2 to 97.
  const i32 maxX = std::min(world.rect.x1 - 1 - border, kMapSize - 1);
  const i32 maxY = std::min(world.rect.y1 - 1 - border, kMapSize - 1);
  placeVisited.reset();
  i32 read = 0, write = 0;
  // The start is not marked as visited, so a neighbour may queue it a second time; the spare entry
  // of placeQueue has room for that.
  placeQueue[write++] = PackPlace(x, y);
  struct Step {
    i32 dx, dy;
  };
  // The order of the steps decides which of several equally near cells wins, so changing it
  // changes where units appear.
  static constexpr Step kSteps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                    {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  while (read < write) {
    const u32 packed = placeQueue[read++];
    const i32 cx = i16(packed & 0xFFFF), cy = i16(packed >> 16);
    ++placeCellsTested;
    if (standing->CanStandAt(cx, cy, layer)) {
      outX = cx, outY = cy;
      return 1;
    }
    for (const Step& step : kSteps) {
      const i32 nx = cx + step.dx, ny = cy + step.dy;
      if (nx < minX || nx > maxX || ny < minY || ny > maxY) continue;
      const i32 index = CellIndex(nx, ny);
      if (placeVisited[size_t(index)]) continue;
      // Marked when queued, not when read; otherwise several neighbours could queue the same cell
      // and overfill the queue.
      placeVisited[size_t(index)] = true;
      if (write < i32(std::size(placeQueue))) placeQueue[write++] = PackPlace(nx, ny);
    }
  }
  return 0;
}

i32 FreeUnitPlaceCellsTested() { return placeCellsTested; }
