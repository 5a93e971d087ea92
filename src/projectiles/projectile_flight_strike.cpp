// The strike routines: climb, wait out of sight and dive; and climb, follow the terrain at a
// fixed height and dive. Neither probes in flight: each ends where it meets the floor.
#include "projectiles/projectile.h"

#include <cstdlib>

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "projectiles/shot_geometry.h"
#include "projectiles/shot_kinematics.h"

namespace {

// Runs the strike flights as state machines on flightPhase, with the position kept in fine.
// Climb-and-dive goes from 4, the climb, through 6, the hidden wait, to 5, the dive.
// Terrain-following starts its climb in 7, levels off in 10, cruises in 8, pulls up in 9 and dives
// in 11. Neither counts down the lifetime; they end through EndOnFloor or EndAtPosition.
constexpr i32 kRampTicks = 30;
constexpr u8 kDiveAngle = 44;
constexpr i32 kCruiseAboveGround = 1536;
constexpr i32 kTerrainClearance = 640;
constexpr i32 kLookAhead = 1280;
constexpr u8 kShownFlag = 0x10;

}  // namespace

void CProjectile::EndOnFloor(const CNewPoint& next) {
  // Off the 16-bit map the flight can only end.
  if (next.outside) {
    EndAtPosition();
    return;
  }
  const CMapPos& point = next.point;
  // The height before it is held at 0 decides, so that a floor of 0 ends the flight too.
  const i32 height = next.rawHeight < 0 ? -1 : point.Height();
  if (height < GetCellFloorHeight(point.CellX(), point.CellY(), point.Layer())) {
    EndWithProbe(point);
    return;
  }
  MoveTo(point, angles);
}

void CProjectile::FlyClimbAndDive() {
  if (flightPhase == 4) {
    // A non-zero climbState holds the shot in place for the whole of phase 4.
    if (climbState != 0) return;
    if (waypointSteps < kRampTicks) {
      for (i32 axis = 0; axis < 3; ++axis) fine[axis] += velocity[axis] * waypointSteps / kRampTicks;
      ++waypointSteps;
    }
    for (i32 axis = 0; axis < 3; ++axis) fine[axis] += velocity[axis];
    const CNewPoint next = NewPointFromFine();
    if (next.outside) {
      EndAtPosition();
      return;
    }
    if (next.point.z < cruiseHeight) {
      MoveTo(next.point, angles);
      return;
    }
    // The dive needs a horizontal run of the height difference divided by the tangent of the dive
    // angle. With 5000 to the target and a run of 2000, the waypoint lies 3000 along the way and
    // the wait at speed 100 is 30 ticks. If the target is nearer than the run, the dive starts
    // from the present place with no wait.
    const i32 h = ShotDistance2(position, targetPoint);
    volatile float fall = float(position.Height() - targetPoint.Height()) /
                          Tangent(kDiveAngle);
    const i32 d = RoundHalfEven(fall);
    waypoint = position;
    // The same counter served as the climb ramp and now becomes the wait, so it has to start from
    // 0.
    waypointSteps = 0;
    // A target straight below keeps the cell: there is nothing to fly across.
    if (d < h && h > 0) {
      const i32 speed = Speed() > 0 ? Speed() : 1;
      waypointSteps = i32(u32(h - d) / u32(speed));
      waypoint.x = u16(position.x + i32(i64(i32(targetPoint.x) - position.x) * (h - d) / h));
      waypoint.y = u16(position.y + i32(i64(i32(targetPoint.y) - position.y) * (h - d) / h));
    }
    flightPhase = 6;
    // Only the object is parked at height 0 while hidden; waypoint keeps the real height from
    // which the dive starts.
    SetPosition(CMapPos{waypoint.x, waypoint.y, 0}, angles, 3);
    ClearFlagByte(kShownFlag);
    HideTail();
    return;
  }
  if (flightPhase == 6) {
    if (waypointSteps > 0) {
      --waypointSteps;
      return;
    }
    SetFlagByte(kShownFlag);
    ShowTail();
    const i32 dx = i32(targetPoint.x) - waypoint.x;
    const i32 dy = i32(targetPoint.y) - waypoint.y;
    const i32 dz = i32(targetPoint.z) - waypoint.z;
    angles.values[0] = Heading(dx, dy);
    angles.values[1] =
        u8(Elevation(targetPoint.Height() - waypoint.Height(), ShotDistance2(waypoint, targetPoint)));
    SetFineFrom(fine, waypoint);
    const u32 length = IntegerRoot(u64(i64(dx) * dx) + u64(i64(dy) * dy) + u64(i64(dz) * dz));
    // A waypoint equal to the target has no direction and would divide by zero below.
    if (length == 0) {
      SetPosition(targetPoint, angles, 3);
      EndAtPosition();
      return;
    }
    // Scales the line to one tick's travel in 1/256 units. An offset of 300, 0, -400 has length
    // 500, so speed 50 gives steps of 30 and -40 map units.
    const i64 scale = i64(Speed()) * 256;
    velocity[0] = i32(dx * scale / length);
    velocity[1] = i32(dy * scale / length);
    velocity[2] = i32(dz * scale / length);
    SetPosition(waypoint, angles, 3);
    flightPhase = 5;
    return;
  }
  for (i32 axis = 0; axis < 3; ++axis) fine[axis] += velocity[axis];
  EndOnFloor(NewPointFromFine());
}

void CProjectile::SteerTerrainDive() {
  const i32 run = ShotDistance2(position, targetPoint);
  // Within 256 units, or after the last correction, the pitch is left alone.
  if (run < 256 || !reaimPending) return;
  const i8 goal = Elevation(targetPoint.Height() - position.Height(), run);
  i8 pitch = i8(angles.values[1]);
  // The last correction makes the dive at least 10 units steep and then locks it by clearing
  // reaimPending. Farther out the pitch moves 2 units per tick, from -5 to -7 for a goal of -30.
  if (run < 384) {
    pitch = goal > -10 ? i8(-10) : goal;
    reaimPending = 0;
  } else if (std::abs(goal - pitch) <= 1) {
    pitch = goal;
  } else {
    pitch = i8(pitch + (goal > pitch ? 2 : -2));
  }
  angles.values[1] = u8(pitch);
}

void CProjectile::FlyTerrainFollow() {
  if (flightPhase == 9 && angles.values[1] < 32) angles.values[1] = u8(angles.values[1] + 2);
  if (flightPhase == 10) angles.values[1] = angles.values[1] <= 1 ? 0 : u8(angles.values[1] - 2);
  if (flightPhase == 11) SteerTerrainDive();
  // Phases 7 and 8 keep their velocity; phase 8 is entered from 10 at pitch 0, so what it inherits
  // is level.
  if (flightPhase >= 9) SetVelocityFromPitch();
  for (i32 axis = 0; axis < 3; ++axis) fine[axis] += velocity[axis];
  CNewPoint next = NewPointFromFine();
  const bool capped = next.point.z >= kCruiseCap;
  if (capped) {
    next.point.z = u16(kCruiseCap);
    // fine is held at the cap too, or the excess would build up and delay the later descent.
    fine[2] = kCruiseCap << 8;
  }
  const i32 h = ShotDistance2(next.point, targetPoint);
  // The dive begins once the horizontal distance is smaller than the height difference: 2000 above
  // the target, at less than 2000 away.
  const bool diving = h < std::abs(i32(next.point.z) - i32(targetPoint.z));
  const i32 top = i32(next.point.z) + kTerrainClearance;
  switch (flightPhase) {
    case 7:
      if (capped) {
        flightPhase = 10;
      } else if (diving) {
        flightPhase = 11;
      } else {
        const i32 ground = GroundHeight(next.point.CellX(), next.point.CellY(), next.point.Layer());
        if (i32(next.point.z) - ground >= kCruiseAboveGround) flightPhase = 10;
      }
      break;
    case 8:
    case 9: {
      if (diving) {
        flightPhase = 11;
        break;
      }
      // Looks no farther than the target, so ground beyond it cannot make the shot climb.
      const i32 ahead = GetMaxGroundHeightAhead(next.point, angles.values[0], h < kLookAhead ? h : kLookAhead);
      if (flightPhase == 8 && top < ahead) flightPhase = 9;
      else if (flightPhase == 9 && top >= ahead) flightPhase = 10;
      break;
    }
    case 10:
      if (diving) flightPhase = 11;
      else if (angles.values[1] == 0) flightPhase = 8;
      break;
    default: break;
  }
  EndOnFloor(next);
}
