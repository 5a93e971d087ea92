// Statistics counters by number.
#include "players/statistics_values.h"

namespace {

constexpr i32 kSingleCounters = 25;
constexpr i32 kFirstPerPlayer = 25;
constexpr i32 kPerPlayerGroups = 3;
constexpr i32 kPlayers = 16;
constexpr i32 kLevels = 9;

// The record lays the 25 single counters out in three runs.
const u32* Counter(const CPlayerRecord& record, i32 number, i32 subIndex) {
  if (number >= 0 && number < kSingleCounters) {
    constexpr i32 first = i32(sizeof record.values14 / sizeof(u32));
    constexpr i32 second = first + i32(sizeof record.groups3x3 / sizeof(u32));
    if (number < first) return &record.values14[number];
    if (number < second) return &record.groups3x3[number - first];
    return &record.values2[number - second];
  }
  if (number >= kFirstPerPlayer && number < kFirstPerPlayer + kPerPlayerGroups)
    return subIndex >= 0 && subIndex < kPlayers
               ? &record.groups3x16[number - kFirstPerPlayer][subIndex]
               : nullptr;
  if (number == kStatisticExperienceLosses)
    return subIndex >= 0 && subIndex < kLevels ? &record.values9[subIndex] : nullptr;
  return nullptr;
}

}  // namespace

void AddStatisticValue(CPlayerRecord& record, i32 number, i32 subIndex, i32 amount) {
  if (u32* counter = const_cast<u32*>(Counter(record, number, subIndex)))
    *counter += u32(amount);
}

u32 GetStatisticValue(const CPlayerRecord& record, i32 number, i32 subIndex) {
  const u32* counter = Counter(record, number, subIndex);
  return counter ? *counter : 0;
}
