// Construction work planning: building jobs, line plans and their advance, the cell the unit
// works from, freeing an enclosed unit, the work effects and the command panel's answers.
#include <algorithm>
#include <cstdlib>

#include "buildings/building.h"
#include "core/direction_math.h"
#include "effects/attached_effect.h"
#include "objects/command_ids.h"
#include "objects/footprints.h"
#include "objects/object_creation.h"
#include "objects/object_mesh.h"
#include "terrain_analysis/flatness_tests.h"
#include "units/build_robot.h"
#include "units/construction_cells.h"
#include "units/construction_placement.h"
#include "units/place_near_object.h"
#include "units/unit_record.h"

namespace {

// Holds the robot's job as a kind plus a plan and answers where to stand for it. A line job queues
// cells in workCells, and AdvanceToNextCell takes them off the front while lastCell and
// previousCell remember the two worked before; a bridge job keeps its cells and moves segmentIndex
// instead. ComputeWorkCell turns the current step into a standing cell, with FindWorkCell weighing
// the candidates and, for a trench, the ground as it will be after digging. Setting a new job
// aborts the old one before new values are stored. In planned cells z is a result code, not a
// height.
constexpr i32 kFirstWorkEffectSlot = 46;

bool IsLineJob(i32 kind) {
  return kind == kJobWall || kind == kJobTrench || kind == kJobFlatTerrain || kind == kJobRoad;
}
bool IsBridgeJob(i32 kind) { return kind == kJobWideBridge || kind == kJobNarrowBridge; }

bool IsStandable(i32 x, i32 y, i32 layer) {
  const u32 kind = GroundKindAt(x, y, layer);
  return kind <= 7 && !(layer == 0 && kind == kGroundShallows);
}

bool IsUnoccupied(const CMapPos& unit, i32 x, i32 y, i32 layer) {
  // The robot's own cell counts as free, since its own presence there would otherwise rule out
  // staying put.
  return OccupantAt(x, y, layer) == 0 || IsOwnCell(unit, x, y);
}

i32 DistanceToCell(const CMapPos& unit, i32 x, i32 y) {
  // Unit positions have 256 steps to a cell, and 128 is the cell's centre. The result approximates
  // the straight distance without a root: offsets of 256 and 256 give 256 + 128 = 384.
  const i32 dx = std::abs(i32(unit.x) - (x * 256 + 128));
  const i32 dy = std::abs(i32(unit.y) - (y * 256 + 128));
  return std::max(dx, dy) + std::min(dx, dy) / 2;
}

// Unoccupied candidates first, then cells of units and reservations, nearest first.
struct CCellChoice {
  bool found = false;
  bool free = false;
  i32 distance = 0;
  i32 x = 0;
  i32 y = 0;

  // The comparisons are strict, so of two equally distant cells the one offered first stays, and
  // the callers' scan order decides ties. A free cell replaces an occupied one even if it is
  // farther away; after that, occupied cells are ignored.
  void Offer(const CMapPos& unit, i32 cx, i32 cy, i32 layer) {
    const i32 d = DistanceToCell(unit, cx, cy);
    if (IsUnoccupied(unit, cx, cy, layer)) {
      if (!free || d < distance) *this = {true, true, d, cx, cy};
      return;
    }
    const u32 occupant = OccupantAt(cx, cy, layer);
    if (occupant >= 1 && occupant <= 3 && !free && (!found || d < distance))
      *this = {true, false, d, cx, cy};
  }
};

}  // namespace

void CBuildRobot::SetBuildingJob(i32 x, i32 y, i32 layer, i32 rotation, i32 recordId) {
  if (!IsInsideWorld(x, y, layer) || rotation < 0 || rotation > 3 || !IsRecordOfOwnRace(recordId))
    return;
  AbortJob(1);
  // Quarter turns become byte angles: rotation 3 is stored as 192. This follows AbortJob, so that
  // clearing the old job cannot touch the new values.
  jobX = u8(x), jobY = u8(y), jobLevel = u8(layer), jobDirection = u8(rotation * 64);
  buildKind = kJobBuilding;
  pendingBuilding.Attach(CreateObjectFromRecord(recordId, player, 1));
  // A record value of -1 means that the building has no separate site object; workObject and
  // pendingBuilding then refer to the same object.
  const i32 siteRecord = i32(RecordValueOfId(recordId, kValueSiteRecord));
  if (siteRecord != -1 && pendingBuilding)
    workObject.Attach(CreateObjectFromRecord(siteRecord, player, 1));
  else
    workObject.Reset(pendingBuilding.Get());
  if (!AsBuilding(pendingBuilding.Get())) pendingBuilding.Release();
  if (workObject && !AsBuilding(workObject.Get())) workObject.Release();
}

// A kind outside the accepted range still aborts the running job, but leaves buildKind as AbortJob
// left it.
void CBuildRobot::SetBuildKind(i32 kind) {
  AbortJob(1);
  if (kind >= kJobWall && kind <= kJobRoad) buildKind = u16(kind);
}

void CBuildRobot::ClearWorkPlan() {
  // The kind is saved and put back so that the plan can be dropped whatever AbortJob does to
  // buildKind.
  const u16 kind = buildKind;
  AbortJob(1);
  buildKind = kind;
}

void CBuildRobot::PlanLine(CMapPosArray& cells, const CMapPos& from, const CMapPos& to) {
  cells.RemoveAll();
  EvaluateCellLine(buildKind, cells, {from.x, from.y, 0}, {to.x, to.y, 0}, position, WorldRect(), 1);
}

i32 CBuildRobot::PlanConstruction(i32 x1, i32 y1, i32 layer1, i32 x2, i32 y2, i32 layer2) {
  if (!IsInsideWorld(x1, y1, layer1) || !IsInsideWorld(x2, y2, layer2)) return 0;
  const CMapPos from{u16(x1), u16(y1), u16(layer1)}, to{u16(x2), u16(y2), u16(layer2)};
  if (IsLineJob(buildKind)) {
    if (layer1 == 1 || layer2 == 1) return 0;
    // A first segment loses its unworkable leading cells, so the plan starts on a cell that can be
    // worked: codes 0, 0, 1, 0, 1 become 1, 0, 1. The gap inside stays and is handled when the
    // robot gets there.
    if (workCells.IsEmpty()) {
      PlanLine(workCells, from, to);
      while (!workCells.IsEmpty() && workCells[0].z == 0) workCells.RemoveAt(0);
      return workCells.IsEmpty() ? 0 : 1;
    }
    // Later segments are appended whole, zeros included, because AdvanceToNextCell tests the cells
    // again as they come up.
    CMapPosArray segment;
    PlanLine(segment, from, to);
    for (const CMapPos& cell : segment) workCells.Add(cell);
    return 1;
  }
  if (IsBridgeJob(buildKind)) {
    if (layer1 == 1 || layer2 == 1 || !workCells.IsEmpty() || IsRampPending()) return 0;
    return buildKind == kJobWideBridge ? PlanWideBridgeJob(x1, y1, layer1, x2, y2, layer2)
                                       : PlanNarrowBridgeJob(x1, y1, layer1, x2, y2, layer2);
  }
  return 0;
}

i32 CBuildRobot::AddWorkCell(i32 x, i32 y, i32 layer) {
  if (!IsInsideWorld(x, y, layer) || !IsLineJob(buildKind) || layer == 1) return 0;
  const u16 code = CanBuildOnCell(buildKind, x, y, layer, position, WorldRect(), 1, 0) ? 1 : 0;
  // The first cell has to be workable; later ones are taken with code 0 as well and judged again
  // on arrival.
  if (workCells.IsEmpty() && code == 0) return 0;
  workCells.Add({u16(x), u16(y), code});
  return 1;
}

i32 CBuildRobot::CanWorkOnCell(i32 x, i32 y, i32 layer) {
  if (!IsInsideWorld(x, y, layer) || !IsLineJob(buildKind) || layer == 1) return 0;
  return CanBuildOnCell(buildKind, x, y, layer, position, WorldRect(), 1, 0) ? 1 : 0;
}

i32 CBuildRobot::AdvanceToNextCell() {
  if (IsLineJob(buildKind)) {
    if (workCells.IsEmpty()) return 0;
    // The history has to shift before lastCell is overwritten. The z of 1 marks the entry as
    // valid, which PlanTrenchProfile and FindWorkCell rely on to tell the start of a line from its
    // middle.
    previousCell = lastCell;
    lastCell = {workCells[0].x, workCells[0].y, 1};
    workCells.RemoveAt(0);
    const CCellRect world = WorldRect();
    while (!workCells.IsEmpty()) {
      CMapPos& next = workCells[0];
      // The world may have changed since planning, so the code is worked out afresh. The final 1
      // lets a trench cell pass whatever its ground kind, leaving occupancy to decide.
      next.z = CanBuildOnCell(buildKind, next.x, next.y, GetLevel(), position, world, 1, 1) ? 1 : 0;
      if (next.z) return 1;
      workCells.RemoveAt(0);
    }
    workCells.RemoveAll();
    return 0;
  }
  if (IsBridgeJob(buildKind)) {
    // While a ramp is pending the index stays, because the step just finished was not a bridge
    // segment. Running past the last cell empties the plan before AdvanceBridgeWork decides what
    // follows.
    if (!IsRampPending()) ++segmentIndex;
    if (segmentIndex >= workCells.GetSize()) workCells.RemoveAll();
    return AdvanceBridgeWork();
  }
  return 0;
}

// Sets the cell's x, y and level together but returns just the x, so callers needing the whole
// cell must read the members. When no standing place is found it falls back to the job's own cell,
// and without any work to the robot's present cell.
i32 CBuildRobot::ComputeWorkCell() {
  auto own = [&] {
    workCellX = u8(GetCellX()), workCellY = u8(GetCellY()), workCellLevel = u8(GetLevel());
  };
  auto at = [&](const CMapPos& cell, i32 layer) {
    workCellX = u8(cell.x), workCellY = u8(cell.y), workCellLevel = u8(layer);
  };
  if (buildKind == kJobBuilding) {
    auto* site = dynamic_cast<CMapObject*>(workObject.Get());
    if (!site) {
      own();
      return workCellX;
    }
    const i32 height =
        FootprintReferenceHeight(site->GetFootprintCode(jobDirection), jobX, jobY, jobLevel, WorldRect());
    CPlaceCell found;
    if (FindPlaceNextToFootprint(*site, jobX, jobY, jobLevel, jobDirection, position,
                                 GetMovementClassOfRecord(), height, nullptr, &found))
      at({u16(found.x), u16(found.y), 0}, found.level);
    else
      at({jobX, jobY, 0}, jobLevel);
    return workCellX;
  }
  if (IsLineJob(buildKind)) {
    if (workCells.IsEmpty()) {
      own();
    } else {
      CMapPos found;
      at(FindWorkCell(buildKind, &found, 1) ? found : workCells[0], 0);
    }
    return workCellX;
  }
  if (IsBridgeJob(buildKind)) {
    // The standing cell chosen earlier stays in force while a ramp is pending.
    if (IsRampPending()) return workCellX;
    if (segmentIndex >= 0 && segmentIndex < workCells.GetSize()) {
      CMapPos found;
      at(FindBridgeAnchor(segmentIndex, &found) ? found : workCells[segmentIndex], 0);
    } else {
      own();
    }
    return workCellX;
  }
  own();
  return workCellX;
}

// Tries preferred cells in order and then searches around the work cell. For a trench it first
// fills terrainCells, because the flatness test needs the planned heights, and both the quick
// answers and the final exit empty the list again. A return of 0 leaves out untouched.
i32 CBuildRobot::FindWorkCell(i32 kind, CMapPos* out, i32 radius) {
  if (workCells.IsEmpty()) return 0;
  workTicks = RobotValue(kBuildRobotValueTrenchTicks);
  const i32 layer = GetLevel();
  const CCellRect world = WorldRect();
  const CMapPos p = workCells[0];
  const bool hasN = workCells.GetSize() > 1;
  const CMapPos n = hasN ? workCells[1] : p;
  const bool sValid = lastCell.z != 0, eValid = previousCell.z != 0;
  const CMapPos s = lastCell, e = previousCell;
  if (kind == kJobTrench) {
    PlanTrenchProfile();
    ComputeTerrainTargets();
  }
  auto flat = [&](i32 x, i32 y) { return kind != kJobTrench || IsVertexQuadFlat(x, y, layer); };
  auto suits = [&](i32 x, i32 y) {
    return IsStandable(x, y, layer) && flat(x, y) && IsUnoccupied(position, x, y, layer);
  };
  auto answer = [&](i32 x, i32 y) {
    *out = {u16(x), u16(y), u16(layer)};
    terrainCells.RemoveAll();
    return 1;
  };
  // Steps from the work cell to the side opposite from: with p (10,10) and from (9,10) the result
  // is (11,10).
  auto awayFrom = [&](const CMapPos& from, i32& x, i32& y) {
    x = p.x, y = p.y;
    if (from.x == p.x)
      y += from.y <= p.y ? 1 : -1;
    else
      x += from.x < p.x ? 1 : -1;
  };
  // The cell two back shares neither row nor column with p, so the trench has just turned. With e
  // (9,9), s (10,9) and p (10,10), the cell tried is (10,11), straight ahead beyond p.
  if (kind == kJobTrench && eValid && p.x != e.x && p.y != e.y) {
    i32 x = 0, y = 0;
    awayFrom(s, x, y);
    if (IsCellOnMap(x, y) && suits(x, y)) return answer(x, y);
  }
  if (kind == kJobTrench || kind == kJobFlatTerrain) {
    if (!sValid && hasN) {
      i32 x = 0, y = 0;
      awayFrom(n, x, y);
      if (world.Contains(x, y) && suits(x, y)) return answer(x, y);
    } else if (sValid) {
      // The cell just worked is the next choice. Flattening asks that it touch the new cell,
      // diagonals included, while a trench accepts it at any distance and then tries the one
      // before.
      if (suits(s.x, s.y) &&
          (kind == kJobTrench || (std::abs(s.x - p.x) < 2 && std::abs(s.y - p.y) < 2)))
        return answer(s.x, s.y);
      if (kind == kJobTrench && eValid && suits(e.x, e.y)) return answer(e.x, e.y);
    }
  }
  CCellChoice choice;
  // Walls and bridges are worked across a cell edge, so diagonal neighbours are left out: radius 1
  // offers four cells here and eight for the other kinds.
  const bool edgesOnly = kind == kJobWall || IsBridgeJob(kind);
  const i32 x0 = std::max(p.x - radius, world.x0), x1 = std::min(p.x + radius, world.x1 - 1);
  const i32 y0 = std::max(p.y - radius, world.y0), y1 = std::min(p.y + radius, world.y1 - 1);
  for (i32 y = y0; y <= y1; ++y)
    for (i32 x = x0; x <= x1; ++x) {
      if (x == p.x && y == p.y) continue;
      if (edgesOnly && std::abs(x - p.x) + std::abs(y - p.y) != 1) continue;
      if (IsStandable(x, y, layer) && flat(x, y)) choice.Offer(position, x, y, layer);
    }
  if (!choice.found && kind == kJobTrench) {
    const i32 bx0 = std::max(p.x - 2, world.x0), bx1 = std::min(p.x + 2, world.x1 - 1);
    const i32 by0 = std::max(p.y - 2, world.y0), by1 = std::min(p.y + 2, world.y1 - 1);
    for (i32 y = by0; y <= by1; ++y)
      for (i32 x = bx0; x <= bx1; ++x) {
        // Keeps to the border of the block, up to 5 by 5 cells, since the planned digging may have
        // spoilt the nearer cells. The block is clipped to the world first, so its border moves
        // inwards at the world's edge.
        if (x != bx0 && x != bx1 && y != by0 && y != by1) continue;
        if (IsStandable(x, y, layer) && flat(x, y)) choice.Offer(position, x, y, layer);
      }
  }
  terrainCells.RemoveAll();
  if (!choice.found) return 0;
  *out = {u16(choice.x), u16(choice.y), u16(layer)};
  return 1;
}

// Fills x and y and leaves out->z as the caller set it. Equally distant cells are settled by the
// table order.
i32 CBuildRobot::FindFreeEdgeNeighbour(i32 x, i32 y, i32 layer, CMapPos* out) {
  static constexpr i32 kEdges[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
  const CCellRect world = WorldRect();
  CCellChoice choice;
  for (const auto& edge : kEdges) {
    const i32 cx = x + edge[0], cy = y + edge[1];
    if (world.Contains(cx, cy) && IsStandable(cx, cy, layer)) choice.Offer(position, cx, cy, layer);
  }
  if (!choice.found) return 0;
  out->x = u16(choice.x);
  out->y = u16(choice.y);
  return 1;
}

i32 CBuildRobot::IsWorkCell(i32 x, i32 y, i32 layer) {
  if (!IsInsideWorld(x, y, layer)) return 0;
  if (buildKind == kJobBuilding) {
    auto* site = dynamic_cast<CMapObject*>(workObject.Get());
    return site && IsCellNextToFootprint(*site, jobX, jobY, jobLevel, jobDirection, x, y, layer);
  }
  if (buildKind >= kJobWall && buildKind <= kJobRoad) return IsNextToWork(x, y, layer);
  return 0;
}

i32 CBuildRobot::IsAtWorkCell() { return IsWorkCell(GetCellX(), GetCellY(), GetLevel()); }

// Gives the robot one way out when no step bit towards a passable neighbour is set. A single set
// bit ends the method without a change; otherwise the first passable direction in table order is
// opened.
void CBuildRobot::OpenEnclosure() {
  const i32 x = GetCellX(), y = GetCellY(), layer = GetLevel();
  const i32 shift = 4 * (layer != 0);
  struct CEdge {
    i32 dx, dy;  // the neighbour
    i32 cx, cy;  // the cell holding the step bit
    i32 bit;
  };
  // Two neighbours share one bit, held by one of them. The step to (0, 1) is bit 4 of the cell
  // below, which is that cell's own step to (0, -1), so setting it opens both ways. Layers above 0
  // use bits 8 to 11 instead of 4 to 7.
  static constexpr CEdge kEdges[8] = {{0, -1, 0, 0, 4},  {1, -1, 0, 0, 7}, {1, 0, 1, 0, 5},
                                      {1, 1, 1, 1, 6},   {0, 1, 0, 1, 4},  {-1, 1, -1, 1, 7},
                                      {-1, 0, 0, 0, 5},  {-1, -1, 0, 0, 6}};
  const CEdge* first = nullptr;
  for (const CEdge& edge : kEdges) {
    const i32 nx = x + edge.dx, ny = y + edge.dy;
    const i32 hx = x + edge.cx, hy = y + edge.cy;
    if (!IsCellOnMap(nx, ny) || !IsCellOnMap(hx, hy) || !IsPassableGround(nx, ny, layer)) continue;
    if (cellMaps.cellWords[CellIndex(hx, hy)] & (1u << (edge.bit + shift))) return;
    if (!first) first = &edge;
  }
  if (first)
    cellMaps.cellWords[CellIndex(x + first->cx, y + first->cy)] |= 1u << (first->bit + shift);
}

void CBuildRobot::CreateWorkEffects() {
  const i32 record = RobotValue(kBuildRobotValueWorkEffect);
  CObjectMesh* mesh = GetMesh(0);
  if (record == -1 || !mesh) return;
  const u8 facing = angles.values[0];
  for (i32 i = 0; i < 2; ++i) {
    const CMeshPoint point = mesh->GetPoint(kFirstWorkEffectSlot + i, facing);
    // A mesh without this point skips the slot, and an effect already in it keeps running.
    if (point.x == kUndefinedMeshPoint) continue;
    // The old effect is finished and released before the new one is tried, so a failed
    // InitFromRecord leaves the slot empty.
    if (workEffects[i]) workEffects[i]->Finish();
    workEffects[i].Release();
    auto* effect = new CAttachedEffect;
    if (!effect->InitFromRecord(record)) {
      effect->Release();
      continue;
    }
    workEffects[i].Attach(effect);
    effect->SetShownWithTarget();
    effect->SetVisibleMask(GetVisibleMask());
    const CMapPos at{u16(position.x + point.x), u16(position.y + point.y), u16(position.z + point.z)};
    // Subtracting 128 from the byte angle is a half turn, so the effect faces against the robot:
    // facing 200 gives 72.
    effect->SetPosition(at, CByte3{{u8(facing - 128), 0, 0}}, 1);
    effect->PickVariant();
    effect->SetRepeating();
    effect->AttachTo(this);
  }
}

i32 CBuildRobot::GetCommandPrice(i32 command) {
  i32 record = -1;
  if (command == kCommandWall) record = RobotValue(kBuildRobotValueWallPiece);
  if (command == kCommandWideBridge || command == kCommandNarrowBridge)
    record = RobotValue(kBuildRobotValueBridgePiece);
  // The price is that of one wall or bridge piece. Commands without a piece record, such as trench
  // or road, cost 0.
  return record == -1 ? 0 : i32(RecordValueOfId(record, kValuePrice));
}

i32 CBuildRobot::IsCommandAvailable(i32 command) {
  switch (command) {
    case kCommandWall:
      return RobotValue(kBuildRobotValueWallPiece) != -1;
    case kCommandWideBridge:
    case kCommandNarrowBridge:
      return RobotValue(kBuildRobotValueBridgePiece) != -1;
    case kCommandTrench:
      return RobotValue(kBuildRobotValueTrenchTicks) > 0;
    case kCommandFlatTerrain:
      return RobotValue(kBuildRobotValueFlattenFactor) > 0;
    case kCommandRoad:
      return RobotValue(kBuildRobotValueRoadTicks) > 0;
    default:
      return CUnit::IsCommandAvailable(command);
  }
}

i32 CBuildRobot::IsBuildingSitePlaced() {
  if (buildKind == kJobBuilding && workObject) return (workObject->flags & kFlagInBlockGrid) ? 1 : 0;
  // Jobs without a site object have nothing to wait for and count as placed.
  return 1;
}

i32 CBuildRobot::GetRemainingWorkCells(CMapPosArray& out) {
  out.RemoveAll();
  // Line plans shrink from the front, so what is left starts at 0; bridge plans keep their
  // finished cells and start at segmentIndex. out is emptied even when the answer is 0.
  i32 start = 0;
  if (IsBridgeJob(buildKind))
    start = segmentIndex;
  else if (!IsLineJob(buildKind))
    return 0;
  if (start < 0 || start >= workCells.GetSize()) return 0;
  for (i32 i = start; i < workCells.GetSize(); ++i) out.Add(workCells[i]);
  return 1;
}

i32 CBuildRobot::GetCurrentWorkCell(CMapPos* out) {
  if (!IsBridgeJob(buildKind) || segmentIndex < 0 || segmentIndex >= workCells.GetSize()) return 0;
  *out = workCells[segmentIndex];
  return 1;
}
