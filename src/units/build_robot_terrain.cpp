// Terrain work profiles: the trench cross-section of the cell being worked, the filtering of
// its corners and their targets, the ramp corners at a bridge end, and whether a cell will be
// flat enough to stand on once the planned work is done.
#include <cstdlib>

#include "terrain_analysis/flatness_tests.h"
#include "units/build_robot.h"
#include "units/construction_cells.h"
#include "units/construction_placement.h"

namespace {

// Turns the trench plan into height changes for the ground corners near the cell being worked.
// PlanTrenchProfile reads the queued cells and the last two worked ones and fills terrainCells
// with corners and profile codes; ComputeTerrainTargets then drops the corners that must stay as
// they are and gives the rest a target, a total and a step. IsVertexQuadFlat reads those targets
// in place of present heights, so the other two have to run before it. terrainCells is the state
// they share and describes one cell's work at a time.
constexpr i32 kDeepDig = 160;
constexpr i32 kShallowDig = 80;
constexpr i32 kDeepParapet = 128;
constexpr i32 kShallowParapet = 64;
constexpr i32 kMostDigRaise = 40;

// Offsets other than 1, 2, -1 and -2 pass untested, so p itself must already be in bounds. The
// upper bound is exclusive: with upper 64 and offset 2, p may be at most 61, which gives corner
// 63.
bool OffsetInBounds(i32 p, i32 offset, i32 lower, i32 upper) {
  switch (offset) {
    case 1: return p < upper - 1;
    case 2: return p < upper - 2;
    case -1: return p > lower;
    case -2: return p > lower + 1;
    default: return true;
  }
}

struct CTrenchPlan {
  CTerrainCellArray& cells;
  CCellRect world;
  CMapPos p;

  void Add(i32 dx, i32 dy, u8 profile) {
    if (!OffsetInBounds(p.x, dx, world.x0, world.x1) || !OffsetInBounds(p.y, dy, world.y0, world.y1))
      return;
    CTerrainCell cell;
    cell.x = u8(p.x + dx);
    cell.y = u8(p.y + dy);
    cell.profile = profile;
    cells.Add(cell);
  }
};

bool HasBridgeAround(i32 x, i32 y, i32 layer) {
  for (i32 dy = -1; dy <= 0; ++dy)
    for (i32 dx = -1; dx <= 0; ++dx)
      if (IsCellOnMap(x + dx, y + dy) && OccupantAt(x + dx, y + dy, layer) == kOccupantBridge)
        return true;
  return false;
}

bool HasRoadOrMarkAround(i32 x, i32 y, i32 layer) {
  for (i32 dy = -1; dy <= 0; ++dy)
    for (i32 dx = -1; dx <= 0; ++dx) {
      const i32 cx = x + dx, cy = y + dy;
      if (layer == 0 && GroundKindAt(cx, cy, 0) == kGroundRoad) return true;
      // CellFlagsAt gives 0xFF off the map, which includes the no-work bit; without the map test,
      // corners on the map's edge would be refused.
      if (IsCellOnMap(cx, cy) && (CellFlagsAt(cx, cy) & kCellFlagNoTerrainWork)) return true;
    }
  return false;
}

i32 TargetOf(u8 profile, i32 mean) {
  switch (profile) {
    case 0:
    case 2: return mean - kDeepDig;
    case 1:
    case 3: return mean - kShallowDig;
    case 4: return mean + kDeepParapet;
    case 5: return mean + kShallowParapet;
    default: return mean;
  }
}

}  // namespace

void CBuildRobot::PlanTrenchProfile() {
  terrainCells.RemoveAll();
  if (workCells.IsEmpty()) return;
  const i32 count = workCells.GetSize();
  const CMapPos p = workCells[0];
  const bool hasN = count > 1;
  const CMapPos n = hasN ? workCells[1] : p;
  const CMapPos m = count > 2 ? workCells[2] : p;
  const CMapPos s = lastCell, e = previousCell;
  CTrenchPlan plan{terrainCells, WorldRect(), p};
  const i32 px = p.x, py = p.y;
  // The unless-clause of a cross-section that turns next: the outer corner stays.
  const bool turnsAlongY = count >= 3 && py - n.y == 1 && px - m.x == 1;
  const bool turnsAlongX = count >= 3 && px - n.x == 1 && py - m.y == 1;
  // A z of 0 in lastCell means there is no worked cell to continue from. The first and last cells
  // of a line get the shallow codes 1, 3 and 5, the cells between them the deep codes 0, 2 and 4.
  if (s.z == 0) {
    plan.Add(0, 0, 1);
    if (!hasN || n.x == px) {
      plan.Add(1, 0, 3);
      if (hasN) {
        plan.Add(2, 0, 5);
        // With p (10,10), n (10,9) and m (9,9) the skipped corner is (9,10), which m digs in its
        // own turn if the line goes straight on or ends there.
        if (!turnsAlongY) plan.Add(-1, 0, 5);
      } else {
        plan.Add(-1, 0, 5);
        plan.Add(2, 0, 5);
      }
    } else {
      plan.Add(0, 1, 3);
      plan.Add(0, 2, 5);
      if (!turnsAlongX) plan.Add(0, -1, 5);
    }
    return;
  }
  if (!hasN) {
    plan.Add(0, 0, 1);
    if (s.x == px) {
      plan.Add(1, 0, 3);
      plan.Add(-1, 0, 5);
      plan.Add(2, 0, 5);
    } else {
      plan.Add(0, 1, 3);
      plan.Add(0, -1, 5);
      plan.Add(0, 2, 5);
    }
    return;
  }
  plan.Add(0, 0, 0);
  if (s.x == px) {
    if (n.x == px - 1) {
      plan.Add(1, 0, 2);
      plan.Add(2, 0, 4);
    } else if (n.x == px + 1) {
      plan.Add(-1, 0, 4);
    } else {
      plan.Add(1, 0, 2);
      if (!turnsAlongY) plan.Add(-1, 0, 4);
      plan.Add(2, 0, 4);
    }
    return;
  }
  if (n.y == py - 1) {
    plan.Add(0, 1, 2);
    plan.Add(0, 2, 4);
  } else if (n.y == py + 1 && s.x == n.x - 1) {
    if (e.z != 0 && s.y - e.y == 1) {
      plan.Add(0, -1, 2);
      plan.Add(0, -2, 4);
    } else {
      plan.Add(1, 0, 2);
    }
  } else if (n.y == py + 1) {
    plan.Add(0, -1, 4);
  } else {
    plan.Add(0, 1, 2);
    if (!turnsAlongX) plan.Add(0, -1, 4);
    plan.Add(0, 2, 4);
  }
}

void CBuildRobot::ComputeTerrainTargets() {
  if (workCells.IsEmpty()) return;
  const i32 layer = GetLevel();
  for (i32 i = 0; i < terrainCells.GetSize();) {
    const CTerrainCell& c = terrainCells[i];
    const i32 x = c.x, y = c.y;
    const bool drop = HasBridgeAround(x, y, layer) || SurfaceAt(x, y) == 1 ||
                      (layer == 0 && GroundKindAt(x, y, 0) == kGroundShallows) ||
                      IsLiquidGround(GroundKindAt(x, y, layer)) ||
                      BaseHeightAt(x, y, layer) <= LiquidLevelAt(x, y) ||
                      HasRoadOrMarkAround(x, y, layer);
    if (drop)
      terrainCells.RemoveAt(i);
    else
      ++i;
  }
  if (terrainCells.IsEmpty()) return;
  // The average waits until the unusable corners are gone, so that water, road and bridge corners
  // do not shift the level. It is not taken again after the drops below.
  i64 sum = 0;
  for (const CTerrainCell& c : terrainCells) sum += BaseHeightAt(c.x, c.y, layer);
  const i32 mean = i32(sum / terrainCells.GetSize());
  for (i32 i = 0; i < terrainCells.GetSize();) {
    CTerrainCell& c = terrainCells[i];
    const i32 h = BaseHeightAt(c.x, c.y, layer);
    const i32 target = TargetOf(c.profile, mean);
    bool drop = false;
    // With mean 1000 a code 0 corner has target 840: ground at 800 is kept and rises by 40, ground
    // at 799 is dropped. Code 4 mirrors this with target 1128, where 1168 is kept and 1169
    // dropped.
    if (c.profile <= 3) drop = h + kMostDigRaise < target;
    if (c.profile == 4 || c.profile == 5) drop = target < h - kMostDigRaise;
    if (c.profile <= 5 && target <= LiquidLevelAt(c.x, c.y)) drop = true;
    if (drop) {
      terrainCells.RemoveAt(i);
      continue;
    }
    c.target = target;
    c.total = target - h;
    c.done = 0;
    // workTicks has to be loaded by now; FindWorkCell does so before it calls this method.
    c.step = TerrainStepOf(c.total, workTicks);
    ++i;
  }
}

// Judges the ground as it will be: a corner listed in terrainCells counts with its target, the
// others with their present height. With an empty list it judges the ground as it stands.
i32 CBuildRobot::IsVertexQuadFlat(i32 x, i32 y, i32 layer) {
  if (!IsPassableGround(x, y, layer)) return 0;
  static constexpr i32 kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  i32 heights[4] = {};
  for (i32 i = 0; i < 4; ++i) {
    const i32 cx = x + kCorners[i][0], cy = y + kCorners[i][1];
    heights[i] = BaseHeightAt(cx, cy, layer);
    for (const CTerrainCell& c : terrainCells)
      if (c.x == cx && c.y == cy) {
        heights[i] = c.target;
        break;
      }
  }
  return IsQuadFlat(heights);
}
