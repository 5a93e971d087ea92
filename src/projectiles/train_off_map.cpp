// Trains that run off the map at the end of their track wait in their level's list and come
// back through the opposite edge, engine first, the wagons following as room frees.
#include "projectiles/train_controller.h"

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"
#include "projectiles/train.h"

namespace {

// The links to the neighbours are not released here, because LeaveMap and TickOffMap still walk
// the train through them.
void TakeOffMap(CTrainController& c) {
  c.state = kTrainOffMap;
  c.owner->ClearFlagByte(kTrainMovingBit);
  c.SetRunningEffect(false);
  c.owner->Remove(1, nullptr);
}

// The same strict border test as in TickRunning, for one axis: low = 0, high = 64 and m = 4 accept
// 5 to 58.
i32 EntryBorderInside(i32 v, i32 low, i32 high, i32 m) { return low + m < v && v < high - m - 1; }

}  // namespace

void CTrainController::LeaveMap() {
  // The extra reference keeps the wagon alive between its removal and its entry in the level's
  // list. The cell is read before the removal for the level lookup.
  CRefPtr<CMapObject> hold(owner);
  const i32 x = owner->position.CellX(), y = owner->position.CellY();
  TakeOffMap(*this);
  if (CLevel* level = FindLevelAt(x, y)) {
    timer = routeParam;
    level->AddTrain(owner);
  }
  // The locomotive made no MoveTrain call in this tick, so the wagons behind it are given their
  // step here and keep their spacing.
  const i32 step = speed;
  ForEachTrailWagon(owner, heading, [&](CTrainController& w) {
    w.MoveWagon(step);
    return true;
  });
}

// Works through the phases in order: the wagons still on the map drive off, the wait runs down, an
// entrance is looked for, the engine is placed, and later calls add the wagons. A result of 1
// means there is more to do.
i32 CTrainController::TickOffMap(CLevel& level) {
  if (!owner || !owner->IsActive()) return 0;
  if (owner->IsInBlockGrid()) return PlaceEnteringWagons(level);
  const i32 v = GetMaxSpeed();
  const i32 cells = v <= 0 ? 0 : (v * (v + 1) + 255) / 256;
  bool driving = false;
  // The first wagon still on the map decides. If it has track ahead, it and those behind it move
  // on; if not, it is taken off and the next one is tested in the same tick.
  ForEachChainWagon(owner, [&](CTrainController& w) {
    if (driving) {
      w.MoveWagon(speed);
      return true;
    }
    if (!w.owner->IsInBlockGrid()) return true;
    const CTrackScan scan = w.ScanTrackAheadOfWagon(cells, heading);
    if (scan.result == kScanClear || scan.clear > 0) {
      driving = true;
      w.MoveWagon(speed);
    } else {
      TakeOffMap(w);
    }
    return true;
  });
  if (driving) return 1;
  // A negative routeParam means the train does not come back. Otherwise the wait starts to count
  // only when no wagon is driving any more.
  if (routeParam < 0) return 0;
  if (--timer > 0) return 1;
  const CCellRect& r = level.rect;
  const i32 m = level.borderWidth;
  const i32 x = owner->position.CellX(), y = owner->position.CellY();
  if (heading < 0 || heading > 3) return 0;
  // The train enters at the edge it is heading away from and keeps its row or column. For heading
  // 3 with x1 = 64 the search starts at x = 63.
  const i32 firstX[4] = {x, r.x0, x, r.x1 - 1}, firstY[4] = {r.y1 - 1, y, r.y0, y};
  i32 length = GetWagonLength();
  ForEachChainWagon(owner, [&](CTrainController& w) {
    length += w.GetWagonLength();
    return true;
  });
  const i32 level0 = owner->position.Layer();
  const u8 d = owner->angles.values[0];
  i32 cx = firstX[heading], cy = firstY[heading], entryX = -1, entryY = -1, usable = 0;
  // Looks for a run of free rail cells as long as the whole train. Unusable cells may come before
  // the run, but only within the border, and a gap after its first cell ends the attempt.
  for (; r.Contains(cx, cy); cx += kHeadingDx[heading], cy += kHeadingDy[heading]) {
    if (FindRailroadAt(cx, cy, level0, d) && GetOccupancyKind(cx, cy, level0) == 0) {
      if (entryX == -1) entryX = cx, entryY = cy;
      if (++usable >= length) break;
      continue;
    }
    if (entryX != -1) return 0;
    const bool deep = (heading & 1) ? EntryBorderInside(cx, r.x0, r.x1, m)
                                    : EntryBorderInside(cy, r.y0, r.y1, m);
    if (deep) return 0;
  }
  if (entryX == -1) return 0;
  i32 tx = -1, ty = -1;
  // A train that leaves once gets a target near the end of the run found and stops there. With
  // heading 1, cx = 6 and a = 1 the target is 7, which Start pulls back to 6.
  if (routeMode == kRouteLeaveOnce) {
    const i32 a = anchorToEnd;
    const i32 ox[4] = {0, 2 - a, 0, -2 + a}, oy[4] = {-2 + a, 0, 2 - a, 0};
    tx = cx + ox[heading];
    ty = cy + oy[heading];
    routeMode = kRouteToTarget;
  }
  // CanStart accepts only an idle locomotive, and Start needs it in the block grid, so both the
  // state and the placing come first.
  state = kTrainIdle;
  speed = 0;
  PlaceOnTrack(entryX, entryY, level0, d, false);
  if (Start(tx, ty, routeMode, routeParam))
    speed = GetMaxSpeed();
  else
    routeMode = kRouteNone;
  return linkNW || linkSE ? 1 : 0;
}

i32 CTrainController::PlaceEnteringWagons(CLevel& level) {
  CMapObject* previous = owner;
  bool waiting = false;
  ForEachChainWagon(owner, [&](CTrainController& w) {
    if (w.owner->IsInBlockGrid()) {
      previous = w.owner;
      return true;
    }
    CTrainController* p = TrainControllerOf(previous);
    const i32 px = previous->position.x, py = previous->position.y;
    const i32 qP = p->FacingQuadrant(), qW = w.FacingQuadrant();
    const i32 lP = p->GetWagonLength(), lW = w.GetWagonLength();
    i32 x = px, y = py;
    // The spacing depends on which way each wagon faces, as its position is not in its middle.
    // With heading 1, both wagons two cells long and both facing 1, x = px - 256 - 256, two cells
    // behind.
    switch (heading) {
      case 0: y = py + (qP == 0 ? 256 : 256 * lP) + (qW == 0 ? 256 * (lW - 1) : 0); break;
      case 1: x = px - (qP == 1 ? 256 : 256 * lP) - (qW == 1 ? 256 * (lW - 1) : 0); break;
      case 2: y = py - (qP == 0 ? 256 * lP : 256) - (qW == 2 ? 256 * (lW - 1) : 0); break;
      default: x = px + (qP == 1 ? 256 * lP : 256) + (qW == 3 ? 256 * (lW - 1) : 0); break;
    }
    const i32 cellX = x >> 8, cellY = y >> 8;
    const u8 d = w.owner->angles.values[0];
    const CCellRect foot = GetFootprintRectAt(w.owner->GetFootprintCode(d), cellX, cellY);
    bool ready = x >= 1 && y >= 1 && x <= 0xFFFF && y <= 0xFFFF && level.rect.Contains(cellX, cellY) &&
                 foot.x0 >= level.rect.x0 && foot.y0 >= level.rect.y0 && foot.x1 <= level.rect.x1 &&
                 foot.y1 <= level.rect.y1;
    for (i32 fy = foot.y0; ready && fy < foot.y1; ++fy)
      for (i32 fx = foot.x0; ready && fx < foot.x1; ++fx)
        if (!FindRailroadAt(fx, fy, owner->position.Layer(), d)) ready = false;
    // Stopping the walk keeps the order of the train, since a later wagon cannot be placed before
    // this one.
    if (!ready) {
      waiting = true;
      return false;
    }
    w.PlaceOnTrack(cellX, cellY, owner->position.Layer(), d, false);
    const CMapPos at{u16(x), u16(y), w.owner->position.z};
    // PlaceOnTrack takes whole cells, so the fine position is set again to keep the exact distance
    // to the wagon in front. The height found on the rail stays.
    w.owner->SetPosition(at, w.owner->angles, 3);
    previous = w.owner;
    return true;
  });
  return waiting ? 1 : 0;
}
