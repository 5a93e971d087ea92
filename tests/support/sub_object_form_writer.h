// Builders of the stream forms of sub-objects, weapons and humans from their field tables, byte by byte,
// for expected-bytes tests; they share no code with the engine's writers.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "support/object_form_writer.h"

namespace testing_support {

// The sub-object root, after the CGeneric part.
struct SubObjectForm {
  GenericForm generic;
  std::vector<u8> mountedPart = NullReference();
  std::vector<u8> innerSeats[5] = {NullReference(), NullReference(), NullReference(),
                                   NullReference(), NullReference()};
  std::vector<u8> ownerObject = NullReference();
  u8 turnRate = 0;
  u8 elevationRate = 0;
  u8 restDirection = 0;
  u8 homeDirection = 0;
  u8 turnRange = 0;
  u32 fullCircle = 0;
  u8 upperElevation = 0;
  u8 lowerElevation = 0;
  u16 mountOffset[3] = {};
};
std::vector<u8> BuildSubObjectData(const SubObjectForm& part);

// The weapon, after the sub-object part.
struct WeaponForm : SubObjectForm {
  u8 fireState = 0;
  u32 stateTimer = 0;
  u8 holdFire = 0;
  u16 weaponFlags = 0;
  u8 firingAnimation = 0;
  u32 phaseTimer = 0;
  u16 phaseLength = 0;
  u16 retargetTimer = 0;
  u16 burstDelay = 0;
  std::string projectile;  // empty: -1
  std::string ammoPiece;   // empty: -1
  u32 ammo = 0;
  u32 reloadTimer = 0;
  u32 regenTimer = 0;
  u32 barrelCount = 0;
  u32 shotCost = 1;
  u32 nextBarrel = 0;
  u8 mountCode = 0xFF;
  u32 shotsLeft = 0;
  u32 attackingPoint = 0;
  u8 arc = 1;
  std::vector<u8> target = NullReference();
  u8 hitSide = 255;
  u16 aimPoint[3] = {};
  u16 impactPoint[3] = {};
  u32 lineHitsTarget = 0;
  u8 lastCarrierHeading = 0;
  u16 lastCarrierPos[3] = {};
  u16 lastAimPoint[3] = {};
  u32 inRange = 0;
  u32 aimed = 0;
  u32 rangeDirty = 1;
  u16 muzzleHeight = 0;
  // Present when set: grow-by, then one reference each.
  bool beamList = false;
  u32 beamGrowBy = 0;
  std::vector<std::vector<u8>> beamProjectiles;
  std::vector<u8> lineHitObject = NullReference();
  u32 lineHitSomething = 0;
  u32 lineHitIsTarget = 0;
  std::vector<u8> pathCacheTarget = NullReference();
  u16 pathCacheAim[3] = {};
  u16 pathCacheFrom[3] = {};
  u8 pathCacheHeading = 0;
  u8 pathCacheResult = 0;
};
std::vector<u8> BuildWeaponData(const WeaponForm& weapon);

// The human, after the weapon part: lifeState is the body phase, actionState the posture,
// markerByte the human flags.
struct HumanForm {
  WeaponForm weapon;
  u16 hitPoints = 0;
  u8 lifeState = 0;
  u8 actionState = 2;
  u8 formationPlace = 0xFF;
  u32 lying = 0;
  u8 markerByte = 0;
  u16 animEnd = 0;
  u16 animStep = 0;
  u16 animPeriod = 0;
  u16 animSpan = 0;
  u16 experience = 0;
  u8 experienceLevel = 0;
  u16 formationPos[3] = {};
  u16 moveTarget[3] = {};
  u16 detourPoint[3] = {};
  u8 shiftFlags = 0;
  u8 passageAxis = 0;
  u8 sideOffset = 0;
  u8 shiftRequest = 0;
  u8 returnDelay = 0;
  u8 passageLimit = 0;
  std::u16string name;
  std::vector<u8> carrier = NullReference();
  std::vector<u16> path;  // x, y, z of each position
  u32 pathGrowBy = 0;
  u32 reserved = 0;
};
std::vector<u8> BuildHumanData(const HumanForm& human);

// The human squad's own fields, after the unit part.
struct SquadForm {
  u32 stepValues[8] = {};
  u32 startSpeed = 10;
  u32 startSpeedCells = 0;
  u32 dashSpeed = 10;
  u8 killerPlayer = 255;
  u32 seatKindMask = 0;
  u32 membersChanged = 0;
  u32 range = 0;
  std::vector<u8> boardTarget = NullReference();
  u32 boardIntoSeats = 0;
  u32 boardRemaining = 0;
  u32 atTargetEntrance = 0;
  u16 absorbedAt[3] = {0, 0, 0xFFFF};
  u32 paradropGroup = 0xFFFFFFFF;
  u32 crawling = 0;
  u32 crawlRequested = 0;
  u8 movementNote = 0;
  u8 memberActivity = 0;
  u8 reserved = 0;
  u8 speed = 10;
  u8 speedDecay = 0;
  u16 startSpeedLeft = 0;
  u32 dashRequested = 0;
};
std::vector<u8> BuildSquadTail(const SquadForm& squad);

}  // namespace testing_support
