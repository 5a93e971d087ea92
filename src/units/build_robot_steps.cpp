// The construction unit's work steps by job kind: preparing, the build step that places or
// begins the work, the work tick, the cells to work from, the refresh of interrupted terrain
// work and the progression of a bridge from piece to piece and to its ramps.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "buildings/building.h"
#include "buildings/building_player_links.h"
#include "buildings/passives/construction_site.h"
#include "buildings/passives/passive.h"
#include "objects/cell_occupancy.h"
#include "objects/object_creation.h"
#include "objects/player_record.h"
#include "players/player.h"
#include "units/build_robot.h"
#include "units/construction_cells.h"
#include "units/construction_placement.h"
#include "units/unit_record.h"

namespace {

constexpr u32 kCivilFlag = 0x100;
constexpr u32 kMilitaryFlag = 0x200;
// Exclusive limit: a corner that would move by 64 or more in one go is left as it is.
constexpr i32 kMaxCornerChange = 64;
constexpr i32 kMaxRampFinish = 128;
constexpr u8 kWorkedSurface = 3;
// Length of the end ramp. RampStep derives each entry's step from it and AdvanceBridgeWork sets
// workTicks to it, so both must use the same value.
constexpr i32 kRampTicks = 100;

// Something placed at once needs its whole price in hand, while a frame or site may begin with any
// money above zero: a price of 500 with 1 in hand passes only when atOnce is false.
bool Affordable(CObjectOwner* owner, i32 price, bool atOnce) {
  if (price <= 0) return true;
  const i32 money = GetMoney(owner);
  return atOnce ? money >= price : money > 0;
}

i32 PriceOf(CGeneric& object) { return i32(RecordValue(object, kValuePrice)); }

// A negative answer makes the wall and bridge steps place the piece directly instead of through a
// construction site.
i32 SiteRecordOf(i32 recordId) {
  return recordId < 0 ? -1 : i32(RecordValueOfId(recordId, kValueSiteRecord));
}

// Whether no cell around the corner carries a bridge on the layer.
bool MayReshapeCorner(i32 x, i32 y, i32 layer) {
  // A corner is shared by the four cells up and left of it: corner (5,5) touches (4,4), (5,4),
  // (4,5) and (5,5). Cells off the map are passed over.
  for (i32 dy = -1; dy <= 0; ++dy)
    for (i32 dx = -1; dx <= 0; ++dx)
      if (IsCellOnMap(x + dx, y + dy) && OccupantAt(x + dx, y + dy, layer) == kOccupantBridge)
        return false;
  return true;
}

constexpr u8 kFrameStatusBits = 0x07;

// WorkTick keeps waiting on the work object while this is true. Buildings count only as a frame
// that is still opening; other objects count only while they are active construction sites.
bool StillBuilding(CGeneric* object) {
  if (!object || !object->IsActive()) return false;
  // The frame's status byte, read as the root object's flag byte: its low bits are the frame's
  // stamped events (opening, closing, set down) until the sound module takes them, and while
  // one is pending the unit leaves the frame to itself.
  if (CBuilding* building = AsBuilding(object))
    return building->kind == kBuildingFrame && building->state == u32(kFrameOpening) &&
           (building->flagByte & kFrameStatusBits) == 0;
  return IsOfClass(object->GetClassId(), kClassConstructionSite);
}

// True for the four edge neighbours only: the cell itself is at distance 0 and diagonals are at 2.
bool Adjacent(i32 x, i32 y, const CMapPos& cell) {
  return std::abs(x - cell.x) + std::abs(y - cell.y) == 1;
}

// Tests a square that includes the cell itself, so callers that must keep the unit off the work
// cell exclude it separately.
bool Within(i32 x, i32 y, const CMapPos& cell, i32 reach) {
  return std::abs(x - cell.x) <= reach && std::abs(y - cell.y) <= reach;
}

// The upper bounds are exclusive: around (10,10) it spans 7 to 13 on both axes.
CCellRect AroundCell(const CMapPos& c) { return {c.x - 3, c.y - 3, c.x + 4, c.y + 4}; }

}  // namespace

// The altitude is written for any corner on the map, but the floor map follows only where the cell
// is clear for building, so an occupied cell keeps its floor value.
void CBuildRobot::SetCorner(i32 x, i32 y, i32 height) {
  if (!IsCellOnMap(x, y)) return;
  WorldMaps().SetCellAltitude(u16(height), x, y);
  const i32 layer = GetLevel();
  if (IsClearForBuilding(x, y, layer)) cellMaps.floor[layer][CellIndex(x, y)] = u16(height);
}

// Tells whether the job can still be done. For flat terrain it also works out flattenMask,
// flattenHeight, flattenStep and workTicks, which BuildStep and WorkTick rely on, so it has to run
// before them.
i32 CBuildRobot::PrepareWork() {
  const CCellRect world = WorldRect();
  const i32 layer = GetLevel();
  switch (buildKind) {
    case kJobBuilding: {
      CBuilding* building = AsBuilding(pendingBuilding.Get());
      if (building && building->CanPlaceAt({jobX, jobY, jobLevel}, jobDirection / 64, 0, 0))
        return 1;
      // The notice reads recordId from the pending building, so it must go out before the releases
      // below.
      if (pendingBuilding) {
        if (CPlayer* owner = AsPlayer(player))
          owner->NotifyAIBuildingPlaced(jobX, jobY, jobLevel, jobDirection, pendingBuilding->recordId, 0);
      }
      pendingBuilding.Release();
      workObject.Release();
      return 0;
    }
    case kJobWall:
      return !workCells.IsEmpty() &&
             CanBuildOnCell(kJobWall, workCells[0].x, workCells[0].y, layer, position, world, 1, 1);
    case kJobTrench:
    case kJobRoad:
      return 1;
    case kJobFlatTerrain: {
      const i32 factor = RobotValue(kBuildRobotValueFlattenFactor);
      if (workCells.IsEmpty() || factor == 0) return 0;
      const i32 cx = workCells[0].x, cy = workCells[0].y;
      // The average is taken over up to 4x4 corners around the 2x2 block, clipped to the world. It
      // only decides which corners are worked; the height they end at is computed separately
      // below.
      const CCellRect around = Intersect({cx - 1, cy - 1, cx + 3, cy + 3}, world);
      if (around.IsEmpty()) return 0;
      i64 sum = 0;
      for (i32 y = around.y0; y < around.y1; ++y)
        for (i32 x = around.x0; x < around.x1; ++x) sum += BaseHeightAt(x, y, layer);
      const i32 mean = i32(sum / ((around.x1 - around.x0) * (around.y1 - around.y0)));
      const CCellRect block = Intersect({cx, cy, cx + 2, cy + 2}, world);
      flattenMask = 0;
      i32 largest = 0, selected = 0;
      i64 selectedSum = 0;
      for (i32 y = block.y0; y < block.y1; ++y)
        for (i32 x = block.x0; x < block.x1; ++x) {
          if (!MayReshapeCorner(x, y, layer)) continue;
          const i32 base = BaseHeightAt(x, y, layer);
          const i32 d = std::abs(base - mean);
          const i32 liquid = LiquidLevelAt(x, y);
          // Corners within 16 of the mean are flat enough, and those 512 or more away are left
          // out, as are liquid ones and those on surface 1. With a mean of 100, a base of 110 is
          // skipped and one of 140 is taken.
          if (d <= 16 || d >= 512 || SurfaceAt(x, y) == 1 || IsLiquidGround(GroundKindAt(x, y, layer)) ||
              liquid >= base || liquid >= mean)
            continue;
          // Bit number is 2 * row + column within the block: (cx+1, cy) is bit 1 and (cx, cy+1) is
          // bit 2. BuildStep and WorkTick decode the mask the same way.
          flattenMask |= 1u << (2 * (y - cy) + (x - cx));
          largest = std::max(largest, d);
          selectedSum += base;
          ++selected;
        }
      // Besides ending a job with nothing to level, this keeps the division below from dividing by
      // zero.
      if (selected == 0) return 0;
      flattenHeight = i32(selectedSum / selected);
      i64 spread = 0;
      for (i32 y = block.y0; y < block.y1; ++y)
        for (i32 x = block.x0; x < block.x1; ++x)
          if (flattenMask >> (2 * (y - cy) + (x - cx)) & 1)
            spread += std::abs(BaseHeightAt(x, y, layer) - flattenHeight);
      // Work time grows with the summed distance to the target height: factor 64 and spread 80
      // give 64 * 80 / 256 = 20 ticks. The clamp to at least 1 also protects the division for
      // flattenStep.
      const i64 ticks = i64(u64(u32(factor)) * u64(spread) / 256);
      workTicks = i32(std::clamp<i64>(ticks, 1, 0x7FFFFFFF));
      // Integer division rounds down, so 45 over 20 ticks gives a step of 2; the last tick of
      // WorkTick closes what is left. The minimum of 1 keeps corners moving when there are more
      // ticks than height.
      flattenStep = std::max(largest / workTicks, 1);
      return 1;
    }
    case kJobWideBridge:
    case kJobNarrowBridge: {
      // A pending ramp works on terrain entries, not on a bridge cell, so the segment test does
      // not apply to it.
      if (IsRampPending()) return 1;
      if (segmentIndex < 0 || segmentIndex >= workCells.GetSize()) return 0;
      const CMapPos& cell = workCells[segmentIndex];
      // The unit's own cell is accepted as well, because the unit standing there would otherwise
      // count as blocking its own piece.
      return IsClearForBuilding(cell.x, cell.y, 0) || IsOwnCell(position, cell.x, cell.y);
    }
    default:
      return 0;
  }
}

namespace {

// Retry keeps both object references so that the same step can be tried again when money or the
// building limit allows. A cell that no longer takes the building drops both and answers
// kStepNothing.
i32 BuildingStep(CBuildRobot& robot) {
  CBuilding* building = AsBuilding(robot.pendingBuilding.Get());
  if (!robot.pendingBuilding) return kStepRetry;
  // When the work object is the building itself, it is placed directly and paid in full; otherwise
  // the work object is a frame that is handed the building.
  const bool atOnce = robot.workObject.Get() == robot.pendingBuilding.Get();
  const i32 price = PriceOf(*robot.pendingBuilding);
  if (!Affordable(robot.player, price, atOnce)) return kStepRetry;
  const CMapPos cell{robot.jobX, robot.jobY, robot.jobLevel};
  if (!building || !building->CanPlaceAt(cell, robot.jobDirection / 64, 0, 0)) {
    if (CPlayer* owner = AsPlayer(robot.player))
      owner->NotifyAIBuildingPlaced(robot.jobX, robot.jobY, robot.jobLevel, robot.jobDirection,
                                    robot.pendingBuilding->recordId, 0);
    robot.pendingBuilding.Release();
    robot.workObject.Release();
    return kStepNothing;
  }
  const u32 flags = RecordValue(*building, kValueBuildingFlags);
  if (flags & (kCivilFlag | kMilitaryFlag)) {
    CPlayer* owner = AsPlayer(robot.player);
    // The civil flag wins when both are set, and without a player owner the price itself is taken.
    // An amount of zero or less means that the limit leaves no room now, so the step is retried.
    const i32 reserved = !owner ? price
                         : (flags & kCivilFlag) ? owner->ReserveCivilBuildings(price)
                                                : owner->ReserveMilitaryBuildings(price);
    if (reserved <= 0) return kStepRetry;
    building->limitCharge = u32(reserved);
  }
  CGeneric* work = robot.workObject.Get();
  auto* placed = dynamic_cast<CMapObject*>(work);
  if (!placed) return kStepNothing;
  placed->SetVisibleMask(robot.GetVisibleMask());
  if (atOnce) {
    SpendBuildingMoney(robot.player, price, kStatisticBuildingsCost);
  } else if (CBuilding* frame = AsBuilding(work)) {
    // The building is handed over before pendingBuilding lets go of it below. No money is taken
    // here on this path.
    frame->StartConstruction(building, cell, robot.jobDirection, 1);
  }
  placed->PlaceAtCell(robot.jobX, robot.jobY, robot.jobLevel, robot.jobDirection, 1);
  robot.pendingBuilding.Release();
  return kStepBegun;
}

// A wall or bridge piece of its group's variant, with its site record (-1: placed at once)
// and its price.
struct CPieceOrder {
  // `made` holds the object; `piece` is the same object seen as a CPassive and has no hold of its
  // own. An order that is given up therefore frees its piece when it goes out of scope.
  CRefPtr<CGeneric> made;
  CPassive* piece = nullptr;
  i32 siteRecord = -1;
  i32 price = 0;
};

// kStepBegun when the piece is made and its price can be met, else what the step answers.
i32 OrderPiece(CBuildRobot& robot, i32 groupRecord, i32 variant, CPieceOrder& order) {
  // The upper 16 bits of the record id name the group and the lower 16 the variant: group
  // 0x00030000 with variant 5 gives 0x00030005.
  order.made.Attach(CreateObjectFromRecord((groupRecord & ~0xFFFF) | variant, nullptr, 1));
  order.piece = AsPassive(order.made.Get());
  if (!order.piece) return kStepNothing;
  order.siteRecord = SiteRecordOf(order.piece->recordId);
  order.price = PriceOf(*order.piece);
  return Affordable(robot.player, order.price, order.siteRecord < 0) ? kStepBegun : kStepRetry;
}

// The caller receives the reference from creation and must take it over, as the steps do with
// workObject.Attach. An object of the wrong class is released here so that it does not leak.
CConstructionSite* MakeSite(CBuildRobot& robot, i32 siteRecord, CPassive& piece) {
  CGeneric* made = CreateObjectFromRecord(siteRecord, nullptr, 1);
  auto* site = dynamic_cast<CConstructionSite*>(made);
  if (!site) {
    if (made) made->Release();
    return nullptr;
  }
  site->SetVisibleMask(robot.GetVisibleMask());
  site->SetPlayer(robot.player);
  site->StartConstruction(&piece);
  return site;
}

i32 WallStep(CBuildRobot& robot) {
  const i32 layer = robot.GetLevel();
  const i32 wall = robot.RobotValue(kBuildRobotValueWallPiece);
  if (robot.workCells.IsEmpty() || wall < 0) return kStepNothing;
  const CMapPos first = robot.workCells[0];
  if (!CanBuildOnCell(kJobWall, first.x, first.y, layer, robot.position, robot.WorldRect(), 1, 1))
    return kStepNothing;
  // The second work cell, if there is one, is passed on to the choice of piece; -1 stands for
  // none.
  const i32 px = robot.workCells.GetSize() > 1 ? robot.workCells[1].x : -1;
  const i32 py = robot.workCells.GetSize() > 1 ? robot.workCells[1].y : -1;
  i32 variant = 0;
  u8 direction = 0;
  // Has to come before OrderPiece, because the variant chosen here becomes part of the record id
  // that is created.
  ChooseConnectedPiece(wall, first.x, first.y, layer, px, py, &variant, &direction);
  CPieceOrder order;
  if (const i32 ready = OrderPiece(robot, wall, variant, order); ready != kStepBegun) return ready;
  if (order.siteRecord >= 0) {
    CConstructionSite* site = MakeSite(robot, order.siteRecord, *order.piece);
    if (!site) return kStepNothing;
    robot.workObject.Attach(site);
    site->PlaceAtCell(first.x, first.y, layer, direction, 1);
    return kStepBegun;
  }
  // Only a piece placed at once is paid here; the site path above returns without spending.
  SpendBuildingMoney(robot.player, order.price, kStatisticFramesCost);
  order.piece->SetVisibleMask(robot.GetVisibleMask());
  order.piece->PlaceAtCell(first.x, first.y, layer, direction, 1);
  // Reset and not Attach, because order.made still holds the piece and drops that hold itself when
  // the step ends.
  robot.workObject.Reset(order.piece);
  return kStepBegun;
}

// Builds the piece at segmentIndex. Its z decides the treatment: 2 is an end piece with a side, 1
// a piece between the ends, and anything else drops the work.
i32 BridgePieceStep(CBuildRobot& robot) {
  const i32 index = robot.segmentIndex;
  const i32 bridge = robot.RobotValue(kBuildRobotValueBridgePiece);
  if (index < 0 || index >= robot.workCells.GetSize() || bridge < 0) return kStepNothing;
  const CMapPos cell = robot.workCells[index];
  if (!IsClearForBuilding(cell.x, cell.y, 0) && !IsOwnCell(robot.position, cell.x, cell.y))
    return kStepNothing;
  i8 side = -1;
  i32 terrainSide = -1;
  if (cell.z == 2) {
    // The near end is cell 0, plus cell 1 for a wide bridge. Any later cell with z 2 belongs to
    // the far end and asks for the end ramp.
    if (index == 0 || (index == 1 && robot.buildKind == kJobWideBridge)) {
      side = robot.bridgeStartSide;
      terrainSide = robot.bridgeStartSide;
    } else {
      robot.endRampNeeded = 1;
      terrainSide = robot.bridgeEndSide;
      // A far end whose record is not a bridge record is placed with side -1 for now; WorkTick
      // sets the real side once the end ramp is finished.
      side = IsBridgeRecord(bridge) ? robot.bridgeEndSide : i8(-1);
      // lastCell takes the first far cell and previousCell a later one, each storing the end side
      // in z. That is what WorkTick reads back to find the pieces.
      if (i16(robot.lastCell.z) == -1) {
        robot.lastCell = {cell.x, cell.y, u16(i16(robot.bridgeEndSide))};
        robot.previousCell.z = u16(-1);
      } else {
        robot.previousCell = {cell.x, cell.y, u16(i16(robot.bridgeEndSide))};
      }
    }
  } else if (cell.z != 1) {
    robot.workObject.Release();
    return kStepNothing;
  }
  // Packs the cells as consecutive x, y, z triples, cell i starting at 3 * i, so that the buffer
  // can be read as rows of three below.
  std::vector<u16> span(std::size_t(robot.workCells.GetSize()) * 3);
  for (i32 i = 0; i < robot.workCells.GetSize(); ++i) {
    span[std::size_t(i) * 3] = robot.workCells[i].x;
    span[std::size_t(i) * 3 + 1] = robot.workCells[i].y;
    span[std::size_t(i) * 3 + 2] = robot.workCells[i].z;
  }
  i32 variant = 0;
  u8 direction = 0;
  CheckBridgePlacement(reinterpret_cast<const u16(*)[3]>(span.data()), robot.workCells.GetSize(),
                       index, terrainSide, u16(robot.bridgeDeckZ), bridge, &variant, &direction);
  CPieceOrder order;
  if (const i32 ready = OrderPiece(robot, bridge, variant, order); ready != kStepBegun) return ready;
  if (order.siteRecord >= 0) {
    CConstructionSite* site = MakeSite(robot, order.siteRecord, *order.piece);
    if (!site) return kStepNothing;
    site->SetBridgePlacement(robot.bridgeDeckZ, side);
    robot.workObject.Attach(site);
    // The ground is lowered only once the piece and its site exist, so a step that answers
    // kStepRetry has not touched the terrain.
    LowerTerrainUnderBridge(cell.x, cell.y, u16(robot.bridgeHeight), terrainSide);
    site->PlaceAtCell(cell.x, cell.y, 0, direction, 1);
    return kStepBegun;
  }
  SpendBuildingMoney(robot.player, order.price, kStatisticFramesCost);
  order.piece->SetVisibleMask(robot.GetVisibleMask());
  LowerTerrainUnderBridge(cell.x, cell.y, u16(robot.bridgeHeight), terrainSide);
  order.piece->PlaceBridge(cell.x, cell.y, direction, u16(robot.bridgeDeckZ), side);
  robot.workObject.Reset(order.piece);
  return kStepBegun;
}

// Prepares the first rampCellCount entries. A start ramp keeps its planned totals, while an end
// ramp has them worked out again from the present altitudes, since building the pieces may have
// lowered the ground in the meantime.
i32 RampStep(CBuildRobot& robot) {
  bool bank = false;
  // Never reads past the list, even if the count is larger than what is left in it.
  const i32 count = std::min(robot.rampCellCount, robot.terrainCells.GetSize());
  for (i32 i = 0; i < count; ++i) {
    CTerrainCell& entry = robot.terrainCells[i];
    if (entry.profile == 1) {
      robot.WorldMaps().SetCellSurface(kWorkedSurface, entry.x, entry.y);
      bank = true;
    }
    if (!robot.endRampPending) continue;
    const i32 altitude = AltitudeAt(entry.x, entry.y);
    if (entry.profile == 1) {
      // Profile 1 entries go all the way to the bridge height: at height 200 and altitude 150 the
      // total is 50.
      entry.total = robot.bridgeHeight - altitude;
    } else if (altitude > robot.bridgeHeight - 32) {
      // Other entries are only cut down to 32 below the bridge height: at 200, an altitude of 180
      // gives -12, while one of 150 gives 0 and stays.
      entry.total = robot.bridgeHeight - 32 - altitude;
    } else {
      // With a total of 0 the entry counts as reached on its first StepTerrainEntry call and
      // leaves the list without moving.
      entry.total = 0;
      entry.step = 0;
    }
    if (entry.total != 0) entry.step = TerrainStepOf(entry.total, kRampTicks);
  }
  if (bank) robot.RebuildArea(robot.rampRect);
  return kStepBegun;
}

}  // namespace

// Begins the work or places its piece. Only the building, wall and bridge piece steps can answer
// kStepRetry, as they have a price to meet; the terrain jobs answer kStepBegun or kStepNothing.
i32 CBuildRobot::BuildStep() {
  const CCellRect world = WorldRect();
  switch (buildKind) {
    case kJobBuilding:
      return BuildingStep(*this);
    case kJobWall:
      return WallStep(*this);
    case kJobTrench: {
      const i32 ticks = RobotValue(kBuildRobotValueTrenchTicks);
      if (workCells.IsEmpty() || ticks == 0) return kStepNothing;
      workTicks = ticks;
      PlanTrenchProfile();
      ComputeTerrainTargets();
      // An empty target list means there is no corner to dig, so the job ends before any surface
      // is changed.
      if (terrainCells.IsEmpty()) return kStepNothing;
      for (const CTerrainCell& entry : terrainCells)
        WorldMaps().SetCellSurface(kWorkedSurface, entry.x, entry.y);
      RebuildArea(AroundCell(workCells[0]));
      return kStepBegun;
    }
    case kJobFlatTerrain: {
      if (workCells.IsEmpty()) return kStepNothing;
      const i32 cx = workCells[0].x, cy = workCells[0].y;
      const CCellRect block = Intersect({cx, cy, cx + 2, cy + 2}, world);
      for (i32 y = block.y0; y < block.y1; ++y)
        for (i32 x = block.x0; x < block.x1; ++x)
          if (flattenMask >> (2 * (y - cy) + (x - cx)) & 1)
            WorldMaps().SetCellSurface(kWorkedSurface, x, y);
      // Grown by one cell on each side, so the neighbours of the block are rebuilt along with it.
      RebuildArea({block.x0 - 1, block.y0 - 1, block.x1 + 1, block.y1 + 1});
      return kStepBegun;
    }
    case kJobRoad: {
      const i32 ticks = RobotValue(kBuildRobotValueRoadTicks);
      if (workCells.IsEmpty() || ticks == 0) return kStepNothing;
      const i32 x = workCells[0].x, y = workCells[0].y;
      // Roads go on the surface only: on the tunnel layer the setter would clear its bit.
      if (GroundKindAt(x, y, 0) == kGroundRoad) return kStepNothing;
      WorldMaps().SetCellFlags(kGroundRoad, x, y, 0);
      RebuildArea({x - 1, y - 1, x + 2, y + 2});
      // The road is already on the map at this point; WorkTick merely counts these ticks down.
      workTicks = ticks;
      return kStepBegun;
    }
    case kJobWideBridge:
    case kJobNarrowBridge:
      return IsRampPending() ? RampStep(*this) : BridgePieceStep(*this);
    default:
      return kStepNothing;
  }
}

namespace {

// Moves one entry a step; true when it has reached its total.
bool StepTerrainEntry(CBuildRobot& robot, CTerrainCell& entry, bool cornerTest) {
  const i32 layer = robot.GetLevel();
  const i32 base = BaseHeightAt(entry.x, entry.y, layer);
  // Heights never go below 0.
  const i32 moved = std::max(base + entry.step, 0);
  if ((!cornerTest || MayReshapeCorner(entry.x, entry.y, layer)) &&
      std::abs(moved - base) < kMaxCornerChange)
    robot.SetCorner(entry.x, entry.y, moved);
  // Progress counts even when the corner was not moved, because of a bridge or the change limit,
  // so a blocked entry still comes to an end. With total -12 and step -4 the third call returns
  // true.
  entry.done += entry.step;
  return std::abs(i64(entry.done)) >= std::abs(i64(entry.total));
}

// Applies in one move what the steps left over: base 198 with total 50 and done 48 ends at 200. A
// remainder of `limit` or more is not applied.
void FinishTerrainEntry(CBuildRobot& robot, const CTerrainCell& entry, bool cornerTest, i32 limit) {
  const i32 layer = robot.GetLevel();
  const i32 base = BaseHeightAt(entry.x, entry.y, layer);
  const i32 target = std::max(i32(i64(base) + entry.total - entry.done), 0);
  if ((!cornerTest || MayReshapeCorner(entry.x, entry.y, layer)) && std::abs(target - base) < limit)
    robot.SetCorner(entry.x, entry.y, target);
}

}  // namespace

// Answers 1 while the work goes on and 0 when it has ended. For terrain work a positive workTicks
// is the time left, 0 is the finishing tick and -1 means finished. Jobs with an object break out
// of the switch and wait for that object below.
i32 CBuildRobot::WorkTick() {
  const i32 layer = GetLevel();
  switch (buildKind) {
    case kJobBuilding:
    case kJobWall:
      break;
    case kJobWideBridge:
    case kJobNarrowBridge:
      if (IsRampPending()) {
        if (workTicks > 0) {
          --workTicks;
          for (i32 i = 0; i < rampCellCount && i < terrainCells.GetSize();) {
            if (StepTerrainEntry(*this, terrainCells[i], false)) {
              terrainCells.RemoveAt(i);
              // The count must shrink with the list; otherwise the far ramp's entries would slide
              // into the range being worked and be moved too early.
              --rampCellCount;
            } else {
              ++i;
            }
          }
          return 1;
        }
        if (workTicks < 0) return 0;
        workTicks = -1;
        // Finishes from the front and stops at the count, leaving the far ramp's entries in the
        // list for AdvanceBridgeWork.
        for (; rampCellCount > 0 && !terrainCells.IsEmpty(); --rampCellCount) {
          FinishTerrainEntry(*this, terrainCells[0], false, kMaxRampFinish);
          terrainCells.RemoveAt(0);
        }
        rampCellCount = 0;
        if (endRampPending) {
          // With the end ramp in place, the far end pieces receive the side kept in z. Each mark
          // is then cleared so that it is applied only once.
          for (CMapPos* cell : {&lastCell, &previousCell}) {
            if (i16(cell->z) == -1) continue;
            CObjectRef<CMapObject> keep;
            if (CPassive* piece = BridgePieceAt(cell->x, cell->y, keep)) piece->SetSide(i8(i16(cell->z)));
            cell->z = u16(-1);
          }
        }
        RebuildArea(rampRect);
        return 0;
      }
      break;
    case kJobRoad:
      if (workTicks > 0) {
        --workTicks;
        return 1;
      }
      workTicks = -1;
      return 0;
    case kJobTrench:
      if (workTicks > 0) {
        --workTicks;
        for (i32 i = 0; i < terrainCells.GetSize();) {
          // The corner test is on for trenches, so corners next to a bridge keep their height;
          // ramps run without it.
          if (StepTerrainEntry(*this, terrainCells[i], true))
            terrainCells.RemoveAt(i);
          else
            ++i;
        }
        return 1;
      }
      // Only the tick that finds workTicks at 0 does the finishing work; later calls see -1 and
      // leave at once.
      if (workTicks < 0) return 0;
      workTicks = -1;
      if (workCells.IsEmpty()) return 0;
      for (const CTerrainCell& entry : terrainCells)
        FinishTerrainEntry(*this, entry, true, kMaxCornerChange);
      terrainCells.RemoveAll();
      RebuildArea(AroundCell(workCells[0]));
      OpenEnclosure();
      return 0;
    case kJobFlatTerrain: {
      if (workTicks < 0) return 0;
      if (workCells.IsEmpty()) {
        if (workTicks == 0) workTicks = -1;
        else --workTicks;
        return 0;
      }
      const i32 cx = workCells[0].x, cy = workCells[0].y;
      const CCellRect block = Intersect({cx, cy, cx + 2, cy + 2}, WorldRect());
      const bool final = workTicks == 0;
      // The finishing tick leaves -1 behind, which makes any further call return at the top of
      // this case.
      workTicks = final ? -1 : workTicks - 1;
      for (i32 y = block.y0; y < block.y1; ++y)
        for (i32 x = block.x0; x < block.x1; ++x) {
          const u32 bit = 1u << (2 * (y - cy) + (x - cx));
          if (!(flattenMask & bit)) continue;
          const i32 h = BaseHeightAt(x, y, layer);
          const bool corner = MayReshapeCorner(x, y, layer);
          // A corner further away than one step moves by flattenStep; a closer one snaps to the
          // target and loses its bit. From 150 to 120 with step 8 it goes 142, 134, 126 and then
          // 120.
          if (!final && std::abs(h - flattenHeight) > flattenStep) {
            if (corner && flattenStep < kMaxCornerChange)
              SetCorner(x, y, h + (flattenHeight > h ? flattenStep : -flattenStep));
            continue;
          }
          if (corner && std::abs(flattenHeight - h) < kMaxCornerChange) SetCorner(x, y, flattenHeight);
          if (!final) flattenMask &= ~bit;
        }
      // The remaining ticks run out even if every bit is already cleared; the rebuild waits for
      // the last one.
      if (!final) return 1;
      RebuildArea({block.x0 - 3, block.y0 - 3, block.x1 + 3, block.y1 + 3});
      OpenEnclosure();
      return 0;
    }
    default:
      return 0;
  }
  // Reached by buildings, walls and bridge pieces. Once the object is gone or no longer building,
  // its reference is dropped and the work is over.
  CGeneric* work = workObject.Get();
  if (!work) return 0;
  if (StillBuilding(work)) return 1;
  workObject.Release();
  return 0;
}

// Tells whether a cell is a valid place to work from. Walls and bridge pieces need an edge
// neighbour, roads and flattening also accept diagonals, and a trench reaches two cells and
// ignores the layer.
i32 CBuildRobot::IsNextToWork(i32 x, i32 y, i32 layer) {
  switch (buildKind) {
    case kJobWall:
      return layer == 0 && !workCells.IsEmpty() && Adjacent(x, y, workCells[0]);
    case kJobTrench:
      // For a trench a z of 0 means that previousCell is unset, unlike bridge jobs, where u16(-1)
      // does.
      if (previousCell.z != 0 && previousCell.x == x && previousCell.y == y) return 1;
      return !workCells.IsEmpty() && !(workCells[0].x == x && workCells[0].y == y) &&
             Within(x, y, workCells[0], 2);
    case kJobFlatTerrain:
    case kJobRoad:
      return layer == 0 && !workCells.IsEmpty() && !(workCells[0].x == x && workCells[0].y == y) &&
             Within(x, y, workCells[0], 1);
    case kJobWideBridge:
    case kJobNarrowBridge:
      if (layer != 0) return 0;
      // Ramp work is measured from the chosen work cell and not from a bridge piece, and that cell
      // itself is accepted.
      if (IsRampPending()) return std::abs(x - workCellX) <= 1 && std::abs(y - workCellY) <= 1;
      return segmentIndex >= 0 && segmentIndex < workCells.GetSize() &&
             Adjacent(x, y, workCells[segmentIndex]);
    default:
      return 0;
  }
}

// Rebuilds the area of unfinished terrain work, which WorkTick would otherwise do only at its end.
// Finished work, roads, walls and bridge pieces need nothing here.
void CBuildRobot::RefreshWorkArea() {
  if (workTicks < 0) return;
  if ((buildKind == kJobWideBridge || buildKind == kJobNarrowBridge) && IsRampPending()) {
    RebuildArea(rampRect);
    return;
  }
  if (workCells.IsEmpty()) return;
  const i32 cx = workCells[0].x, cy = workCells[0].y;
  if (buildKind == kJobTrench) {
    RebuildArea(AroundCell(workCells[0]));
    OpenEnclosure();
  } else if (buildKind == kJobFlatTerrain) {
    const CCellRect corners = Intersect({cx - 2, cy - 2, cx + 3, cy + 3}, WorldRect());
    RebuildArea({corners.x0 - 3, corners.y0 - 3, corners.x1 + 3, corners.y1 + 3});
    OpenEnclosure();
  }
}

// Moves segmentIndex to the next cell that can be built, passing over existing bridge cells and
// blocked ones. The unit's own cell counts as free.
i32 CBuildRobot::SkipToFreeSegment() {
  for (i32 i = std::max(segmentIndex, 0); i < workCells.GetSize(); ++i) {
    const CMapPos& cell = workCells[i];
    if (IsBridgeCell(cell.x, cell.y)) continue;
    if ((OccupantAt(cell.x, cell.y, 0) == 0 && IsFreeOnLayer(cell.x, cell.y, 0)) ||
        IsOwnCell(position, cell.x, cell.y)) {
      segmentIndex = i;
      return 1;
    }
  }
  // With nothing left to build the list is emptied, so any segmentIndex is out of range and later
  // piece steps refuse.
  workCells.RemoveAll();
  return 0;
}

// Chooses what follows a finished ramp or piece: the next free segment while there is one, then
// the end ramp once, then 0 for done. Clearing both flags first is what takes the job out of its
// ramp stage.
i32 CBuildRobot::AdvanceBridgeWork() {
  startRampPending = endRampPending = 0;
  if (SkipToFreeSegment()) return 1;
  // By now terrainCells holds only the far ramp's entries, since WorkTick has used up the near
  // ones.
  if (!endRampNeeded || terrainCells.IsEmpty()) return 0;
  endRampNeeded = 0;
  const i32 ux = GetCellX(), uy = GetCellY();
  // On a narrow bridge the unit works from the last piece if that is built and right beside it; in
  // other cases it stays on its own cell.
  const bool nearLast = buildKind == kJobNarrowBridge && i16(lastCell.z) != -1 &&
                        std::abs(lastCell.x - ux) + std::abs(lastCell.y - uy) == 1 &&
                        IsBridgeCell(lastCell.x, lastCell.y);
  workCellX = u8(nearLast ? lastCell.x : ux);
  workCellY = u8(nearLast ? lastCell.y : uy);
  workCellLevel = 0;
  static constexpr u8 kSideFacing[4] = {0, 128, 192, 64};
  const u8 facing = bridgeEndSide >= 0 && bridgeEndSide < 4 ? kSideFacing[bridgeEndSide] : 0;
  // The mask keeps the upper three bits, so the facing is a multiple of 32: 128 less an offset of
  // 16 is 112 and becomes 96.
  workDirection = u8((facing - FacingOffset(kJobRoad)) & 0xE0);
  endRampPending = 1;
  rampCellCount = terrainCells.GetSize();
  workTicks = kRampTicks;
  // Starts inside out so that the first entry sets all four bounds; the list is known not to be
  // empty here.
  i32 x0 = 255, y0 = 255, x1 = 0, y1 = 0;
  for (const CTerrainCell& entry : terrainCells) {
    x0 = std::min<i32>(x0, entry.x), y0 = std::min<i32>(y0, entry.y);
    x1 = std::max<i32>(x1, entry.x), y1 = std::max<i32>(y1, entry.y);
  }
  // Three cells of margin on every side, with the upper bound exclusive: entries from x 10 to 12
  // give 7 to 16, covering 7 through 15.
  rampRect = {x0 - 3, y0 - 3, x1 + 4, y1 + 4};
  return 1;
}

// Finds the cell to build segment `index` from. The first cell is reached from a free neighbour;
// later ones from one of the three preceding cells that already carries a bridge, shares an edge
// with the target and is empty or holds this unit.
i32 CBuildRobot::FindBridgeAnchor(i32 index, CMapPos* out) {
  if (index < 0 || index >= workCells.GetSize()) return 0;
  if (index == 0) return FindFreeEdgeNeighbour(workCells[0].x, workCells[0].y, 0, out);
  const CMapPos& target = workCells[index];
  for (i32 i = index - 1; i >= 0 && i >= index - 3; --i) {
    const CMapPos& cell = workCells[i];
    if (Adjacent(cell.x, cell.y, target) && IsBridgeCell(cell.x, cell.y) &&
        (OccupantAt(cell.x, cell.y, 0) == 0 || IsOwnCell(position, cell.x, cell.y))) {
      *out = {cell.x, cell.y, 0};
      return 1;
    }
  }
  // The second head of a wide bridge also lies at the near end, so a free neighbour cell serves
  // when cell 0 cannot be stood on.
  if (index == 1 && buildKind == kJobWideBridge)
    return FindFreeEdgeNeighbour(workCells[1].x, workCells[1].y, 0, out);
  return 0;
}
