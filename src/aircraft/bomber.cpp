// The bomber's stream form, its tick, the straight run with its release rule, and the step
// and look-ahead that every flight mode uses.
#include "aircraft/bomber.h"

#include <algorithm>
#include <cmath>

#include "core/direction_math.h"
#include "core/random.h"
#include "core/transfer.h"
#include "gamedata/parameter_streams.h"
#include "gamedata/terrain_queries.h"
#include "projectiles/projectile.h"

namespace {

// StepForward caps the height here before it raises a step to the ground.
constexpr u16 kHighestFlightZ = 0x1FFF;
constexpr i32 kProbeLineOffset = 512;
// All the distances here are fine units, 256 to a cell. Samples thus lie half a cell apart, and a
// look-ahead of 1024 gives seven of them per line, at 128 to 896.
constexpr i32 kProbeStep = 128;
constexpr i32 kClearance = 512;
constexpr i32 kUpperLevelGround = 2048;
constexpr i32 kLookAhead = 1024;
constexpr i8 kMaxRoll = 24;

// Save and Load both run through this list, so its order is the stream layout: a field moved or
// added here changes both directions at once.
void TransferBomber(CTransfer& t, CBomber& b) {
  TransferRecordId(t, b.projectileRecord);
  t.U32(b.bombsLeft).Position(b.target).U32(b.flightState).U32(b.runWidth);
  t.U32(b.releaseCountdown).U32(b.releaseInterval).U32(b.echelonOffset);
  t.U32(b.fixedX).U32(b.fixedY).U32(b.fixedZ).U32(b.velocityX).U32(b.velocityY).U32(b.velocityZ);
  t.Position(b.circleEntry).U32(b.approachTicks).U32(b.circleHeading).U32(b.turnRate);
  t.U32(b.turnDone).U32(b.turnTotal).U32(b.paradrop);
  TransferRecordId(t, b.troopRecord);
  t.U32(b.troopCount).U32(b.nextTroop).U32(b.paradropGroup).U32(b.purchaseFlag);
}

// The upper bound is exclusive. With high 64, a coordinate of 16500 is cell 64 and becomes 63 *
// 256 + 128 = 16256, while a coordinate in range keeps its fraction. The flag is set but not
// cleared, so one flag can serve both axes.
i32 ClampCellCentre(i32 fine, i32 low, i32 high, bool* clamped) {
  const i32 cell = fine >> 8;
  if (cell < low) {
    *clamped = true;
    return (low << 8) | 128;
  }
  if (cell >= high) {
    *clamped = true;
    return ((high - 1) << 8) | 128;
  }
  return fine;
}

// A script's width, in cells, as the run's width in fine units: a width of 0 is one cell, and
// a width wider than any map is the map's, since the product would not fit 32 bits from 2^23
// cells on and the run would release nothing.
constexpr i64 kWidestRun = i64(kMapSize) * 256 * 2;
i32 RunWidthOf(i32 width) {
  const i64 fine = std::clamp(i64(width) * 256, -kWidestRun, kWidestRun);
  return fine != 0 ? i32(fine) : 256;
}

i8 RollTowardsZero(i8 roll) { return roll > 0 ? i8(roll - 1) : roll < 0 ? i8(roll + 1) : roll; }

}  // namespace

i32 FlightGroundHeight(i32 x, i32 y) {
  if (!IsCellOnMap(x, y)) return kUpperLevelGround;
  return GetCellFloorHeight(x, y, 0);
}

bool CBomber::Save(CStream& stream) {
  if (!CAircraft::Save(stream)) return false;
  WriteForm(stream, *this, TransferBomber);
  return true;
}

bool CBomber::Load(CStream& stream) {
  if (!CAircraft::Load(stream)) return false;
  ReadForm(stream, *this, TransferBomber);
  return true;
}

// The owner's bit is added to the mask of the entry block, so a player sees its own bomber even
// where it sees nothing else.
void CBomber::EnterAt(const CMapPos& start, u8 heading) {
  const u16 own = player ? player->GetPlayerBit() : 0;
  SetVisibleMask(u16(BlockPlayersAt(start) | own));
  PlaceAt(start, CByte3{{heading, 0, 0}});
  SetFlagByte(kFlagByteFlying);
}

// The target must be set before this call, since heading and velocity both point at it. Positions
// gain eight more fraction bits here, which lets slow or slanting runs advance by parts of a fine
// unit.
void CBomber::EnterStraightRun(const CMapPos& start) {
  EnterAt(start, DirectionBetween(start, target));
  fixedX = i32(position.x) * 256;
  fixedY = i32(position.y) * 256;
  fixedZ = i32(position.z) * 256;
  const i32 speed = GetSpeed();
  const i32 dist = EuclideanFineDistance(position, target);
  if (dist >= 1) {
    // Scales the offset to the target to one tick's flight. An offset of 3000 by 4000 at distance
    // 5000 and speed 40 gives 6144 and 8192, which is 24 and 32 fine units, together 40. The
    // product is taken in 64 bits to keep it from overflowing.
    velocityX = i32(i64(i32(target.x) - i32(position.x)) * speed * 256 / dist);
    velocityY = i32(i64(i32(target.y) - i32(position.y)) * speed * 256 / dist);
  } else {
    // A start on the target has no direction and would divide by zero, so each axis gets half the
    // speed.
    velocityX = velocityY = (speed & 0xFFFFFF) * 128;
  }
  velocityZ = 0;
}

void CBomber::StartBombingRun(const CMapPos& start, const CMapPos& aim, i32 projectile,
                              i32 bombs, i32 width, i32 rounds, i32 echelon) {
  target = aim;
  projectileRecord = projectile;
  bombsLeft = bombs;
  if (bombs == 0 && width > 0 && rounds > 0) {
    StartCircling(start, aim, projectile, 0, width, rounds);
    return;
  }
  EnterStraightRun(start);
  runWidth = RunWidthOf(width);
  // The sign is dropped because the offset is later subtracted from the distance at which the
  // bomber is removed.
  echelonOffset = echelon < 0 ? -echelon : echelon;
  // Marks the spacing as not yet worked out; FlyStraight computes it once, when the bomber is
  // close enough.
  releaseInterval = -1;
  flightState = kFlightApproach;
}

i32 CBomber::Tick(u32 tickFlags) {
  if (!COwnedObject::Tick(tickFlags)) return 0;
  AdvanceSpin();
  // Wears off by 10 a tick without going below zero: 25, 15, 5, 0.
  coverLevel = coverLevel >= 11 ? u8(coverLevel - 10) : 0;
  switch (flightState) {
    case kFlightToCircle:
      FlyToCircle();
      return 1;
    case kFlightCircling:
    case kFlightLeavingCircle:
      // The circling functions report the end of the flight with 0 and leave the removal to this
      // place, whereas FlyStraight removes the bomber itself.
      if ((flightState == kFlightCircling ? FlyCircle() : LeaveCircle()) != 0) return 1;
      Remove(0, nullptr);
      return 0;
    default:
      return FlyStraight();
  }
}

// Climbs by 2 a tick but levels off by 1. With need 20 the pitch goes from 0 to 20 in ten ticks
// and then holds until need turns negative. The first test reads the pitch as unsigned, so a
// nose-down pitch such as 250 skips it and recovers through the last branch.
void CBomber::ApplyPitchRule(i32 need) {
  const u8 pitch = angles.values[1];
  if (i32(pitch) < need)
    angles.values[1] = u8(pitch + 2);
  else if (need < 0 && i8(pitch) > 0)
    angles.values[1] = u8(pitch - 1);
  else if (i8(pitch) < 0)
    angles.values[1] = u8(pitch + 1);
}

void CBomber::StepAndMove() {
  CMapPos next;
  StepForward(position, angles, &next);
  MoveTo(next, angles);
}

i32 CBomber::FlyStraight() {
  fixedX += velocityX;
  fixedY += velocityY;
  fixedZ += velocityZ;
  // Shifting by 16 leaves whole cells. The check comes before the move, so the bomber is removed
  // instead of being placed outside the level.
  if (!GetLevelRect().Contains(fixedX >> 16, fixedY >> 16)) {
    Remove(0, nullptr);
    return 0;
  }
  const CMapPos at{u16(fixedX >> 8), u16(fixedY >> 8), position.z};
  const i32 d = OctagonalFineDistance(at, target);
  // The record word is in cells. With 20, the bomber is over the target within 2560 fine units and
  // starts leaving once it is farther than that again.
  const i32 half = i32(RecordValue(*this, kBomberValueApproach)) * 256 / 2;
  if (flightState == kFlightApproach && d < half) flightState = kFlightOverTarget;
  else if (flightState == kFlightOverTarget && d > half) flightState = kFlightLeaving;
  i32 need = 0;
  ScanTerrainAhead(position, angles.values[0], kLookAhead, &need);
  ApplyPitchRule(need);
  angles.values[2] = 0;
  CMapPos step;
  // Just the height of this step is used. The map position comes from the accumulators, so
  // rounding in the step cannot push the run off its line.
  StepForward(position, angles, &step);
  MoveTo(CMapPos{at.x, at.y, step.z}, angles);
  if (paradrop) {
    UpdateParadrop();
    return 1;
  }
  const u32 speed = u32(GetSpeed());
  // The first release comes at a third of the run width from the target. The -1 test makes this
  // calculation happen once per run.
  if (releaseInterval == -1 && d <= runWidth / 3) {
    if (bombsLeft > 1) {
      // Spreads the bombs over two thirds of the width. A width of 3072, 7 bombs and speed 64 give
      // 2048 / 8 / 64 = 4. The first bomb falls in this same tick, and the next ones every fifth
      // tick, because the countdown runs from 4 to 0 before the release.
      releaseInterval = i32(u32((2 * i64(runWidth) / 3) / (i64(bombsLeft) + 1)) / speed);
      releaseCountdown = 0;
    } else {
      // A single bomb waits until the bomber is about over the target: 300 units away at speed 64
      // it falls four ticks later, 44 units short.
      releaseCountdown = releaseInterval = i32(u32(d) / speed);
    }
  }
  if (bombsLeft > 0 && releaseInterval != -1) {
    if (releaseCountdown > 0) {
      --releaseCountdown;
    } else {
      releaseCountdown = releaseInterval;
      ReleaseBomb();
    }
  }
  // Bombs still aboard keep the bomber flying past this distance. A larger echelon offset takes it
  // off the map sooner.
  if (bombsLeft <= 0 && flightState == kFlightLeaving &&
      d > i32(RecordValue(*this, kBomberValueApproach)) * 256 - echelonOffset)
    Remove(0, nullptr);
  return 1;
}

void CBomber::ReleaseBomb() {
  // Counted before the bomb is made, so a bomb that cannot be created is still used up and the run
  // can end.
  --bombsLeft;
  const i32 ground = GetLevel() == 0 ? FlightGroundHeight(GetCellX(), GetCellY()) : kUpperLevelGround;
  CRefPtr<CProjectile> bomb;
  bomb.Attach(new CProjectile);
  if (!bomb || !bomb->InitFromRecord(projectileRecord)) return;
  bomb->SetVisibleMask(GetVisibleMask());
  bomb->Aim(0, 0, i32(position.Height()) - ground, nullptr, 0, 0);
  bomb->SetPosition(position, angles, 3);
  bomb->SetPlayer(player);
  // The aim point lies straight below the bomber, at the same ground height that gave the drop
  // passed to Aim.
  bomb->Launch(CMapPos{position.x, position.y, u16(ground)});
}

i32 CBomber::StepForward(const CMapPos& from, const CByte3& turn, CMapPos* out) {
  const i32 speed = GetSpeed();
  const u8 heading = turn.values[0];
  const u8 pitch = turn.values[1];
  // Pitch splits the speed into climb and ground run, and heading then splits the run into x and
  // y. At speed 64 and pitch 32, an eighth of a turn, climb and run are each about 45.
  const i32 climb = RoundedTableProduct(speed, Sine(pitch));
  const i32 run = RoundedTableProduct(speed, Cosine(pitch));
  const i32 dx = RoundedTableProduct(run, Sine(heading));
  const i32 dy = RoundedTableProduct(run, Cosine(heading));
  u16 z = u16(i32(from.z) + climb);
  // The ceiling comes before the ground test below, so high ground wins over it.
  if (z > kHighestFlightZ) z = kHighestFlightZ;
  const CCellRect rect = GetLevelRect();
  bool clamped = false;
  const i32 x = ClampCellCentre(i32(from.x) + dx, rect.x0, rect.x1, &clamped);
  // Heading 0 points towards smaller y, hence the subtraction.
  const i32 y = ClampCellCentre(i32(from.y) - dy, rect.y0, rect.y1, &clamped);
  const i32 ground = FlightGroundHeight(x >> 8, y >> 8);
  if (z < ground) z = u16(ground);
  *out = CMapPos{u16(x), u16(y), z};
  return clamped ? 0 : 1;
}

// Samples the ground along the heading and on parallel lines two cells to either side, and keeps
// the steepest angle found. Callers hand the result to ApplyPitchRule before they step.
void CBomber::ScanTerrainAhead(const CMapPos& from, u8 heading, i32 range, i32* need) {
  *need = -64;
  const i32 level = from.Layer();
  const i32 z = from.Height();
  const i32 stepX = RoundedTableProduct(kProbeStep, Sine(heading));
  const i32 stepY = -RoundedTableProduct(kProbeStep, Cosine(heading));
  // A quarter turn from the heading gives the direction across the flight.
  const u8 side = u8(heading + 64);
  const i32 sideX = RoundedTableProduct(kProbeLineOffset, Sine(side));
  const i32 sideY = -RoundedTableProduct(kProbeLineOffset, Cosine(side));
  const i32 lineX[3] = {0, -sideX, sideX};
  const i32 lineY[3] = {0, -sideY, sideY};
  const CCellRect rect = GetLevelRect();
  i32 px = from.x;
  i32 py = from.y;
  for (i32 s = kProbeStep; s < range; s += kProbeStep) {
    px += stepX;
    py += stepY;
    for (i32 line = 0; line < 3; ++line) {
      const i32 cx = (px + lineX[line]) >> 8;
      const i32 cy = (py + lineY[line]) >> 8;
      // The first sample outside the level ends the whole scan, side lines included; the steepest
      // angle found so far stands.
      if (!rect.Contains(cx, cy)) return;
      const i32 clearance = kClearance + (level > 0 ? kUpperLevelGround : FlightGroundHeight(cx, cy));
      const i32 e = ElevationOfRise(clearance - z, s);
      if (e > *need) *need = e;
    }
  }
}

void GetCircleTangentPoints(const CMapPos& from, const CMapPos& centre, i32 radius,
                            CMapPos* first, CMapPos* second) {
  const i32 d = EuclideanFineDistance(from, centre);
  const i32 r = radius < 0 ? 0 : radius > d ? d : radius;
  const u8 theta = DirectionBetween(from, centre);
  const i32 length = i32(std::sqrt(double(d) * double(d) - double(r) * double(r)));
  const i32 alpha = TruncatedAngleUnits(std::atan2(double(r), double(length)), 3.1415, 128.0);
  auto along = [&](u8 direction) {
    // Storing through a volatile double rounds the sum to 64 bits before it is cut to an integer,
    // so extra register precision cannot change the coordinate.
    volatile double x = double(from.x) + double(length) * double(Sine(direction));
    volatile double y = double(from.y) - double(length) * double(Cosine(direction));
    return CMapPos{u16(i32(x)), u16(i32(y)), from.z};
  };
  *first = along(u8(theta - alpha));
  *second = along(u8(theta + alpha));
}

void CBomber::StartCircling(const CMapPos& start, const CMapPos& aim, i32 projectile, i32 bombs,
                            i32 width, i32 rounds) {
  target = aim;
  bombsLeft = bombs;
  projectileRecord = projectile;
  const i32 cells = OctagonalFineDistance(start, aim) >> 8;
  // Keeps the start outside the circle: a width of 12 with the target 10 cells away becomes 8.
  if (cells <= width) width = cells - 2;
  const i32 d = EuclideanFineDistance(start, aim);
  i32 radius = width << 8;
  if (radius < kCircleMinRadius) radius = kCircleMinRadius;
  // Comes after the minimum, so for a very near target the distance decides.
  if (radius > d) radius = d;
  runWidth = radius;
  CMapPos first, second;
  GetCircleTangentPoints(start, aim, radius, &first, &second);
  // The parity of the target cell picks the side, so the same target gives the same circle.
  // Tangent and turn must match: the second point lies right of the centre, where circling means
  // turning left, a falling heading.
  const bool even = ((aim.CellX() + aim.CellY()) & 1) == 0;
  circleEntry = even ? second : first;
  const i32 sign = even ? -1 : 1;
  const double chord = double(GetSpeed()) / double(radius > 0 ? radius : 1) / 2.0;
  // One tick's flight is a chord of the circle, and the turn per tick is twice this arcsine.
  // Measuring a half circle as a full turn supplies the doubling. Radius 2048 at speed 64 gives
  // about 83446, or some 201 ticks a round. The limit of 1 keeps the arcsine defined.
  turnRate = sign * TruncatedAngleUnits(std::asin(chord < 1.0 ? chord : 1.0), 3.1415926535,
                                        double(kCircleFullTurn));
  turnDone = 0;
  const i32 turns = rounds < 1 ? 1 : rounds > kCircleMaxRounds ? kCircleMaxRounds : rounds;
  // Half a turn is taken off: 2 rounds make one and a half turns.
  turnTotal = turns * kCircleFullTurn - kCircleFullTurn / 2;
  EnterAt(start, DirectionBetween(start, circleEntry));
  approachTicks = 0;
  flightState = kFlightToCircle;
}

u32 CBomber::FlyToCircle() {
  const u8 wanted = DirectionBetween(position, circleEntry);
  // The signed byte difference picks the shorter way round: heading 250 with 5 wanted gives -11,
  // so the heading rises through 255 to 0. Differences up to 2 are left alone.
  const i8 diff = i8(u8(angles.values[0] - wanted));
  i8 roll = i8(angles.values[2]);
  if (diff > 2) {
    angles.values[0] = u8(angles.values[0] - 1);
    if (roll > -kMaxRoll) --roll;
  } else if (diff < -2) {
    angles.values[0] = u8(angles.values[0] + 1);
    if (roll < kMaxRoll) ++roll;
  } else {
    roll = RollTowardsZero(roll);
  }
  angles.values[2] = u8(roll);
  i32 need = 0;
  ScanTerrainAhead(position, angles.values[0], kLookAhead, &need);
  ApplyPitchRule(need);
  StepAndMove();
  // Three ticks' flight is near enough to start the circle, which takes over the heading as it is
  // at that moment.
  if (OctagonalFineDistance(position, circleEntry) < 3 * GetSpeed()) {
    flightState = kFlightCircling;
    circleHeading = u32(angles.values[0]) << 16;
  }
  ++approachTicks;
  return 1;
}

u32 CBomber::FlyCircle() {
  // Sums the amount turned whatever its direction, while the heading accumulator may wrap freely,
  // as its top byte is cut off below.
  turnDone += turnRate < 0 ? -turnRate : turnRate;
  circleHeading += u32(turnRate);
  angles.values[0] = u8(circleHeading >> 16);
  i8 roll = i8(angles.values[2]);
  if (turnRate < 0 && roll > -kMaxRoll) --roll;
  else if (turnRate > 0 && roll < kMaxRoll) ++roll;
  else if (turnRate == 0) roll = RollTowardsZero(roll);
  angles.values[2] = u8(roll);
  i32 need = 0;
  ScanTerrainAhead(position, angles.values[0], kLookAhead, &need);
  ApplyPitchRule(need);
  StepAndMove();
  if (turnDone >= turnTotal) flightState = kFlightLeavingCircle;
  return 1;
}

u32 CBomber::LeaveCircle() {
  // Flies straight on for as many ticks as the approach took: a count of 100 gives 100 steps, and
  // the next call returns 0, on which Tick removes the bomber.
  const i32 before = approachTicks--;
  if (before < 1) return 0;
  angles.values[2] = u8(RollTowardsZero(i8(angles.values[2])));
  i32 need = 0;
  ScanTerrainAhead(position, angles.values[0], kLookAhead, &need);
  ApplyPitchRule(need);
  StepAndMove();
  return 1;
}
