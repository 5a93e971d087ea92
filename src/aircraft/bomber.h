// CBomber: the aircraft a strike calls in. It enters in the air, flies over a target and
// leaves again: a straight run releasing bombs over the target area, a circling flight that
// drops nothing, or a paratroop drop (bomber_paradrop.cpp). Its position runs in 1/65536 cells
// on straight runs; StepForward and ScanTerrainAhead are the flight mechanics of every mode.
#pragma once

#include "aircraft/aircraft.h"
#include "core/base_objects.h"
#include "platform/types.h"

// Bomber record words (speed is the family's word 86).
inline constexpr i32 kBomberValueBombs = 88;
inline constexpr i32 kBomberValueApproach = 89;
inline constexpr i32 kBomberValueAltitude = 90;
inline constexpr i32 kBomberValueCrewRecord = 92;
// Mesh slot the bombs and jumpers leave from.
inline constexpr i32 kBomberDropSlot = 56;

enum BomberFlightState : i32 {
  kFlightApproach = 0,
  kFlightOverTarget = 1,
  kFlightLeaving = 2,
  kFlightToCircle = 3,
  kFlightCircling = 4,
  kFlightLeavingCircle = 5,
};

// One turn of the circle's heading accumulator (16.16 on a byte heading).
inline constexpr i32 kCircleFullTurn = 1 << 24;
// A number of rounds beyond this would overflow the turn to fly.
inline constexpr i32 kCircleMaxRounds = 127;
inline constexpr i32 kCircleMinRadius = 256;

class CBomber : public CAircraft {
 public:
  u32 GetClassId() const override { return kClassBomber; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  i32 Tick(u32 tickFlags) override;
  void NotifyDestroyed(i32 report, CObjectOwner* argument) override;

  // A straight run from start over target (fine positions), releasing bombs of the record
  // over an area width cells wide; no bombs with a width and rounds circles instead.
  void StartBombingRun(const CMapPos& start, const CMapPos& target, i32 projectile, i32 bombs,
                       i32 width, i32 rounds, i32 echelon);
  void StartCircling(const CMapPos& start, const CMapPos& target, i32 projectile, i32 bombs,
                     i32 width, i32 rounds);
  // A straight run that drops the humans of the troop record's crew seats one by one.
  void StartParadrop(const CMapPos& start, const CMapPos& target, i32 troops, u32 purchase);

  // The next position along heading and pitch at the record's speed, clamped into the level
  // rectangle and raised to the ground: 1, or 0 when it was clamped.
  i32 StepForward(const CMapPos& from, const CByte3& turn, CMapPos* out);
  // The pitch needed to clear the ground ahead on three probe lines (-64 when nothing rises).
  void ScanTerrainAhead(const CMapPos& from, u8 heading, i32 range, i32* need);

  // One tick of each circling state: 0 ends the flight.
  u32 FlyToCircle();
  u32 FlyCircle();
  u32 LeaveCircle();
  // The paratroop logic of a straight-run tick, and one jump.
  void UpdateParadrop();
  void DropParatrooper();

  i32 projectileRecord = -1;
  i32 bombsLeft = 0;
  CMapPos target;
  i32 flightState = kFlightApproach;
  i32 runWidth = 0;
  i32 releaseCountdown = -1;
  i32 releaseInterval = -1;
  i32 echelonOffset = 0;
  i32 fixedX = 0;
  i32 fixedY = 0;
  i32 fixedZ = 0;
  i32 velocityX = 0;
  i32 velocityY = 0;
  i32 velocityZ = 0;
  CMapPos circleEntry;
  i32 approachTicks = 0;
  u32 circleHeading = 0;
  i32 turnRate = 0;
  i32 turnDone = 0;
  i32 turnTotal = 0;
  u32 paradrop = 0;
  i32 troopRecord = -1;
  i32 troopCount = 0;
  i32 nextTroop = 0;
  i32 paradropGroup = -1;
  u32 purchaseFlag = 0;

 private:
  // Heading, visible-to mask, placing and fixed position of a straight run's start.
  void EnterStraightRun(const CMapPos& start);
  // Heading {heading, pitch, roll} placed: the visible-to mask of the entry block, the grid.
  void EnterAt(const CMapPos& start, u8 heading);
  i32 FlyStraight();
  void ReleaseBomb();
  // Raises or lowers the pitch by the rule of every flight mode.
  void ApplyPitchRule(i32 need);
  // One step along the current angles, moved to.
  void StepAndMove();
  // The paratrooper of the human record created for the owner at the drop slot, started and
  // joined to the drop's group; offset k moves the k-th bail-out parachute aside.
  bool LaunchParatrooper(i32 humanRecord, const CMapPos& targetCell, i32 k, u32 purchase);
};

// The two points where the tangents from a point touch the circle around centre; the radius
// is kept within 0..D, so a point inside the circle gets tangents of length 0.
void GetCircleTangentPoints(const CMapPos& from, const CMapPos& centre, i32 radius,
                            CMapPos* first, CMapPos* second);
// The ground height the flights keep above: the level-0 floor of the cell, 2048 off the map.
i32 FlightGroundHeight(i32 x, i32 y);
