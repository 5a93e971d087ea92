// Track following: rails under and ahead of a wagon, placing a wagon on them, moving a train
// by one step with height and pitch taken from the rails, tunnels and derailing.
#include "projectiles/train_controller.h"

#include "buildings/passives/passive.h"
#include "buildings/passives/passive_cells.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/terrain_queries.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"
#include "projectiles/train.h"

namespace {

// A direction byte has 64 steps to a quarter turn, so bit 6 is 0 for 0 and 128 and 1 for 64 and
// 192. Opposite directions therefore share an axis.
i32 AxisOfDirection(u8 direction) { return (direction >> 6) & 1; }

i32 GroundOf(i32 x, i32 y, i32 level) {
  if (level != 0) return kEmptyGroundHeight;
  return IsCellOnMap(x, y) ? cellMaps.altitude[CellIndex(x, y)] : 0;
}

// A fine position moved along a heading, in 32 bits; false when it leaves 0..65535.
bool MovedPosition(const CMapPos& from, i32 heading, i32 step, CMapPos& out) {
  i32 x = from.x, y = from.y;
  switch (heading) {
    case 0: y -= step; break;
    case 1: x += step; break;
    case 2: y += step; break;
    default: x -= step; break;
  }
  if (x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF) return false;
  out = CMapPos{u16(x), u16(y), from.z};
  return true;
}

// The cell must be on the map, as the indexing below does not check it. ScanFrom makes sure by
// finding a rail there first.
bool IsCellTaken(i32 x, i32 y, i32 level) {
  if (GetOccupancyKind(x, y, level) != 0) return true;
  // squadPresence is read for levels 0 and 1 only, hence the range test before the index.
  if (level >= 0 && level < 2 && cellMaps.squadPresence[level][CellIndex(x, y)] != 0) return true;
  return level == 0 && (cellMaps.cellWords[CellIndex(x, y)] & 15) == 5;
}

// The pitch byte is signed and belongs to the rail's own direction. Travelled the other way the
// slope is reversed: a pitch of 8 becomes -8.
i32 RailPitch(const CPassive& rail, u8 direction) {
  const i8 pitch = i8(rail.angles.values[1]);
  return rail.angles.values[0] == direction ? pitch : -pitch;
}

}  // namespace

CPassive* CTrainController::FindRailroadAt(i32 x, i32 y, i32 level, u8 direction) {
  // The cell flag spares the walk through the block list for cells without track, and the map test
  // protects the index.
  if (!IsCellOnMap(x, y) || !(cellMaps.cellFlags[CellIndex(x, y)] & kCellFlagTrack)) return nullptr;
  const i32 axis = AxisOfDirection(direction);
  CPassive* found = nullptr;
  WalkBlockList(BlockIndex(x >> 2, y >> 2), [&](CObjectBase* entry, u32 classId) {
    // Passive wagons are passives too and stand on the rails, so they are left out before the
    // search for track.
    if (!IsOfClass(classId, kClassPassive) || IsOfClass(classId, kClassPassiveTrain)) return false;
    CGeneric* top = AsGeneric(entry)->GetTopObject();
    if (!top || !IsOfClass(top->GetClassId(), kClassPassive)) return false;
    CPassive* rail = static_cast<CPassive*>(top);
    if (!(rail->GetPassiveFlags() & kPassiveTrack)) return false;
    const bool covers = rail->IsOneCell()
                            ? rail->position.CellX() == x && rail->position.CellY() == y &&
                                  rail->position.Layer() == level
                            : rail->OccupiesCell(x, y, level);
    // Rails on the other axis do not count, so at a crossing a train finds only the track it can
    // follow.
    if (!covers || AxisOfDirection(rail->angles.values[0]) != axis) return false;
    found = rail;
    return true;
  });
  return found;
}

// With any set, one cell on rails is enough, which TickDerailed uses to see whether the wagon
// still has a hold. Otherwise each cell needs a rail, and an empty footprint fails.
bool CTrainController::CheckRailsUnderFootprint(i32 x, i32 y, i32 level, u8 direction, bool any) {
  bool some = false, all = true, none = true;
  ForEachFootprintCell(owner->GetFootprintCode(direction), x, y, [&](i32 cx, i32 cy) {
    none = false;
    if (FindRailroadAt(cx, cy, level, direction))
      some = true;
    else
      all = false;
  });
  return any ? some : (!none && all);
}

namespace {

CTrackScan ScanFrom(i32 x, i32 y, i32 level, u8 direction, i32 cells, i32 heading) {
  CTrackScan scan;
  CLevel* world = FindLevelAt(x, y);
  if (!world || heading < 0 || heading > 3) return scan;
  // The starting cell itself is not tested. If the third cell ahead has no rail, clear is 2. The
  // level is the one the scan began in, so crossing its edge ends the scan even where rails go on.
  for (i32 i = 1; i <= cells; ++i) {
    x += kHeadingDx[heading];
    y += kHeadingDy[heading];
    if (!world->rect.Contains(x, y)) {
      scan.clear = i - 1;
      scan.result = kScanLevelEdge;
      return scan;
    }
    if (!CTrainController::FindRailroadAt(x, y, level, direction)) {
      scan.clear = i - 1;
      scan.result = kScanRailsEnd;
      return scan;
    }
    // A taken cell is only noted and does not shorten the scan. TickRunning answers it with a
    // signal, not by braking.
    if (!scan.occupied && IsCellTaken(x, y, level)) scan.occupied = 1;
  }
  scan.clear = cells;
  scan.result = kScanClear;
  return scan;
}

}  // namespace

// Starts from the front end of the wagon, not from its position: with x = 10, anchorToEnd = 1 and
// h = 1 the first cell tested is 12.
CTrackScan CTrainController::ScanTrackAhead(i32 cells, i32 h) {
  if (h < 0 || h > 3) return {};
  const i32 x = owner->position.CellX() + kHeadingDx[h] * anchorToEnd;
  const i32 y = owner->position.CellY() + kHeadingDy[h] * anchorToEnd;
  return ScanFrom(x, y, owner->position.Layer(), owner->angles.values[0], cells, h);
}

CTrackScan CTrainController::ScanTrackAheadOfWagon(i32 cells, i32 h) {
  if (h < 0 || h > 3) return {};
  // A wagon facing away from h already has its position at the leading end, so nothing is added.
  const i32 reach = FacingQuadrant() == h ? anchorToEnd : 0;
  const i32 x = owner->position.CellX() + kHeadingDx[h] * reach;
  const i32 y = owner->position.CellY() + kHeadingDy[h] * reach;
  return ScanFrom(x, y, owner->position.Layer(), owner->angles.values[0], cells, h);
}

i32 CTrainController::PlaceOnTrack(i32 x, i32 y, i32 level, u8 direction, bool link) {
  owner->CMapObject::PlaceAtCell(x, y, level, direction, 1);
  // Height and pitch come from the rail where there is one, otherwise the height comes from the
  // ground. This runs before the cells are marked.
  if (CPassive* rail = FindRailroadAt(x, y, level, direction)) {
    owner->position.z = rail->position.z;
    owner->angles.values[1] = u8(RailPitch(*rail, direction));
  } else {
    ComputeGroundHeight(owner->position);
  }
  MarkCells(3, -1, -1, -1, -1);
  if (link) {
    // Counts the cells from the position to the north edge of the footprint for direction 0: y =
    // 20 with y0 = 19 gives 1. Trains coming back onto the map pass link as false and so keep
    // their links and this value.
    anchorToEnd = y - GetFootprintRectAt(owner->GetFootprintCode(0), x, y).y0;
    LinkNeighbours();
  }
  return 1;
}

bool CTrainController::IsStepInsideLevel(i32 step) {
  CLevel* level = FindLevelAt(owner->position.CellX(), owner->position.CellY());
  CMapPos moved;
  if (!level || !MovedPosition(owner->position, heading, step, moved)) return false;
  return level->rect.Contains(moved.CellX(), moved.CellY());
}

bool CTrainController::MoveTrain(i32 step) {
  // Tested for the leading wagon before anything moves, so a refused step leaves the whole train
  // where it was.
  if (!IsStepInsideLevel(step)) return false;
  CRefPtr<CMapObject> hold(owner);
  if (!MoveWagon(step)) return false;
  bool moved = true;
  // The walk ends at the first wagon that fails, and those behind it do not move in this tick.
  ForEachTrailWagon(owner, heading, [&](CTrainController& w) {
    moved = w.MoveWagon(step);
    return moved;
  });
  return moved;
}

void CTrainController::Derail() {
  if (CTrainController* north = TrainControllerOf(linkNW.Get())) {
    // A neighbour to the north or west that heads east or south was being pulled by this wagon. It
    // loses its engine and brakes by itself, while a neighbour on the leading side goes on as
    // before.
    if (north->state == kTrainFollowing && (north->heading == 1 || north->heading == 2)) {
      north->timer = 0;
      north->state = kTrainBraking;
    }
    north->linkSE.Release();
    // Called after the link is released, because only then is the neighbour an end of its train.
    if (north->state == kTrainFollowing || north->state == kTrainBraking) north->UpdateEndCell();
    linkNW.Release();
  }
  if (CTrainController* south = TrainControllerOf(linkSE.Get())) {
    // The mirror case: a neighbour to the south or east is behind when it heads north or west.
    if (south->state == kTrainFollowing && (south->heading == 0 || south->heading == 3)) {
      south->timer = 0;
      south->state = kTrainBraking;
    }
    south->linkNW.Release();
    if (south->state == kTrainFollowing || south->state == kTrainBraking) south->UpdateEndCell();
    linkSE.Release();
  }
  timer = 0;
  state = kTrainDerailed;
}

bool CTrainController::MoveWagon(i32 step) {
  // Set even for a wagon off the map, so that it has the train's speed when it comes back.
  speed = step;
  if (!owner->IsInBlockGrid()) return true;
  const CMapPos old = owner->position;
  const i32 x = old.CellX(), y = old.CellY(), level = old.Layer();
  const u8 d = owner->angles.values[0];
  // The rails are checked where the wagon stands before the step, and one bare cell is enough to
  // derail it. A step onto missing rails is therefore noticed in the next tick.
  if (!CheckRailsUnderFootprint(x, y, level, d, false)) {
    Derail();
    return false;
  }
  CMapPos p;
  if (!MovedPosition(old, heading, step, p)) return false;
  CByte3 turn = owner->angles;
  const CCellRect fine = owner->GetFootprintFineRectAt(p, d);
  const bool alongY = heading == 0 || heading == 2;
  const i32 low = alongY ? fine.y0 : fine.x0, high = alongY ? fine.y1 : fine.x1;
  // Height and pitch are taken at the middle of the wagon along its line of travel, not at its
  // position.
  const i32 m = (high - low + 1) / 2 + low;
  const i32 f = m & 255, c = m >> 8;
  // The middle lies between the centre of its own cell and that of the nearer neighbour, and each
  // rail counts by closeness. f = 64 gives weights 192 and 64 with cell c - 1, f = 200 gives 184
  // and 72 with c + 1. At f = 128 both are cell c with equal weights.
  const i32 cellB = f < 128 ? c - 1 : f > 128 ? c + 1 : c;
  const i32 weightA = f < 128 ? f + 128 : f > 128 ? 384 - f : 128;
  const i32 weightB = f < 128 ? 128 - f : f > 128 ? f - 128 : 128;
  CPassive* a = alongY ? FindRailroadAt(x, c, level, d) : FindRailroadAt(c, y, level, d);
  CPassive* b = alongY ? FindRailroadAt(x, cellB, level, d) : FindRailroadAt(cellB, y, level, d);
  if (a && b) {
    p.z = u16((i32(a->position.z) * weightA + i32(b->position.z) * weightB) / (weightA + weightB));
    turn.values[1] = u8((RailPitch(*a, d) * weightA + RailPitch(*b, d) * weightB) / (weightA + weightB));
  } else if (a || b) {
    CPassive* rail = a ? a : b;
    p.z = rail->position.z;
    turn.values[1] = u8(RailPitch(*rail, d));
  }
  inTunnel = IsBelowGround(p) ? 1 : 0;
  // A wagon with neighbours on both sides only looks for what is under it. In a tunnel the test is
  // skipped, and after a collision that returns false the new position is not set.
  if (linkNW && linkSE) {
    if (!inTunnel && !CollideUnder()) return false;
    owner->SetPosition(p, turn, 3);
    return true;
  }
  const i32 oldFraction = alongY ? (old.y & 255) : (old.x & 255);
  const i32 newFraction = alongY ? (p.y & 255) : (p.x & 255);
  // Runs before SetPosition, while the owner still stands at the old position, and gets both
  // fractions to compare.
  ApplyEndCellRules(oldFraction, newFraction);
  owner->SetPosition(p, turn, 3);
  // Only the wagon with nothing in front of it tests for a collision ahead.
  if (!LeadLink()) {
    if (inTunnel) return true;
    if (!CollideAhead()) return false;
  }
  return inTunnel || CollideUnder();
}

bool CTrainController::IsBelowGround(const CMapPos& at) {
  bool below = true;
  const i32 level = at.Layer();
  ForEachFootprintCell(owner->GetFootprintCode(owner->angles.values[0]), at.CellX(), at.CellY(),
                       [&](i32 cx, i32 cy) {
                         // One footprint cell with less than 128 units of ground above the
                         // position is enough to say no. Ground at 1000 needs a height of 872 or
                         // less.
                         if (i32(at.z) > GroundOf(cx, cy, level) - 128) below = false;
                       });
  return below;
}

bool CTrainController::TickDerailed() {
  const CMapPos old = owner->position;
  const i32 x = old.CellX(), y = old.CellY(), level = old.Layer();
  const i32 ground = GroundOf(x, y, level);
  CLevel* world = FindLevelAt(x, y);
  auto destroy = [&] {
    owner->TakeDamage(owner->position, CByte3{}, 0, owner->GetMaxHitPoints(), 0, 0, 1, -1);
    return false;
  };
  // A wagon that sank below the ground in the last tick, or that is outside any level, is
  // destroyed with damage equal to its full hit points.
  if (i32(old.z & 0x1FFF) < ground || !world) return destroy();
  const CCellRect& r = world->rect;
  i32 nx = old.x, ny = old.y;
  bool stop = false;
  // The wagon rolls on at its last speed until the level's edge. stop is set at the edge or once
  // the wagon is past the centre of its cell.
  switch (heading) {
    case 0: if (y <= r.y0) stop = true; else { ny -= speed; stop = (old.y & 255) < 128; } break;
    case 1: if (x >= r.x1 - 1) stop = true; else { nx += speed; stop = (old.x & 255) > 128; } break;
    case 2: if (y >= r.y1 - 1) stop = true; else { ny += speed; stop = (old.y & 255) > 128; } break;
    default: if (x <= r.x0) stop = true; else { nx -= speed; stop = (old.x & 255) < 128; } break;
  }
  if (nx < 0 || ny < 0 || nx > 0xFFFF || ny > 0xFFFF) return destroy();
  // Sinking starts when the wagon is one cell long, has passed a centre or has no rail left under
  // it. After that the timer counts up each tick.
  if (timer < 1 && (GetWagonLength() == 1 || stop ||
                    !CheckRailsUnderFootprint(x, y, level, owner->angles.values[0], true)))
    timer = 1;
  else if (timer >= 1)
    ++timer;
  // Sinking works in 32 bits: a wagon that would pass below 0 goes at once, one below the
  // ground goes in its next tick.
  const i32 height = i32(old.z & 0x1FFF) - 7 * timer;
  if (height < 0) return destroy();
  CByte3 turn = owner->angles;
  i8 pitch = i8(turn.values[1]);
  // The tilt changes by one a tick while it lies between -15 and 15, so it comes to rest at 16
  // either way. Its sign depends on whether the wagon moves the way it faces.
  if (timer > 0 && (pitch < 16 && pitch > -16)) pitch = i8(heading == FacingQuadrant() ? pitch - 1 : pitch + 1);
  turn.values[1] = u8(pitch);
  turn.values[2] = 0;
  // The height fills the low 13 bits, and the top three bits of z are carried over unchanged.
  const CMapPos p{u16(nx), u16(ny), u16((old.z & 0xE000) | height)};
  const bool cellChanged = p.CellX() != x || p.CellY() != y;
  // The old cells have to be freed before SetPosition moves the owner, and the new ones marked
  // after it.
  if (cellChanged) {
    FreeEndCell();
    MarkCells(0, -1, -1, -1, -1);
  }
  owner->SetPosition(p, turn, 3);
  if (cellChanged) MarkCells(3, -1, -1, -1, -1);
  return true;
}
