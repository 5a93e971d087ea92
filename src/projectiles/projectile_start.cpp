// Start kinematics: heading, pitch, fine position, velocity, speeds and distance to go, set
// by the start routine of each flight type and re-run by the routines that re-aim.
#include "projectiles/projectile.h"

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "projectiles/shot_geometry.h"
#include "projectiles/shot_kinematics.h"

namespace {

// Pitch bytes divide the circle into 256 with 64 straight up, so 44 is about 62 degrees.
constexpr i32 kClimbPitch = 44;
constexpr i32 kClimbGain = 4096;

// The deltas and distances every start routine works from.
struct CAimDeltas {
  i32 dx = 0;
  i32 dy = 0;
  i32 dz = 0;
  i32 d3 = 0;
  i32 h = 0;
};

CAimDeltas DeltasBetween(const CMapPos& from, const CMapPos& to) {
  CAimDeltas deltas;
  deltas.dx = i32(to.x) - from.x;
  deltas.dy = i32(to.y) - from.y;
  deltas.dz = to.Height() - from.Height();
  deltas.d3 = ShotDistance3(deltas.dx, deltas.dy, deltas.dz);
  deltas.h = ShotDistance2(deltas.dx, deltas.dy);
  return deltas;
}

// Widens a signed pitch byte to 16.16 fixed point, so that rates can hold fractions: byte 240 is
// -16 and becomes -1048576.
i32 PitchByte16(u8 pitch) { return i32(i8(pitch)) * 65536; }

}  // namespace

i32 StepsFor(i32 distance, i32 speed) {
  const u32 n = u32(distance) / u32(speed > 0 ? speed : 1);
  return n > 1 ? i32(n) : 1;
}

void SetFineFrom(i32 fine[3], const CMapPos& at) {
  fine[0] = i32(at.x) << 8;
  fine[1] = i32(at.y) << 8;
  fine[2] = i32(at.z) << 8;
}

// Spreads the path over n steps and returns n, because callers that fly straight still have to set
// velocity[2]. The pitch rate is twice the gap between pitch and line of sight, divided by n. With
// pitch 20, elevation 4 and 16 steps it is 2 a step, 32 in all; taken off 20 this ends at -12, as
// far below the line as the start was above it.
i32 CProjectile::PlanPath(i32 dx, i32 dy, i32 distance, i32 h, i8 elevation) {
  const i32 n = StepsFor(distance, Speed());
  pitchRate = (pitch16 - i32(elevation) * 65536) * 2 / n;
  pathSpeed = (distance << 8) / n;
  horizontalSpeed = (h << 8) / n;
  velocity[0] = dx * 256 / n;
  velocity[1] = dy * 256 / n;
  return n;
}

void CProjectile::StartShell() {
  const CAimDeltas a = DeltasBetween(position, targetPoint);
  const i8 e = Elevation(a.dz, a.h);
  angles.values[0] = Heading(a.dx, a.dy);
  pitch16 = PitchByte16(angles.values[1]);
  SetFineFrom(fine, position);
  const i32 n = PlanPath(a.dx, a.dy, a.d3, a.h, e);
  const i32 diff = pitch16 - i32(e) * 65536;
  const i32 whole = diff >> 16;
  // A pitch within 2 units of the line of sight is flown as a straight line with a fixed vertical
  // speed; a larger gap leaves the shot to curve.
  if ((whole < 0 ? -whole : whole) < 3) {
    velocity[2] = a.dz * 256 / n;
    straight = 1;
    angles.values[1] = u8(e);
  } else {
    straight = 0;
  }
  // Horizontal distance in 1/256 units, the same scale as horizontalSpeed.
  distanceLeft = initialDistance = a.h << 8;
  SpawnTailEffect();
}

void CProjectile::StartLine() {
  const CAimDeltas a = DeltasBetween(position, targetPoint);
  const i32 n = StepsFor(a.d3, Speed());
  angles.values[0] = Heading(a.dx, a.dy);
  angles.values[1] = u8(Elevation(a.dz, a.h));
  // These are whole units a step, not 1/256 as in the other starts, and the remainder is dropped:
  // 1000 over 3 steps gives 333.
  velocity[0] = a.dx / n;
  velocity[1] = a.dy / n;
  velocity[2] = a.dz / n;
  SpawnTailEffect();
}

void CProjectile::StartSteeredAtObject() {
  pitch16 = PitchByte16(angles.values[1]);
  yaw16 = i32(angles.values[0]) << 16;
  const CAimDeltas a = DeltasBetween(position, targetPoint);
  const i32 t = i32(Heading(a.dx, a.dy)) << 16;
  const i32 half = 128 * 65536;
  // Picks the shorter way round the circle. From yaw 250 to heading 10 the difference is 240, at
  // least 128, so the turn is positive, through 0.
  const bool positive = (t > yaw16 && t - yaw16 < half) || (t <= yaw16 && yaw16 - t >= half);
  yawRate = positive ? yawRateLimit : -yawRateLimit;
  SetFineFrom(fine, position);
  AimAtTargetPoint();
  SpawnTailEffect();
}

void CProjectile::StartSteeredAtPoint() {
  StartSteeredAtObject();
  flightPhase = 1;
  // AimAtTargetPoint has just set distanceLeft, so this copy must come after the start above.
  initialDistance = distanceLeft;
}

// Recomputes the path from the present position and pitch16, so it can run again in flight;
// pitch16 must be valid beforehand. The pitch rate is held within pitchRateLimit either way.
void CProjectile::AimAtTargetPoint() {
  const CAimDeltas a = DeltasBetween(position, targetPoint);
  distanceLeft = a.d3;
  const i8 e = Elevation(a.dz, a.h);
  const i32 diff = pitch16 - i32(e) * 65536;
  const i32 n = PlanPath(a.dx, a.dy, a.d3, a.h, e);
  if (pitchRate > pitchRateLimit) pitchRate = pitchRateLimit;
  if (pitchRate < -pitchRateLimit) pitchRate = -pitchRateLimit;
  const i32 whole = diff >> 16;
  // The shift rounds down, so a fractional gap is treated unevenly: 2.5 counts as 2 and flies
  // straight, -2.5 counts as -3 and does not.
  if ((whole < 0 ? -whole : whole) <= 2) {
    pitchRate = 0;
    straight = 1;
    velocity[2] = a.dz * 256 / n;
    pitch16 = i32(e) * 65536;
  } else {
    straight = 0;
  }
}

void CProjectile::StartArc() {
  const CAimDeltas a = DeltasBetween(position, targetPoint);
  angles.values[0] = Heading(a.dx, a.dy);
  pitch16 = PitchByte16(angles.values[1]);
  SetFineFrom(fine, position);
  distanceLeft = initialDistance = a.h << 8;
  PlanPath(a.dx, a.dy, a.d3, a.h, Elevation(a.dz, a.h));
  SpawnTailEffect();
}

// Replans an arc in flight, keeping the heading and current pitch16. It uses the true distance
// where StartArc uses the octagonal one: for deltas 300, 400, 0 that is 500 against 550.
void CProjectile::AimArcAtTargetPoint() {
  const CAimDeltas a = DeltasBetween(position, targetPoint);
  const i32 d = i32(IntegerRoot(u64(i64(a.dx) * a.dx) + u64(i64(a.dy) * a.dy) +
                                u64(i64(a.dz) * a.dz)));
  distanceLeft = initialDistance = a.h << 8;
  PlanPath(a.dx, a.dy, d, a.h, Elevation(a.dz, a.h));
}

void CProjectile::StartScattered() {
  // The draws go into locals one by one so that their order is fixed; swapping them would give
  // yaw, pitch and reach different values.
  const u32 first = RandomDraw(kRandomGame);
  const u32 second = RandomDraw(kRandomGame);
  const u32 third = RandomDraw(kRandomGame);
  angles.values[0] = u8(angles.values[0] + i32(first & 31) - 16);
  const i32 p = i8(angles.values[1]);
  const i32 q = p + i32(second & 15) - 8;
  // The scatter may not carry the pitch across level flight: 5 with an offset of -8 becomes 0, not
  // -3. A level shot stays level.
  const i32 pitch = (p >= 1 && q < 0) || (p <= 0 && q > 0) || p == 0 ? 0 : q;
  angles.values[1] = u8(pitch);
  // Two, three or four cells. The height below is the ground under the shot itself, not under the
  // new target point.
  const i32 reach = i32((third & 0x7FFF) % 3 + 2) * 256;
  const u8 a = angles.values[0];
  targetPoint.x = u16(position.x + RndSin(reach, a));
  targetPoint.y = u16(position.y - RndCos(reach, a));
  targetPoint.z = u16(GroundHeight(position.CellX(), position.CellY(), position.Layer()));
  pitch16 = pitch * 65536;
  SetFineFrom(fine, position);
  const CAimDeltas deltas = DeltasBetween(position, targetPoint);
  distanceLeft = deltas.d3;
  PlanPath(deltas.dx, deltas.dy, deltas.d3, deltas.h, Elevation(deltas.dz, deltas.h));
  SpawnTailEffect();
}

// Climbs towards a cruise height 4096 above the start, limited by kCruiseCap, at a pitch raised to
// at least 44 so that it gets there before the target.
void CProjectile::StartVerticalClimb() {
  const CAimDeltas a = DeltasBetween(position, targetPoint);
  const u8 heading = Heading(a.dx, a.dy);
  angles.values[0] = heading;
  if (angles.values[1] < kClimbPitch) angles.values[1] = kClimbPitch;
  const i32 start = position.Height();
  const i32 cruise = start + kClimbGain;
  cruiseHeight = u16(cruise < kCruiseCap ? cruise : kCruiseCap);
  SetFineFrom(fine, position);
  const i32 speed = Speed() * 256;
  if (angles.values[1] < 64) {
    const i32 run = a.h - 256;
    const i32 rise = cruiseHeight - start;
    // Horizontal distance covered while climbing to cruise height. The volatile float forces the
    // quotient to be stored at float precision before it is rounded.
    volatile float reach = float(rise) / Tangent(angles.values[1]);
    // When the climb would end past the point one cell before the target, it is steepened to end
    // there. At a horizontal distance of 1280 the run is 1024, and a rise of 4096 needs a pitch of
    // roughly 54. With no run left it goes straight up.
    if (run < RoundHalfEven(reach)) angles.values[1] = run > 0 ? u8(Elevation(rise, run)) : 64;
    const u8 p = angles.values[1];
    velocity[2] = RndSin(speed, p);
    const i32 r = RndCos(speed, p);
    velocity[0] = RndSin(r, heading);
    velocity[1] = -RndCos(r, heading);
  } else {
    velocity[0] = velocity[1] = 0;
    velocity[2] = speed;
  }
  flightPhase = 4;
  waypointSteps = 0;
  climbState = 0;
  SpawnTailEffect();
}

void CProjectile::StartClimb() {
  const CAimDeltas a = DeltasBetween(position, targetPoint);
  angles.values[0] = Heading(a.dx, a.dy);
  SetFineFrom(fine, position);
  if (angles.values[1] < 64) {
    SetVelocityFromPitch();
  } else {
    velocity[0] = velocity[1] = 0;
    velocity[2] = Speed() * 256;
  }
  flightPhase = 7;
  SpawnTailEffect();
}

// Splits the speed into a vertical and a horizontal part, then the latter by yaw. Speed 10 at
// pitch 0 and yaw 64 gives velocity 2560, 0, 0.
void CProjectile::SetVelocityFromPitch() {
  const i32 speed = Speed() * 256;
  const u8 p = angles.values[1];
  const u8 yaw = angles.values[0];
  velocity[2] = RndSin(speed, p);
  horizontalSpeed = RndCos(speed, p);
  velocity[0] = RndSin(horizontalSpeed, yaw);
  velocity[1] = -RndCos(horizontalSpeed, yaw);
}

// The start point itself is not sampled, and the last sample may lie past length: 300 is checked
// at 128, 256 and 384.
i32 GetMaxGroundHeightAhead(const CMapPos& point, u8 direction, i32 length) {
  i32 x = point.x;
  i32 y = point.y;
  i32 highest = 0;
  const i32 level = point.Layer();
  for (i32 walked = 0; walked < length;) {
    walked += 128;
    x += RndSin(128, direction);
    y -= RndCos(128, direction);
    // Must come before GroundHeight, which wraps coordinates and would read the opposite side of
    // the map.
    if (!currentWorld || !currentWorld->ContainsCell(CellOf(x), CellOf(y))) return highest;
    const i32 ground = GroundHeight(CellOf(x), CellOf(y), level);
    if (ground > highest) highest = ground;
  }
  return highest;
}

// Steps back tailLength along the shot's yaw and pitch; a shot without a tail point gives its own
// position.
CMapPos CProjectile::GetTailPoint() const {
  CMapPos point = position;
  if (!hasTailPoint) return point;
  const u8 p = angles.values[1];
  const u8 a = angles.values[0];
  const i32 dz = RndSin(tailLength, p);
  const i32 r = RndCos(tailLength, p);
  point.x = u16(point.x - RndSin(r, a));
  point.y = u16(point.y + RndCos(r, a));
  point.z = u16(point.z - dz);
  return point;
}
