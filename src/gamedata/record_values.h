// The indices of the parameter-record values that the engine reads (value k lies at byte
// offset 4k), named after what each holds.
#pragma once

#include "platform/types.h"

// Every object record.
inline constexpr i32 kValueClassId = 0;
// The first of three mesh names; an empty second or third repeats the one before.
inline constexpr i32 kValueFirstMesh = 1;
inline constexpr i32 kValueShadowKind = 5;
inline constexpr i32 kValueSoundPack = 10;
inline constexpr i32 kValueDestructionEffect = 14;
inline constexpr i32 kValueRemains = 16;

// Map objects. The armour, threshold and crew-protection tables hold five values each, one
// per hit side.
inline constexpr i32 kValueDamageEffect = 12;
inline constexpr i32 kValueMaxHitPoints = 17;
inline constexpr i32 kValueArmour = 19;
inline constexpr i32 kValueArmourThreshold = 25;
inline constexpr i32 kValueCrewProtection = 31;
inline constexpr i32 kValueRecordFlags = 37;
inline constexpr i32 kValueMovementClass = 38;

// Passives: the kind flags, the effect attached at placement (its name at 40) and the
// placement variation flags.
inline constexpr i32 kValuePassiveFlags = 39;
inline constexpr i32 kValuePassiveAttachedEffect = 41;
inline constexpr i32 kValuePlacementFlags = 42;

// Units. The terrain access table holds one value per terrain class; classes 4 and 5 are
// shallow water (cell kind 8) and deep water (cell kinds 9 and 10).
inline constexpr i32 kValueTerrainAccess = 88;
inline constexpr i32 kValueShallowWaterAccess = kValueTerrainAccess + 4;
inline constexpr i32 kValueDeepWaterAccess = kValueTerrainAccess + 5;
// Bits 3-5 the unit category, bit 12 it stands on the water surface.
inline constexpr i32 kValueMovementWord = 96;

// Humans: the squad record a crew of them forms and the seat kinds they may take.
inline constexpr i32 kHumanValueSquadRecord = 45;
inline constexpr i32 kHumanValueSeatKinds = 50;

// Special-update links: the name of a record, then its resolved id.
inline constexpr i32 kValueLinkedRecord = 1;

// Race information.
inline constexpr i32 kValueRaceName = 0;
// The record ids of a race's production-point and assembly-point looks.
inline constexpr i32 kValueRaceProductionPoint = 1;
inline constexpr i32 kValueRaceAssemblyPoint = 2;
// The record a platoon of the race takes.
inline constexpr i32 kValueRacePlatoon = 3;
// The marker object that shows a player of the race its assembly point.
inline constexpr i32 kValueRaceAssemblyMarker = 4;

// Mines: bit 0 of the trigger word lets buildings and ordinary units set one off, bit 1 human
// squads; damage, crew damage and armour piercing are passed to the victim.
inline constexpr i32 kValueMineTrigger = 39;
inline constexpr i32 kValueMineDamage = 41;
inline constexpr i32 kValueMineCrewDamage = 42;
inline constexpr i32 kValueMinePiercing = 43;

// Effect passives: the attached effect at their two mesh points (its name at 43).
inline constexpr i32 kValueEffectPassiveEffect = 44;
// Effect sequences: whether the destroyed object sinks, the ticks it waits and the ticks it sinks.
inline constexpr i32 kValueSequenceSinks = 17;
inline constexpr i32 kValueSequenceSinkDelay = 18;
inline constexpr i32 kValueSequenceSinkingTicks = 19;

// What an object costs and the ticks it takes to build, for buildings and construction sites.
inline constexpr i32 kValuePrice = 7;
inline constexpr i32 kValueBuildTime = 8;
// Artefacts: what taking one does, its amount (money or shroud layer) and its respawn ticks.
inline constexpr i32 kValueArtefactFlags = 45;
inline constexpr i32 kValueArtefactAmount = 46;
inline constexpr i32 kValueArtefactRespawnTicks = 47;

// Purchases: the ticks an object takes to produce (the build-time word) and the unit's flag
// word, whose bit 0x100 lets the unit be bought while no production point is active.
inline constexpr i32 kValueProductionTicks = kValueBuildTime;
inline constexpr i32 kValueBuyFlags = 86;
inline constexpr u32 kBuyWithoutProductionPoint = 0x100;
// Buildings: the production tab pages that list the type (bit 0x40 the buildings page, 0x80
// the constructions page; both list it twice), and for strike buildings the record whose
// icon the strike page shows (an id). The building part of a record is full, so both lie in
// the map-object part, in the unread sixth words of the threshold and crew-protection tables.
inline constexpr i32 kValueBuildingTabMask = 30;
inline constexpr i32 kValueStrikeIconRecord = 36;
// The race's delivery vehicles: the carrier of bought squads, the transport of kits and
// fetches, the aircraft of air deliveries.
inline constexpr i32 kValueRaceInfantryCarrier = 5;
inline constexpr i32 kValueRaceTransport = 6;
inline constexpr i32 kValueRaceDeliveryAircraft = 7;
// The race's talk sound pack and its delay tables for unit voices, building voices and events.
inline constexpr i32 kValueRaceTalkSoundPack = 8;
inline constexpr i32 kValueRaceUnitVoiceDelays = 9;
inline constexpr i32 kValueRaceBuildingVoiceDelays = 10;
inline constexpr i32 kValueRaceEventDelays = 11;
// The race's look of the constructions page's construction-unit entries: a record of four
// values, the meshes of the wall entry and the narrow-bridge entry (names), then the indices of
// their view records in the groups of special-update links 1 and 2. Its name, resolved into the
// id after it as the race record's other name and id pairs are; the pair 13 and 14 is read by
// nothing else.
inline constexpr i32 kValueRaceRobotEntryLookName = 13;
inline constexpr i32 kValueRaceRobotEntryLook = 14;
inline constexpr i32 kValueRobotEntryMesh = 0;        // plus the entry (0 the wall, 1 the bridge)
inline constexpr i32 kValueRobotEntryButtonData = 2;  // plus the entry
inline constexpr i32 kRobotEntryLookValues = 4;
// The race's music pack: its record name, resolved into the id after it.
inline constexpr i32 kValueRaceMusicPackName = 31;
inline constexpr i32 kValueRaceMusicPack = 32;
// After the fourteen name and id pairs: the flag word, the two campaign prefixes (each may be
// absent) and the interface scheme.
inline constexpr i32 kValueRaceFlags = 35;
inline constexpr i32 kValueRaceFirstCampaignPrefix = 36;
inline constexpr i32 kValueRaceSecondCampaignPrefix = 37;
// Delivery aircraft: how far out (cells) and how high (units of 256 height steps) they start.
inline constexpr i32 kValueApproachDistance = 94;
inline constexpr i32 kValueApproachHeight = 95;

// Owned objects' interface look, read by the command panel's portrait and the production
// buttons: the mesh they show in place of the ordinary ones (a name; absent: the ordinary
// meshes), and the index of the view-values record in the group of special-update link 1
// (portrait) or 2 (production buttons); absent: the default view. Weapons read the name too.
// Both lie in the map-object part of a record that no class reads and that weapons leave free
// as well, so that every record keeps its class's exact size.
inline constexpr i32 kValueInterfaceMesh = 34;
inline constexpr i32 kValueButtonData = 35;
// The view-values record: five floats, distance first.
inline constexpr i32 kValueButtonDataCount = 5;
