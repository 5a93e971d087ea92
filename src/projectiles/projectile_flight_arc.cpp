// The one-phase routines: arcs whose pitch drops at a constant rate, the fall, the line.
#include "projectiles/projectile.h"

#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "projectiles/shot_geometry.h"
#include "projectiles/shot_probe.h"

// Moves shots that follow an arc, drop straight down or fly a fixed line. The arc and shell
// routines step fine through ArcStep, which stops the pitch at straight down (192, or -64 signed),
// and then probe before moving. The fall and the line step position directly and compare it with
// the floor height, so they use velocity or speed in whole map units, not in 1/256 units.
CByte3 CProjectile::ArcStep() {
  pitch16 -= pitchRate;
  u8 p = u8(pitch16 >> 16);
  if (i8(p) < -64) {
    p = 192;
    pitch16 = i32(192u << 16);
    pitchRate = 0;
  }
  fine[0] += velocity[0];
  fine[1] += velocity[1];
  const i32 dz = RndSin(pathSpeed, p);
  velocity[2] = dz;
  fine[2] += dz;
  return CByte3{{angles.values[0], u8(Elevation(dz, horizontalSpeed)), 0}};
}

void CProjectile::ReaimOnArc(const CByte3& display) {
  // angles still holds the last tick's pitch here, so the sign change marks the top of the arc.
  // This must run before MoveTo overwrites angles, or the top would go unnoticed.
  if (i8(angles.values[1]) >= 0 && i8(display.values[1]) < 0) AimArcAtTargetPoint();
  if (reaimPending && distanceLeft < initialDistance / 3) {
    reaimPending = 0;
    AimArcAtTargetPoint();
  }
}

void CProjectile::FlyArc() {
  if (!CountDownLifetime()) return;
  const CByte3 display = ArcStep();
  CProbeRule rule;
  rule.arcFilter = true;
  SteerAndProbe(display, rule);
}

void CProjectile::FlyArcWithReaim() {
  if (!CountDownLifetime()) return;
  const CByte3 display = ArcStep();
  CProbeRule rule;
  rule.tolerance = i8(display.values[1]) >= 1 ? 64 : 0;
  // The next point is taken before the re-aim, so a new aim first shows in the following tick's
  // step.
  const CNewPoint next = NewPointFromFine();
  if (!ProbeAt(next, display, rule)) return;
  distanceLeft -= horizontalSpeed;
  ReaimOnArc(display);
  MoveTo(next.point, display);
}

void CProjectile::FlyShell() {
  if (!CountDownLifetime()) return;
  CByte3 display = angles;
  if (!straight) {
    display = ArcStep();
    distanceLeft -= horizontalSpeed;
    ReaimOnArc(display);
  } else {
    for (i32 axis = 0; axis < 3; ++axis) fine[axis] += velocity[axis];
  }
  CProbeRule rule;
  rule.tolerance = !straight && i8(display.values[1]) > 0 ? 64 : 0;
  rule.stopWithStored = true;
  SteerAndProbe(display, rule);
}

void CProjectile::EndWithProbe(const CMapPos& below) {
  CObjectRef<CGeneric> hit;
  // The trace result is ignored and only the object found counts; the impact stays at the current
  // position, not at the traced point.
  TraceShotPath(below, hit, nullptr, Speed(), 0, 1);
  if (HasAreaFlag())
    Explode(hit.Get(), position, angles);
  else if (hit)
    HitObject(hit.Get(), position, angles);
  else
    HitGround(position);
}

void CProjectile::FlyFall() {
  // A speed of 0 still falls by 1 per tick, so the fall comes to an end.
  const i32 step = Speed() > 0 ? Speed() : 1;
  const i32 height = position.Height() - step;
  CMapPos next = position;
  // The level bits are kept and only the height part is lowered.
  next.z = u16((position.z & 0xE000) | (height > 0 ? height : 0));
  // The height before it is held at 0 decides, so that a fall onto a floor of 0 ends too.
  if (height >= GetCellFloorHeight(next.CellX(), next.CellY(), next.Layer())) {
    MoveTo(next, angles);
    return;
  }
  angles.values[1] = 192;
  EndWithProbe(next);
}

void CProjectile::FlyLine() {
  if (!CountDownLifetime()) return;
  const i32 x = i32(position.x) + velocity[0];
  const i32 y = i32(position.y) + velocity[1];
  i32 z = i32(position.z) + velocity[2];
  if (z < 0 || (z & 0x8000)) z = 0;
  if (x < 0 || x > 0xFFFF || y < 0 || y > 0xFFFF) {
    EndAtPosition();
    return;
  }
  const CMapPos next{u16(x), u16(y), u16(z)};
  const bool newCell = next.CellX() != position.CellX() || next.CellY() != position.CellY();
  // Leaving the 16-bit map ends with an impact at the last position, but entering a cell outside
  // the current world removes the shot without one.
  if (newCell && (!currentWorld || !currentWorld->ContainsCell(next.CellX(), next.CellY()))) {
    Remove(0, nullptr);
    return;
  }
  const i32 floor = GetCellFloorHeight(next.CellX(), next.CellY(), 0);
  // Ends within one step of the floor, so that the next step cannot pass through it.
  if (i32(next.z) < floor + Speed()) {
    SetPosition(next, angles, 3);
    EndAtPosition();
    return;
  }
  MoveTo(next, angles);
}
