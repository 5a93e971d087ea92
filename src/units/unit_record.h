// The values of a unit's parameter record that the unit base reads, after those of every
// owned object.
#pragma once

#include "gamedata/record_values.h"
#include "platform/types.h"

// Bits 0-2 the animation kind, 3-5 the movement class, bit 12 every ground class may be entered.
inline constexpr u32 kMoveEveryGround = 1u << 12;
inline constexpr i32 kAnimRotor = 2;
inline constexpr i32 kAnimTurnWhileMoving = 3;
inline constexpr i32 kAnimTogglePose = 4;
// The record's ground-fit kind: 3 rolls the body with the unit's bank.
inline constexpr i32 kValueGroundFit = kValueMovementClass;
inline constexpr u32 kGroundFitBanks = 3;
// The unit's own flag word: 0x20 sweeps mines, 0x40 stays flagged deployed.
inline constexpr i32 kValueUnitFlags = 86;
inline constexpr u32 kUnitRecordNoRecycling = 0x8;
inline constexpr u32 kUnitRecordCanDeploy = 0x10;
inline constexpr u32 kUnitRecordSweepsMines = 0x20;
inline constexpr u32 kUnitRecordStaysDeployed = 0x40;
// In 4 x 4-cell blocks; negative: no detection.
inline constexpr i32 kValueMineDetectionRadius = 87;
// Record ids, each after its name: the deployment object, then the moving effect, the ground
// effect, the ground effect on liquid and the track mark, two values apart.
inline constexpr i32 kValueDeploymentObject = 98;
inline constexpr i32 kValueFirstMotionEffect = 100;
enum EMotionEffect : i32 { kMovingEffect = 0, kGroundEffect = 1, kLiquidGroundEffect = 2, kTrackMark = 3 };
// The range of a weapon's record and of a human's.
inline constexpr i32 kWeaponRecordRange = 17;
inline constexpr i32 kHumanRecordRange = 55;
inline constexpr i32 kHumanRecordWeaponType = 29;
inline constexpr u32 kPassiveHumanWeaponType = 12;

// The construction unit's record after the unit values: the wall-piece and bridge-piece
// record ids (each after its name), the road, trench and flat-terrain values (0: the job is
// not offered), four signed facing offsets packed in one word (buildings and bridge pieces,
// walls, flat terrain, roads and ramps, trenches from the low byte up), twelve frame ranges
// {first, last} (groups building, wall, road, terrain; phases start, work, end) and the
// work-effect record id after its name.
inline constexpr i32 kBuildRobotValueWallPiece = 111;
inline constexpr i32 kBuildRobotValueBridgePiece = 113;
inline constexpr i32 kBuildRobotValueRoadTicks = 114;
inline constexpr i32 kBuildRobotValueTrenchTicks = 115;
inline constexpr i32 kBuildRobotValueFlattenFactor = 116;
inline constexpr i32 kBuildRobotValueFacingOffsets = 117;
inline constexpr i32 kBuildRobotValueFrameRanges = 118;
inline constexpr i32 kBuildRobotValueWorkEffect = 146;
inline constexpr i32 kBuildRobotValues = 147;
