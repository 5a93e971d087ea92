// A player's statistics counters addressed by their value number, as the registers and the
// gift orders raise them: values 0 to 24 single counters, 25 to 27 per player number, 28 per
// experience level.
#pragma once

#include "objects/player_record.h"
#include "platform/types.h"

inline constexpr i32 kStatisticBuildingsDestroyed = 25;
inline constexpr i32 kStatisticUnitsDestroyed = 26;
inline constexpr i32 kStatisticHumansKilled = 27;
inline constexpr i32 kStatisticExperienceLosses = 28;
inline constexpr i32 kStatisticScore = 29;
inline constexpr i32 kStatisticBuildingsDestroyedSum = 30;
inline constexpr i32 kStatisticUnitsDestroyedSum = 31;
inline constexpr i32 kStatisticHumansKilledSum = 32;

// Numbers and sub-indices out of range change nothing.
void AddStatisticValue(CPlayerRecord& record, i32 number, i32 subIndex, i32 amount);
// 0 out of range.
u32 GetStatisticValue(const CPlayerRecord& record, i32 number, i32 subIndex);
