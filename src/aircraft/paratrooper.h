// CParatrooper: one human of a player under a parachute, dropped by a carrier or bailing out
// of a bomber that was shot down. It drifts down with the wind of its start values, plays its
// opening, descent, falling and landing poses, and on touching down joins or forms a human
// squad that walks on to the drop's target cell, or dies. It never becomes a unit itself.
#pragma once

#include "aircraft/aircraft.h"
#include "core/base_objects.h"
#include "humans/human.h"
#include "platform/types.h"

class CHumanSquad;

// Paratrooper record words (word 86, the speed, is the descent under the parachute).
inline constexpr i32 kTrooperValueFreeFall = 88;
inline constexpr i32 kTrooperValueOpening = 89;
inline constexpr i32 kTrooperValueDescent = 91;
inline constexpr i32 kTrooperValueFalling = 93;
inline constexpr i32 kTrooperValueLanding = 95;
inline constexpr i32 kTrooperValueCrash = 97;
inline constexpr i32 kTrooperValueTouchPose = 99;
inline constexpr i32 kTrooperValueImpactPose = 100;
// The carried human's record names the paratrooper it jumps as.
inline constexpr i32 kHumanValueParatrooper = 49;
// The answer of a hit that destroyed the parachute.
inline constexpr i32 kParachuteDestroyed = 0x101;
inline constexpr u16 kNoLandingLevel = 0xFFFF;

enum DescentState : i32 {
  kDescending = 0,
  kLanding = 1,
  kFalling = 2,
  kCrashLanding = 3,
  kLanded = 4,
  kLandedDead = 5,
};

class CParatrooper : public CAircraft {
 public:
  u32 GetClassId() const override { return kClassParatrooper; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  i32 Tick(u32 tickFlags) override;
  u16 GetHitPoints() override { return 0; }
  u16 GetMaxHitPoints() override { return 0; }
  u16 GetCrewCount() override;
  u16 GetCrewCapacity() override { return 1; }
  void NotifyDestroyed(i32 report, CObjectOwner* argument) override;
  // The hit is measured by the crew damage; 0x101 when it destroyed the parachute.
  i32 TakeDamage(const CMapPos& at, const CByte3& shot, i32 point, i32 damage, i32 crewDamage,
                 i32 penetration, i32 ignoreArmour, i32 side) override;
  i32 TakeDamageFrom(CGeneric* attacker, const CMapPos& at, const CByte3& shot, i32 point,
                     i32 damage, i32 crewDamage, i32 penetration, i32 alert, i32 side) override;

  // Starts a paratrooper made from a paratrooper record for the owner: the heading rounded to
  // eight directions, drift and descent from the tick counter and the cell, the opening pose.
  void StartDescent(const CMapPos& at, u8 heading, i32 humanRecord, const CMapPos& target);
  // The poses of a state's animation: 0 descent, 2 falling, 1 and 4 landing, 3 and 5 crash.
  void SetAnimation(i32 state);
  // The height it comes down on: the ground, or the water or raised surface above it.
  u16 GetLandingHeight();
  // Cell kinds 0..7 with no ground object, or only a walkable passive, on level 0.
  u32 IsLandingCellClear();
  // The squad of the same owner and group that stands on the landing cell; null before one
  // was formed or joined. Not counted.
  CHumanSquad* FindLandedSquad();

  i32 carriedRecord = -1;
  i32 descentState = kDescending;
  i32 poseStep = 0;
  i32 endPose = 0;
  i32 driftX = 0;
  i32 driftY = 0;
  i32 descentRate = 0;
  i32 attackerPlayer = -1;
  CMapPos targetCell;
  i32 paradropGroup = -1;
  CMapPos landingCell{0, 0, kNoLandingLevel};

 private:
  i32 PoseLimit();
  void StepPose();
  void Descend();
  void FinishLanding();
  void JoinOrFormSquad();
  i32 HitParachute(i32 damage, i32 attacker);
  void CountLoss();
};

CParatrooper* AsParatrooper(CGeneric* object);
