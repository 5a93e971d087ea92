// CPlayerRecord: a player's statistics record, kept by every object owner, completed at the
// end of a mission and kept by the game session for the statistics screen. Scripts and the
// screen address its values by number (statistics_values.h in the players).
#pragma once

#include "core/base_objects.h"
#include "core/strings.h"
#include "platform/types.h"

inline constexpr i32 kStatisticSingleCounters = 25;
inline constexpr i32 kStatisticPlayers = 16;
inline constexpr i32 kStatisticExperienceLevels = 9;

// The single counters by number, as the code that raises them means them.
enum StatisticCounter : i32 {
  kStatisticMoneyEarned = 0,
  kStatisticMoneyProduced = 1,
  kStatisticMoneyFromAllies = 2,
  kStatisticMoneyRecycled = 3,
  kStatisticMoneyReceived = 5,
  kStatisticMoneySpent = 6,
  kStatisticBuildingsCost = 7,
  kStatisticUnitsCost = 8,
  kStatisticFramesCost = 9,
  kStatisticSpyingCost = 12,
  kStatisticMoneyToAllies = 13,
  kStatisticBuildingsPlaced = 14,
  kStatisticBuildingsLost = 15,
  kStatisticUnitsPlaced = 17,
  kStatisticCrewPlaced = 18,
  kStatisticUnitsReceived = 19,
  kStatisticUnitsGiven = 20,
  kStatisticProducedUnitsLost = 21,
  kStatisticHumansLost = 22,
  kStatisticUnitsTakenOver = 23,
  kStatisticUnitsHandedOn = 24,
};

struct CPlayerRecord {
  u32 counters[kStatisticSingleCounters] = {};
  // Per victim player number.
  u32 buildingsDestroyed[kStatisticPlayers] = {};
  u32 unitsDestroyed[kStatisticPlayers] = {};
  u32 humansKilled[kStatisticPlayers] = {};
  // Living humans by experience level, and those lost.
  u32 humansByLevel[kStatisticExperienceLevels] = {};
  u32 score = 0;
  u32 buildingsDestroyedSum = 0;
  u32 unitsDestroyedSum = 0;
  u32 humansKilledSum = 0;
  CWideString name;
  // The owner's identity, copied when the record is completed.
  u32 ownerKind = 0;  // 1 human, 2 computer
  u32 speechFlag = 0;
  u32 playerBit = 0;
  u32 playerNumber = 0;
  u32 race = 0;
  u32 colourIndex = 0;
  u32 money = 0;
  CInt4 emblemFileId;

  // Fields in order, all u32 except the name (wide stream form) and the emblem file id.
  bool Load(CStream& stream);
  bool Save(CStream& stream) const;
};
