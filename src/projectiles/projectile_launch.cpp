// Launches: at a point, at an object and one of its parts, from a point as an explosion, on
// a target over time, beams held by their weapon, the two strikes, and the search for a new
// airborne target.
#include "projectiles/projectile.h"

#include "effects/mine.h"
#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "gamedata/record_values.h"
#include "gamedata/worlds.h"
#include "projectiles/shot_geometry.h"
#include "projectiles/shot_kinematics.h"
#include "projectiles/shot_targets.h"

namespace {

// Half a cell, since a cell spans 256 units. A phase 2 beam ends this far short of its target
// unless a separate point on a building was chosen.
constexpr i32 kBeamPullBack = 128;
constexpr u32 kRecordNotRetargeted = 8;

CMapPos PartPosition(CGeneric& object, i32 part) {
  CMapPos at;
  object.GetPositionFor(part, &at);
  return at;
}

}  // namespace

// Starts the flight to a fixed point through the start routine of the flight type. It drops
// trackedTarget first, so a caller that wants the object followed has to set it again afterwards,
// as LaunchAt does. The result is 1 even for a type without a case here.
i32 CProjectile::Launch(const CMapPos& target) {
  targetPoint = target;
  trackedTarget.Release();
  switch (flightType) {
    case 1: HitGround(targetPoint); break;
    case 2: StartShell(); break;
    case 4: StartVerticalClimb(); break;
    case 5: StartClimb(); break;
    case 7: StartScattered(); break;
    case 8: StartArc(); break;
    case 11: StartLine(); break;
    case 3:
    case 6:
      // LaunchAt reads variant 1 on a type 3 shot as one that flies to a point even when a target
      // is given.
      flightVariant = 1;
      SelectFlightRoutine(flightType);
      StartSteeredAtPoint();
      break;
    case 10:
    case 13: {
      flightPhase = 1;
      SpawnImpactEffect(nullptr, targetPoint, 0, 0);
      CObjectRef<CMine> mine;
      // The search goes by cell, so the distance test must still reject a mine that lies
      // kMineReach or more from the exact point.
      if (FindMineAt(targetPoint.CellX(), targetPoint.CellY(), targetPoint.Layer(), mine) &&
          ShotDistance3(mine->position, targetPoint) < kMineReach) {
        mine->ShowTo(GetVisibleMask());
        mine->TakeDamageFrom(this, targetPoint, angles, -1, hullDamage, crewDamage,
                             RecordField(kFieldArmourPiercing), 1, -1);
      }
      break;
    }
    default: break;
  }
  return 1;
}

// Types 3 (except variant 1) and 6 steer at a given target from the start, type 1 hits at once and
// type 7 scatters whatever the target. The rest go through Launch, to the position of the part or,
// without a target, to the point already in targetPoint.
i32 CProjectile::LaunchAt(CMapObject* target, i32 part) {
  targetPart = u8(part);
  CObjectRef<CMapObject> held(target);
  if (flightType == 1) {
    if (target) targetPoint = PartPosition(*target, part);
    HitObject(target, targetPoint, angles);
  } else if (flightType == 3 && flightVariant != 1 && target) {
    trackedTarget.Reset(target);
    targetPoint = PartPosition(*target, part);
    reaimCountdown = flightVariant == 2 ? 8 : flightVariant == 3 ? 4 : 1;
    StartSteeredAtObject();
  } else if (flightType == 6 && target) {
    trackedTarget.Reset(target);
    targetPoint = PartPosition(*target, part);
    StartSteeredAtObject();
    // Whole steps needed to cross one cell: speed 60 gives 256 / 60 = 4, and a speed above 256
    // gives 0. The test keeps a speed of 0 out of the division.
    reaimCountdown = Speed() > 0 ? i32(256u / u32(Speed())) : 0;
  } else if (flightType == 7) {
    StartScattered();
    if (target && IsOfClass(target->GetClassId(), kClassProjectile)) {
      CProjectile& lured = static_cast<CProjectile&>(*target);
      // The targeted projectile is turned onto this shot: it tracks it, aims at its present
      // position and changes flight routine. Variant 1 must become 2 here, with no countdown left.
      lured.trackedTarget.Reset(this);
      lured.targetPoint = position;
      lured.flightType = kFlightLured;
      lured.SelectFlightRoutine(kFlightLured);
      if (lured.flightVariant == 1) {
        lured.flightVariant = 2;
        lured.reaimCountdown = 0;
      }
    }
  } else {
    const CMapPos at = target ? PartPosition(*target, part) : targetPoint;
    Launch(at);
    // Has to follow Launch, which releases trackedTarget.
    trackedTarget.Reset(target);
  }
  const i32 mode = RecordField(kFieldWarningMode) & 3;
  if (target && mode != 0 && flightType != 4 && flightType != 5) {
    const u8 answer = ::WarnOfIncoming(*target, mode);
    // An answer with bit 1 set is stored as 0: 1 stays 1, while 2 and 3 both become 0.
    warningAnswer = (answer & 2) ? 0 : answer;
  }
  return 1;
}

// Explodes on the spot without flying. There is no shooter or player, so the damage comes straight
// from the record and must be loaded before Explode.
i32 CProjectile::LaunchFromPoint(const CMapPos& at, const CByte3& direction) {
  SetLifetime(1);
  salvoIndex = 0;
  shooter.Release();
  player = nullptr;
  hullDamage = RecordField(kFieldHullDamage);
  crewDamage = RecordField(kFieldCrewDamage);
  SetPosition(at, direction, 1);
  Explode(nullptr, at, direction);
  return 1;
}

i32 CProjectile::AttachToTarget(CMapObject* target, const CMapPos& point, i32 part,
                                i32 modeFlag) {
  targetPart = u8(part);
  targetPoint = point;
  trackedTarget.Reset(target);
  flightPhase = modeFlag ? 2 : 1;
  return 1;
}

// Moves the point back towards the shot in the horizontal plane and leaves its height alone.
// Forward is x + sin, y - cos, so the signs are reversed here: a point due east at x 1000, pulled
// back 128, ends at x 872.
CMapPos CProjectile::PulledBack(CMapPos point, i32 distance) const {
  const u8 a = Heading(i32(point.x) - position.x, i32(point.y) - position.y);
  point.x = u16(point.x - RndSin(distance, a));
  point.y = u16(point.y + RndCos(distance, a));
  return point;
}

// The beam aims at the part, except on a building whose part lies more than 256 units from the
// given point; there the point itself is kept. In phase 2 distanceLeft holds the gap between part
// and beam end, which UpdateBeamTarget applies again as the target moves.
i32 CProjectile::SetBeamTarget(CMapObject* target, const CMapPos& point, i32 part,
                               i32 modeFlag) {
  targetPart = u8(part);
  trackedTarget.Reset(target);
  const CMapPos at = target ? PartPosition(*target, part) : point;
  const bool usePoint = target && IsOfClass(target->GetClassId(), kClassBuilding) &&
                        ShotDistance3(at, point) > 256;
  targetPoint = usePoint ? point : at;
  if (!modeFlag) {
    flightPhase = 1;
    return 1;
  }
  flightPhase = 2;
  if (usePoint) {
    distanceLeft = ShotDistance2(at, targetPoint);
  } else {
    distanceLeft = kBeamPullBack;
    targetPoint = PulledBack(targetPoint, kBeamPullBack);
  }
  return 1;
}

// Without a tracked target the last targetPoint stays in force.
void CProjectile::UpdateBeamTarget() {
  if (!trackedTarget) return;
  const CMapPos at = PartPosition(*trackedTarget, targetPart);
  targetPoint = flightPhase == 2 ? PulledBack(at, distanceLeft) : at;
}

void CProjectile::FollowMuzzle(const CMapPos& at, const CByte3& direction) {
  if (IsInBlockGrid()) SetPosition(at, direction, 3);
}

void CProjectile::StopBeam() {
  if (!IsInBlockGrid()) return;
  SetLifetime(1);
  hullDealt = hullDamage;
  crewDealt = crewDamage;
}

// Shared first half of both strikes. The strike is visible to the players present in the target's
// block and to the owner's friends; a null owner adds nobody. The distance is passed to Aim in
// whole cells.
void CProjectile::PrepareStrike(const CMapPos& target, CObjectOwner* owner, i32 distance) {
  targetPoint = target;
  trackedTarget.Release();
  const u16 presence = cellMaps.blockPlayerMask[BlockIndex((target.BlockX()) & 63, (target.BlockY()) & 63)];
  SetVisibleMask(u16(presence | (owner ? owner->friendMask : 0)));
  Aim(0, 0, distance >> 8, nullptr, 0, 0);
}

void CProjectile::FinishStrike(const CMapPos& start, u8 yaw, u8 pitch, CObjectOwner* owner,
                               i32 flag, i32 phase) {
  SetPosition(start, CByte3{{yaw, pitch, 0}}, 1);
  warningAnswer = 0;
  flightPhase = phase;
  if (flag) player = owner;
  SetFlagByte(0x10);
  SpawnTailEffect();
}

// Flies in a straight line at constant speed, so it needs the true distance and not the octagonal
// one. The sum of squares can exceed 32 bits and is built in 64.
void CProjectile::LaunchStrike(const CMapPos& start, const CMapPos& target, CObjectOwner* owner,
                               i32 flag) {
  flightType = 4;
  SelectFlightRoutine(4);
  climbState = 0;
  const i32 dx = i32(target.x) - start.x;
  const i32 dy = i32(target.y) - start.y;
  const i32 dz = i32(target.z) - start.z;
  const u32 d = IntegerRoot(u64(i64(dx) * dx) + u64(i64(dy) * dy) + u64(i64(dz) * dz));
  PrepareStrike(target, owner, i32(d));
  const u8 yaw = Heading(dx, dy);
  const u8 pitch = u8(Elevation(target.Height() - start.Height(), ShotDistance2(start, target)));
  SetFineFrom(fine, start);
  // A strike from its own target has nowhere to fly; it hits where it stands.
  const i64 scale = i64(Speed()) * 256;
  // Each axis gets its share of the speed in 1/256 units. With deltas 300, 400, 0 and speed 50, d
  // is 500 and the velocity 7680, 10240, 0, which is 30 and 40 units a step.
  velocity[0] = d ? i32(dx * scale / d) : 0;
  velocity[1] = d ? i32(dy * scale / d) : 0;
  velocity[2] = d ? i32(dz * scale / d) : 0;
  // StartVerticalClimb sets phase 4 for this flight type; a strike enters at phase 5 instead.
  FinishStrike(start, yaw, pitch, owner, flag, 5);
  if (d == 0) EndAtPosition();
}

void CProjectile::LaunchLowStrike(const CMapPos& start, const CMapPos& target,
                                  CObjectOwner* owner, i32 flag) {
  flightType = 5;
  SelectFlightRoutine(5);
  const i32 d = ShotDistance3(start, target);
  PrepareStrike(target, owner, d);
  const u8 yaw = Heading(i32(target.x) - start.x, i32(target.y) - start.y);
  SetFineFrom(fine, start);
  angles.values[0] = yaw;
  if (!IsInBlockGrid()) angles.values[1] = 0;
  // Reads the yaw and pitch from angles, so both must be set before this call.
  SetVelocityFromPitch();
  FinishStrike(start, yaw, 0, owner, flag, 8);
  if (d == 0) EndAtPosition();
}

// Finds the nearest airborne flier, on the shot's own level and visible to the shooter's side,
// whose player shares a mask bit with the lost target's player. It returns null when either player
// is missing or both have the same mask.
CMapObject* CProjectile::FindNewTarget(CMapObject* lost) {
  if (!lost || !shooter || !IsAirborneFlier(*lost)) return nullptr;
  CObjectOwner* lostPlayer = lost->GetPlayer();
  CObjectOwner* shooterPlayer = shooter->GetPlayer();
  if (!lostPlayer || !shooterPlayer) return nullptr;
  const u16 m = lostPlayer->friendMask;
  const u16 s = shooterPlayer->friendMask;
  if (m == s || !currentWorld) return nullptr;
  const CCellRect& world = currentWorld->rect;
  const i32 bx = position.BlockX();
  const i32 by = position.BlockY();
  const i32 level = position.Layer();
  CMapObject* best = nullptr;
  i32 bestDistance = 0;
  for (i32 r = -2; r <= 2; ++r) {
    const i32 row = by + r;
    if (row < world.y0 >> 2 || row > (world.y1 - 1) >> 2) continue;
    // floor(sqrt(4 - r * r)): a disc of 1, 3, 5, 3, 1 blocks.
    const i32 half = r == 0 ? 2 : r == -1 || r == 1 ? 1 : 0;
    for (i32 column = bx - half; column <= bx + half; ++column) {
      if (column < world.x0 >> 2 || column > (world.x1 - 1) >> 2) continue;
      if (!IsBlockOnMap(column, row)) continue;
      // Skips a block where none of those players is present, before its object list is walked.
      if (!(cellMaps.blockPlayerMask[BlockIndex(column, row)] & m)) continue;
      WalkBlockList(BlockIndex(column, row), [&](CObjectBase* entry) {
        CMapObject* t = TopMapObject(entry);
        if (!t || !t->GetPlayer() || !(t->GetPlayer()->friendMask & m)) return;
        if (!IsAirborneFlier(*t) || !t->IsVisibleTo(s)) return;
        if (RecordValue(*t, kValueRecordFlags) & kRecordNotRetargeted) return;
        if (t->position.Layer() != level) return;
        const i32 d = ShotDistance3(position, t->position);
        // The strict comparison keeps the first one found when distances are equal.
        if (!best || d < bestDistance) {
          best = t;
          bestDistance = d;
        }
      });
    }
  }
  return best;
}
