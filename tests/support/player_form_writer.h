// Builders of the players' stream forms from their field tables, byte by byte: the world
// player, the player slot and the slot's catalog. They share no code with the engine's writers.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace testing_support {

// A world player whose containers are empty and absent, whose lists are absent and whose
// talk texts are empty; the fields a test sets are these.
struct PlayerForm {
  u32 flags = 0;
  std::vector<u8> slot;       // object reference
  std::vector<u8> world;      // object reference
  i32 worldIndex = -1;
  std::vector<u8> interface;  // object reference
  u16 playerBit = 0;
  u32 playerNumber = 0;
  u16 friendMask = 0;
  u16 spiedByMask = 0;
  u8 worldFlag = 0;
  // The unit, building and event timers, then the 19 event texts.
  std::vector<u32> talkTimers = std::vector<u32>(6 + 6 + 19, u32(-9999));
  std::u16string talkTexts[19];
  u32 lastTalkTick = 0;
  u32 ordersPending = 0;
  std::vector<u8> aiPlayer;   // object reference
  u32 statisticsEnabled = 1;
  u32 buildingPickCounter = 0;
  std::vector<u32> disabledCommands;
  u32 buildRadius = 512;
  // strike counter, money, bank capacity, bank stored, capacity total, next storage, next
  // spend storage, then enabled, limit, count of the four limits
  u32 moneyBlock[19] = {0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 50000, 0, 0, 50000, 0,
                        0, 50000, 0, 0, 50000, 0};
  u32 activeProductionPoint = 0xFFFFFFFF;
  u16 assemblyPoint[3] = {0, 0, 0xFFFF};
  u32 purchaseCounter = 0;
  u32 objectJobCounter = 0;
  u32 requiresBuildings = 1;
  u32 recyclePercents[2] = {50, 50};
  // The statistics record: 86 counters (empty: all 0), the name, 7 identity values, the id.
  std::vector<u32> statistics;
  std::u16string statisticsName;
  u32 statisticsIdentity[7] = {};
  u8 statisticsEmblem[16] = {};
  // Whole container forms (ContainerBytes and the like); empty stands for an empty container.
  std::vector<u8> queuedTalkEvents, strikes, strikeSupplies;
  std::vector<u8> productionPoints, productionQueues, prototypes, deliveries;
  std::vector<u8> standingOrders, standingOrderCommands;
};
std::vector<u8> BuildPlayerData(const PlayerForm& player);

struct GlobalPlayerForm {
  u32 flags = 0;
  std::u16string name;
  u8 emblem[16] = {};
  u32 race = 0;
  u16 ownBit = 1;
  u32 number = 0;
  u32 colour = 0;
  // allies, spied by, not spied by, friends, not friends, neutral, enemies
  u16 masks[7] = {0, 0, 0xFFFF, 1, 0xFFFE, 0x4000, 0xBFFE};
  u32 kind = 2, persistent = 0, speech = 0;
  std::vector<u8> worldPlayers[4];  // object references
  std::vector<u8> technologyOwner;  // object reference
  std::vector<u8> catalog;          // object reference
  u32 firstTickPending = 1;
  u16 proposalsSent = 0, proposalMarks = 0, requestsReceived = 0;
  bool withProposalMarks = true;  // saves before version 40.1 lack them
  std::vector<u32> requestQueue;
  std::vector<u8> hiddenBits = std::vector<u8>(1024, 0);
  u16 alerts[3][3] = {{0, 0, 0xFFFF}, {0, 0, 0xFFFF}, {0, 0, 0xFFFF}};
  u32 alertCountdowns[3] = {};
  u32 alertIndex = 0;
  std::vector<u32> scriptData;
  u32 allowGiveUnits = 1, allowGiveMoney = 1;
  u32 spyCountdowns[16] = {};
  u32 transport[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::vector<u8> savedUnitBuffers;  // a SavedUnitBuffersBytes; empty for none
  u32 unlimitedAmmo = 0;
};
std::vector<u8> BuildGlobalPlayerData(const GlobalPlayerForm& slot);

// The talk events: the unit voice timers, the building voice timers, the event timers, then
// one text per event.
struct TalkEventsForm {
  i32 unitVoiceTimers[6] = {};
  i32 buildingVoiceTimers[6] = {};
  i32 eventTimers[19] = {};
  std::u16string descriptions[19];
};
std::vector<u8> BuildTalkEventsData(const TalkEventsForm& events);

// A catalog: its cached values and, in the order weapons, ammunition, units, plain types,
// rotating equipment, buildings, its lists of entries (record name, then the entry's values:
// 7, 5, 5, 3, 3 and 2 of them).
struct CatalogEntryForm {
  std::string record;
  std::vector<u32> values;
};
struct CatalogForm {
  u32 cachedValues[21] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                          0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                          0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                          0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  std::vector<CatalogEntryForm> lists[6];
};
std::vector<u8> BuildCatalogData(const std::vector<u8>& owner, u32 flags, const CatalogForm& form = {});

}  // namespace testing_support
