// The train's run: start, the per-tick state machine with acceleration and the braking
// distance, the exact stop on a cell centre, the shuttle hand-over, signals and the running
// effect.
#include "projectiles/train_controller.h"

#include "effects/attached_effect.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/object_services.h"
#include "projectiles/train.h"
#include "projectiles/train_records.h"

namespace {

// ceil(v (v + 1) / 256), at least 1: the cells a train at speed v needs to stop.
i32 BrakingCells(i32 v) {
  // Braking lowers the speed by one every second tick, so the way to rest is about 2 (1 + ... + v)
  // = v (v + 1) fine units, with 256 units to a cell. Adding 255 rounds up: v = 15 gives 240 and
  // one cell, v = 16 gives 272 and two.
  const i32 cells = (v * (v + 1) + 255) / 256;
  // At speed 0 the quotient is 0, and a scan over no cells would report clear track without
  // looking at any.
  return cells < 1 ? 1 : cells;
}

// How far the fine position p lies before the centre of cell c along a heading.
i32 DistanceToCentre(i32 heading, i32 fx, i32 fy, i32 cx, i32 cy) {
  // Headings 0 to 3 run towards lower y, higher x, higher y and lower x. The result turns negative
  // once the centre is passed: heading 1 with cx = 10 has its centre at 2688, so fx = 2600 gives
  // 88 and fx = 2700 gives -12.
  switch (heading) {
    case 0: return fy - (256 * cy + 128);
    case 1: return 256 * cx + 128 - fx;
    case 2: return 256 * cy + 128 - fy;
    default: return fx - (256 * cx + 128);
  }
}

// The fraction left before the centre of the present cell along a heading.
i32 FractionBeforeCentre(i32 heading, const CMapPos& at) {
  switch (heading) {
    case 0: return (at.y & 255) - 128;
    case 1: return 128 - (at.x & 255);
    case 2: return 128 - (at.y & 255);
    default: return (at.x & 255) - 128;
  }
}

}  // namespace

bool CTrainController::CanStart() {
  if (!IsLocomotive() || state != kTrainIdle) return false;
  const i32 q = FacingQuadrant();
  // Facing quadrant 0 or 3 the wagon ahead would hang on linkNW, otherwise on linkSE. A locomotive
  // with a wagon in front of it may not start.
  if ((q == 0 || q == 3) ? linkNW.Get() != nullptr : linkSE.Get() != nullptr) return false;
  return ScanTrackAhead(1, q).result == kScanClear;
}

i32 CTrainController::Start(i32 tx, i32 ty, i32 mode, i32 param) {
  if (!owner || !HasDriver() || !owner->IsActive() || !owner->IsInBlockGrid() || !CanStart())
    return 0;
  const i32 q = FacingQuadrant();
  // A target names the cell that the front end is to reach, while the run is measured at the
  // owner's position, so it is pulled back by anchorToEnd. With q = 1, x = 10 and a = 1, tx = 20
  // becomes 19, and anything below 11 is refused. Up to here a refusal has changed no field.
  if (tx != -1) {
    const i32 x = owner->position.CellX(), y = owner->position.CellY(), a = anchorToEnd;
    switch (q) {
      case 0: ty += a; if (ty > y - a) return 0; break;
      case 1: tx -= a; if (tx < x + a) return 0; break;
      case 2: ty -= a; if (ty < y + a) return 0; break;
      default: tx += a; if (tx > x - a) return 0; break;
    }
  }
  targetX = tx;
  targetY = ty;
  routeMode = mode;
  routeParam = param;
  heading = q;
  state = kTrainRunning;
  owner->SetFlagByte(kTrainMovingBit);
  SetRunningEffect(true);
  timer = 0;
  CTrainController* last = this;
  // Followers give up any route of their own and take the leader's heading. The walk also leaves
  // the rearmost wagon in last, or this controller if there are no wagons.
  ForEachTrailWagon(owner, q, [&](CTrainController& w) {
    w.routeMode = kRouteNone;
    w.routeParam = 0;
    w.heading = q;
    w.targetX = w.targetY = w.returnX = w.returnY = -1;
    w.state = kTrainFollowing;
    w.owner->SetFlagByte(kTrainMovingBit);
    w.SetRunningEffect(true);
    last = &w;
    return true;
  });
  returnX = returnY = -1;
  // The way back ends where the rear of the train stands now: a last wagon at x = 5 with b = 1 and
  // heading 1 gives 4. Without a target the return stays -1, and the shuttle runs to the end of
  // the rails both ways.
  if (mode == kRouteShuttle && (targetX != -1 || targetY != -1)) {
    const i32 lx = last->owner->position.CellX(), ly = last->owner->position.CellY();
    const i32 b = last->anchorToEnd;
    returnX = lx - kHeadingDx[q] * b;
    returnY = ly - kHeadingDy[q] * b;
  }
  return 1;
}

i32 CTrainController::Stop() {
  if (!IsLocomotive() || state != kTrainRunning) return 0;
  state = kTrainBraking;
  // Leaving shuttle mode here keeps HandOverShuttle from sending the train back once it has
  // halted.
  routeMode = kRouteToTarget;
  timer = 0;
  return 1;
}

void CTrainController::Signal() {
  const u32 now = CurrentGameTick();
  // TickRunning asks again on each tick that finds a taken cell ahead, so requests inside the gap
  // are dropped.
  if (now <= lastSignalTick + kTrainSignalGap) return;
  lastSignalTick = now;
  owner->SetFlagByteStamped(kTrainSignalBit);
}

void CTrainController::Brake() {
  state = kTrainBraking;
  // With the timer at 0 the next braking tick lowers the speed at once.
  timer = 0;
}

i32 CTrainController::Tick() {
  if (!owner) return 1;
  // The timer has a different job in each state: the shuttle's wait when idle, the gap between
  // speed steps when running or braking, the sinking count when derailed. Following and off-map
  // wagons do nothing here, since their locomotive moves them.
  switch (state) {
    case kTrainIdle:
      // A shuttle gets one attempt when its wait is over. If Start refuses, the route is dropped
      // and not tried again.
      if (routeMode == kRouteShuttle && --timer < 1 &&
          !Start(targetX, targetY, kRouteShuttle, routeParam))
        ClearRoute();
      return 1;
    case kTrainRunning: return TickRunning() ? 1 : 0;
    case kTrainBraking: return TickBraking() ? 1 : 0;
    case kTrainDerailed: return TickDerailed() ? 1 : 0;
    default: return 1;
  }
}

bool CTrainController::TickRunning() {
  const i32 v = speed;
  const CTrackScan scan = ScanTrackAhead(BrakingCells(v), heading);
  if (scan.occupied) Signal();
  if (routeMode == kRouteLeaveOnce || routeMode == kRouteLeaveAlways) {
    CLevel* level = FindLevelAt(owner->position.CellX(), owner->position.CellY());
    bool inner = false;
    if (level) {
      const CCellRect& r = level->rect;
      const i32 m = level->borderWidth, x = owner->position.CellX(), y = owner->position.CellY();
      // Strictly inside the border: with x0 = 0, x1 = 64 and m = 4, x must be 5 to 58. Rails that
      // end in there make a leaving train brake, while nearer the edge it runs on until no clear
      // cell is left.
      inner = r.x0 + m < x && x < r.x1 - m - 1 && r.y0 + m < y && y < r.y1 - m - 1;
    }
    if (scan.result == kScanRailsEnd && inner) {
      Signal();
      Brake();
    } else if (scan.result != kScanClear && scan.clear == 0) {
      LeaveMap();
      return false;
    }
  } else if (scan.result == kScanClear) {
    if (targetX != -1 || targetY != -1) {
      const i32 d = DistanceToCentre(heading, owner->position.x, owner->position.y, targetX, targetY);
      if (d <= v * (v + 1)) {
        Signal();
        Brake();
      }
    }
  } else {
    // A target that the rails do not reach ends the shuttle, whereas a shuttle without a target
    // keeps its mode and turns round here.
    if (routeMode == kRouteShuttle && (targetX != -1 || targetY != -1)) routeMode = kRouteToTarget;
    Signal();
    Brake();
  }
  if (state == kTrainRunning && speed < GetMaxSpeed() && --timer < 1) {
    timer = 2;
    ++speed;
  }
  return MoveTrain(speed);
}

bool CTrainController::TickBraking() {
  if (speed < 1) {
    HaltTrain();
    state = kTrainIdle;
    // This must come before ClearRoute, because it reads the route, and after HaltTrain, because
    // the far locomotive has to be idle before it can start.
    HandOverShuttle();
    ClearRoute();
    return true;
  }
  if (--timer < 1) {
    timer = 2;
    --speed;
  }
  i32 step = speed, next = speed;
  // Below speed 6 the train creeps by 5 until the centre is at most 5 units ahead, then takes
  // exactly the rest. With 7 units left it moves 5, then 2, and the next tick halts it.
  if (speed < 6) {
    const i32 before = FractionBeforeCentre(heading, owner->position);
    step = before >= 1 && before <= 5 ? before : 5;
    next = before >= 1 && before <= 5 ? 0 : 5;
  }
  if (!MoveTrain(step)) return false;
  // MoveTrain has written the step into speed, so the value for the next tick can only be set
  // after it.
  speed = next;
  return true;
}

void CTrainController::HandOverShuttle() {
  if (routeMode != kRouteShuttle || !IsLocomotive()) return;
  CTrainController* end = TrainControllerOf(GetChainEnd());
  if (!end || !end->IsLocomotive() || !end->HasDriver()) return;
  const i32 rx = returnX, ry = returnY, param = routeParam;
  end->targetX = rx;
  end->targetY = ry;
  end->routeMode = kRouteShuttle;
  end->routeParam = param;
  end->returnX = end->returnY = -1;
  // The far locomotive waits this many idle ticks before Tick starts it.
  end->timer = param;
  // A single locomotive handed the route to itself; the reset below clears it again.
}

void CTrainController::HaltTrain() {
  state = kTrainIdle;
  owner->ClearFlagByte(kTrainMovingBit);
  SetRunningEffect(false);
  ForEachTrailWagon(owner, heading, [](CTrainController& w) {
    w.state = kTrainIdle;
    w.speed = 0;
    w.owner->ClearFlagByte(kTrainMovingBit);
    w.SetRunningEffect(false);
    return true;
  });
}

void CTrainController::SetRunningEffect(bool on) {
  // An effect that is already running is finished first, also when switching on, so repeated calls
  // do not pile up effects.
  if (CAttachedEffect* effect = static_cast<CAttachedEffect*>(runningEffect.Get())) {
    effect->Finish();
    runningEffect.Release();
  }
  if (!on || !owner) return;
  CObjectMesh* mesh = owner->GetMesh(0);
  const i32 recordValue = ownerIsPassive ? kValuePassiveTrainEffect : kValueTrainEffect;
  const i32 effectId = i32(RecordValue(*owner, recordValue));
  if (!mesh || effectId == -1) return;
  const CMeshPoint slot = mesh->GetPoint(kRunningEffectPoint, owner->angles.values[0]);
  if (slot.x == kUndefinedMeshPoint) return;
  const CMapPos at{u16(owner->position.x + slot.x), u16(owner->position.y + slot.y),
                   u16(owner->position.z + slot.z)};
  CAttachedEffect* effect = CAttachedEffect::Make(effectId, owner->GetVisibleMask(), at, owner->angles);
  if (!effect) return;
  runningEffect.Attach(effect);
  effect->SetFollowingTarget();
  effect->AttachTo(owner);
  effect->SetRepeating();
}
