// The class ids of every persistent game class: each id holds the bits of all its ancestors,
// so one AND answers whether an object is of a class.
#pragma once

#include "platform/types.h"

// The low byte is the root of a class tree and the bits above it are read relative to that root:
// bit 0x100 makes 0x101 under root 1, 0x102 under root 2 and 0x104 under root 4. A test therefore
// needs the full id, since the added bit alone matches in several trees.
inline constexpr u32 kFamilyMapObject = 0x01;
inline constexpr u32 kFamilySubObject = 0x02;
inline constexpr u32 kFamilyUnplaced = 0x04;

inline constexpr u32 kClassGeneric = 0x0;
// Carries none of the three family bits, so a test against a family id fails for it.
inline constexpr u32 kClassObjectAttachment = 0x80000000;
inline constexpr u32 kClassMapObject = 0x1;
inline constexpr u32 kClassOwnedObject = 0x101;
inline constexpr u32 kClassBuilding = 0x10101;
inline constexpr u32 kClassPlatoon = 0x20101;
inline constexpr u32 kClassAircraft = 0x40101;
inline constexpr u32 kClassBomber = 0x1040101;
inline constexpr u32 kClassParatrooper = 0x2040101;
inline constexpr u32 kClassPlayerStructure = 0x80101;
inline constexpr u32 kClassCommandableObject = 0x100101;
// Adds 0x400000 to kClassCommandableObject. A miner, 0x2500101, ANDed with 0x500101 gives 0x500101
// and so is a unit; a unit ANDed with 0x2500101 loses 0x2000000 and is no miner.
inline constexpr u32 kClassUnit = 0x500101;
inline constexpr u32 kClassSupplyUnit = 0xD00101;
inline constexpr u32 kClassBuildRobot = 0x1500101;
inline constexpr u32 kClassMiner = 0x2500101;
inline constexpr u32 kClassToolUnit = 0x4500101;
inline constexpr u32 kClassMovingBuilding = 0x8500101;
inline constexpr u32 kClassBasicUnit = 0x10500101;
inline constexpr u32 kClassHumanSquad = 0x20500101;
inline constexpr u32 kClassTransport = 0x40500101;
inline constexpr u32 kClassTrain = 0x200101;
inline constexpr u32 kClassPassive = 0x201;
inline constexpr u32 kClassConstructionSite = 0x10201;
inline constexpr u32 kClassTriggerPassive = 0x20201;
inline constexpr u32 kClassArtefact = 0x1020201;
inline constexpr u32 kClassSimpleTriggerPassive = 0x2020201;
inline constexpr u32 kClassProductionPoint = 0x4020201;
inline constexpr u32 kClassEffectPassive = 0x40201;
// Shares bit 0x100000 with kClassCommandableObject but lacks its 0x100, so the two never match
// each other.
inline constexpr u32 kClassPassiveTrain = 0x100201;
inline constexpr u32 kClassEffectObject = 0x401;
inline constexpr u32 kClassProjectile = 0x10401;
inline constexpr u32 kClassEffect = 0x20401;
inline constexpr u32 kClassBoundEffect = 0x1020401;
inline constexpr u32 kClassFlyingEffect = 0x40401;
inline constexpr u32 kClassAttachedEffect = 0x80401;
inline constexpr u32 kClassMine = 0x801;
inline constexpr u32 kClassSubObject = 0x2;
inline constexpr u32 kClassWeapon = 0x102;
inline constexpr u32 kClassHuman = 0x10102;
inline constexpr u32 kClassTool = 0x202;
inline constexpr u32 kClassRotatingSubObject = 0x402;
inline constexpr u32 kClassGameInterface = 0x104;
inline constexpr u32 kClassPlayer = 0x204;
// Not a descendant of kClassPlayer: 0x404 & 0x204 leaves 4, so a test for kClassPlayer fails here,
// as it does for kClassAIPlayer.
inline constexpr u32 kClassGlobalPlayer = 0x404;
inline constexpr u32 kClassAIPlayer = 0x804;
inline constexpr u32 kClassPlayerCatalog = 0x1004;
inline constexpr u32 kClassMissionScriptHost = 0x2004;
inline constexpr u32 kClassLevel = 0x4004;
inline constexpr u32 kClassOrder = 0x8004;
inline constexpr u32 kClassEffectSequencer = 0x10004;
inline constexpr u32 kClassScriptCode = 0x20004;
inline constexpr u32 kClassAIGroup = 0x40004;

// Class 0 matches every object.
constexpr bool IsOfClass(u32 classId, u32 classX) { return (classId & classX) == classX; }
