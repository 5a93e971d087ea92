// Bridge jobs: the plan of a wide or narrow bridge between two cells, its end sides, the ramps
// at both banks and the cell the unit starts from.
#include <cstdlib>

#include "buildings/passives/passive.h"
#include "units/bridge_ramps.h"
#include "units/build_robot.h"
#include "units/construction_cells.h"
#include "units/construction_placement.h"
#include "units/unit_record.h"

namespace {

// Gives the index of the first cell at or after `from` whose z is 2, or -1. Callers start past the
// near end (at 2 for a wide bridge, 1 for a narrow one) so that its own end cells are not taken
// for the far end.
i32 FirstEndIndex(const CMapPosArray& cells, i32 from) {
  for (i32 i = from; i < cells.GetSize(); ++i)
    if (cells[i].z == 2) return i;
  return -1;
}

// Answers 1 once the start cell and facing are set, 0 when no work can begin. The cell list, sides
// and terrain entries may already be overwritten on 0, so they mean something only after a 1.
i32 PlanBridge(CBuildRobot& robot, bool wide, const CMapPos& from, const CMapPos& to) {
  robot.startRampPending = robot.endRampPending = 0;
  robot.segmentIndex = 0;
  robot.rampCellCount = 0;
  robot.endRampNeeded = 0;
  // A z of u16(-1) marks both cells as empty; BridgePieceStep and WorkTick test for it as i16 -1.
  robot.lastCell.z = robot.previousCell.z = u16(-1);
  const i32 record = robot.RobotValue(kBuildRobotValueBridgePiece);
  if (record == -1) return 0;
  const bool standOn = IsBridgeRecord(record) != 0;
  CMapPosArray& cells = robot.workCells;
  cells.RemoveAll();
  const bool planned = wide ? EvaluateWideBridge(from, to, record, cells, robot.bridgeDeckZ, robot.bridgeHeight)
                            : EvaluateNarrowBridge(from, to, record, cells, robot.bridgeDeckZ, robot.bridgeHeight);
  if (!planned) return 0;
  // The list ends before the first cell with z 0, since BridgePieceStep builds only cells with z 1
  // or 2.
  for (i32 i = 0; i < cells.GetSize(); ++i)
    if (cells[i].z == 0) {
      cells.SetSize(i);
      break;
    }
  if (cells.GetSize() < (wide ? 2 : 1)) return 0;
  const i32 dx = i32(to.x) - i32(from.x), dy = i32(to.y) - i32(from.y);
  const CMapPos a = cells[0];
  const CMapPos b = wide ? cells[1] : a;
  // The first two cells lie side by side, so the coordinate they share tells the axis. With a =
  // (10,20), b = (11,20) and dy = 6 the start side is 0 and the end side below becomes 1.
  if (wide)
    robot.bridgeStartSide = a.y == b.y ? (dy < 1 ? 1 : 0) : a.x == b.x ? (dx < 1 ? 3 : 2) : -1;
  else
    robot.bridgeStartSide = std::abs(dy) < std::abs(dx) ? (dx < 1 ? 3 : 2) : (dy < 1 ? 1 : 0);
  CRampEnd far;
  bool hasFar = false;
  robot.bridgeEndSide = -1;
  if (wide) {
    const i32 i = FirstEndIndex(cells, 2);
    if (i >= 0 && i < cells.GetSize() - 1) {
      const CMapPos &p = cells[i], &q = cells[i + 1];
      robot.bridgeEndSide = p.y == q.y ? (dy >= 0 ? 1 : 0) : p.x == q.x ? (dx >= 0 ? 3 : 2) : -1;
      far.heads[0] = p, far.heads[1] = q, far.headCount = 2;
      hasFar = robot.bridgeEndSide >= 0;
    }
  } else {
    const i32 j = FirstEndIndex(cells, 1);
    if (j >= 0) {
      robot.bridgeEndSide = std::abs(dy) < std::abs(dx) ? (dx >= 0 ? 3 : 2) : (dy >= 0 ? 1 : 0);
      far.heads[0] = cells[j];
      hasFar = true;
    }
  }
  far.side = robot.bridgeEndSide;
  robot.terrainCells.RemoveAll();
  const bool bridgeA = IsBridgeCell(a.x, a.y), bridgeB = wide && IsBridgeCell(b.x, b.y);
  bool nearRamp = false;
  if (!standOn) {
    nearRamp = wide ? !(bridgeA && bridgeB) : !bridgeA;
    if (nearRamp) {
      CRampEnd near;
      near.heads[0] = a, near.heads[1] = b, near.headCount = wide ? 2 : 1;
      near.side = robot.bridgeStartSide;
      near.planHead[0] = !bridgeA, near.planHead[1] = wide ? !bridgeB : !bridgeA;
      PlanRampCorners(near, robot.bridgeHeight, robot.terrainCells, &robot.rampRect);
      // The near ramp's entries come first in terrainCells and this count marks where they stop.
      // The far ramp's entries are appended behind them and stay there until AdvanceBridgeWork
      // takes them up.
      robot.rampCellCount = robot.terrainCells.GetSize();
    }
    if (hasFar) PlanRampCorners(far, robot.bridgeHeight, robot.terrainCells, nullptr);
  }
  if (nearRamp) {
    // An undecided side of -1 would index before the start of the delta tables, so 0 stands in.
    const i32 side = robot.bridgeStartSide < 0 ? 0 : robot.bridgeStartSide;
    auto landOf = [&](const CMapPos& head) {
      return CMapPos{u16(head.x - kBridgeDx[side]), u16(head.y - kBridgeDy[side]), 0};
    };
    CMapPos land = landOf(a), cell;
    bool found = !bridgeA && robot.FindFreeEdgeNeighbour(land.x, land.y, 0, &cell);
    if (wide && !found && !bridgeB) {
      land = landOf(b);
      found = robot.FindFreeEdgeNeighbour(land.x, land.y, 0, &cell);
    }
    if (!found) return 0;
    robot.workCellX = u8(cell.x), robot.workCellY = u8(cell.y), robot.workCellLevel = 0;
    robot.workDirection = WorkFacing(i32(land.x) - cell.x, i32(land.y) - cell.y, robot.FacingOffset(kJobRoad));
    robot.startRampPending = 1;
    robot.workTicks = kRampWorkTicks;
    return 1;
  }
  // Starts at the first head that is not yet a bridge. SkipToFreeSegment must then run before
  // FindBridgeAnchor, because it can move segmentIndex further.
  robot.segmentIndex = wide ? (!bridgeA ? 0 : !bridgeB ? 1 : 2) : (bridgeA ? 1 : 0);
  CMapPos anchor;
  if (!robot.SkipToFreeSegment() || !robot.FindBridgeAnchor(robot.segmentIndex, &anchor)) return 0;
  const CMapPos& target = cells[robot.segmentIndex];
  robot.workCellX = u8(anchor.x), robot.workCellY = u8(anchor.y), robot.workCellLevel = 0;
  robot.workDirection = WorkFacing(i32(target.x) - anchor.x, i32(target.y) - anchor.y,
                                   robot.FacingOffset(robot.buildKind));
  return 1;
}

}  // namespace

i32 CBuildRobot::PlanWideBridgeJob(i32 x1, i32 y1, i32 layer1, i32 x2, i32 y2, i32 layer2) {
  return PlanBridge(*this, true, {u16(x1), u16(y1), u16(layer1)}, {u16(x2), u16(y2), u16(layer2)});
}

i32 CBuildRobot::PlanNarrowBridgeJob(i32 x1, i32 y1, i32 layer1, i32 x2, i32 y2, i32 layer2) {
  return PlanBridge(*this, false, {u16(x1), u16(y1), u16(layer1)}, {u16(x2), u16(y2), u16(layer2)});
}
