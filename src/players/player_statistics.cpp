// The statistics record completed at the end of a mission: living crews by experience level,
// the per-player sums, the score and the owner's identity.
#include <algorithm>

#include "core/object_list.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "objects/generic.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/vehicle_operations.h"

namespace {

constexpr i32 kCrewSeatCount = 9;
// Both bits must be set, so the test compares the masked flags with the whole mask instead of with
// zero.
constexpr u32 kOnMapFlags = kFlagActive | 4;

// Adds one to the record for each seat that holds a human. Empty seats, other occupants and levels
// beyond the table are passed over.
void CountSeats(CPlayerRecord& record, CGeneric& object) {
  for (i32 seat = 0; seat < kCrewSeatCount; ++seat) {
    CGeneric* human = object.GetCrewMember(seat);
    if (!human || !IsOfClass(human->GetClassId(), kClassHuman)) continue;
    const u32 level = human->GetExperienceLevel();
    if (level < u32(kStatisticExperienceLevels)) ++record.humansByLevel[level];
  }
}

void CountListCrews(CPlayerRecord& record, CObjectList list) {
  for (i32 index = -1; NextLive(list, index);) {
    auto* object = dynamic_cast<CGeneric*>((*list)[index].Get());
    if (!object || (object->flags & kOnMapFlags) != kOnMapFlags) continue;
    CountSeats(record, *object);
  }
}

// The array reference fixes the length at kStatisticPlayers, and the total wraps at 32 bits like
// the counters.
u32 Sum(const u32 (&counters)[kStatisticPlayers]) {
  u32 total = 0;
  for (u32 value : counters) total += value;
  return total;
}

}  // namespace

// Adds to the level counters already in the record without resetting them, so a second call counts
// the same crews again. Crews come from the two object lists, passengers from a walk over the map.
void CPlayer::CountCrewByLevel() {
  CountListCrews(statistics, units);
  CountListCrews(statistics, buildings);
  if (!world) return;
  const CCellRect& r = world->rect;
  // Cells become blocks of four after clipping to the map: a span from 8 to 40 covers blocks 2 to
  // 9.
  for (i32 by = std::max(r.y0, 0) / 4; by < std::min(r.y1, kMapSize) / 4; ++by)
    for (i32 bx = std::max(r.x0, 0) / 4; bx < std::min(r.x1, kMapSize) / 4; ++bx)
      WalkBlockList(BlockIndex(bx, by), [&](CObjectBase* entry, u32 classId) {
        // Passengers are counted for this player's transports that are not themselves inside a
        // container.
        if (!IsOfClass(classId, kClassTransport)) return;
        auto* transport = dynamic_cast<CGeneric*>(entry);
        if (transport && !transport->container && transport->GetPlayer() == this)
          vehicleOperations->CountPassengersByLevel(*transport);
      });
}

// Needs both destroyed sums filled in beforehand. Take 5000 money, 10 units and 4 buildings
// placed, 2 units received, 3 foreign buildings, 20 foreign units and 1 own unit destroyed: 5 + 2
// * (10 + 8 + 20) - 3 + 2 + 15 gives 95. Destroyed 23 against 14 made then adds 4 * 9, for 131.
i32 CPlayer::ComputeScore() const {
  const CPlayerRecord& v = statistics;
  const bool own = playerNumber >= 0 && playerNumber < kStatisticPlayers;
  // A player number outside the table would index past the counters, so such a player has no own
  // losses.
  const u32 ownBuildings = own ? v.buildingsDestroyed[playerNumber] : 0;
  const u32 ownUnits = own ? v.unitsDestroyed[playerNumber] : 0;
  // Signed 32-bit arithmetic, wrapping as the counters do.
  const u32 others = v.buildingsDestroyedSum - ownBuildings;
  const u32 otherUnits = v.unitsDestroyedSum - ownUnits;
  const u32 units = v.counters[kStatisticUnitsPlaced];
  const u32 buildings = v.counters[kStatisticBuildingsPlaced];
  u32 score = u32(i32(v.counters[kStatisticMoneyProduced]) / 1000) +
              2u * (units + 2u * buildings + otherUnits) - 3u * (ownBuildings + ownUnits) +
              v.counters[kStatisticUnitsReceived] + 5u * others;
  const u32 destroyed = others + otherUnits, made = units + buildings;
  if (i32(destroyed) > i32(made)) score += 4u * (destroyed - made);
  return i32(score);
}

// The order matters: the score subtracts own losses from the sums, so the sums come first. Returns
// the player's own record, not a copy.
CPlayerRecord& CPlayer::FillStatistics() {
  CountCrewByLevel();
  statistics.buildingsDestroyedSum = Sum(statistics.buildingsDestroyed);
  statistics.unitsDestroyedSum = Sum(statistics.unitsDestroyed);
  statistics.humansKilledSum = Sum(statistics.humansKilled);
  statistics.score = u32(ComputeScore());
  statistics.playerNumber = u32(playerNumber);
  statistics.colourIndex = u32(GetColourIndex());
  statistics.money = u32(money);
  // Without a slot the identity fields keep what they held before.
  if (globalPlayer) {
    statistics.name = globalPlayer->name;
    statistics.ownerKind = globalPlayer->kind;
    statistics.speechFlag = globalPlayer->localFlag;
    statistics.playerBit = globalPlayer->playerBit;
    statistics.race = u32(globalPlayer->race);
    std::copy(globalPlayer->emblemId, globalPlayer->emblemId + 16,
              reinterpret_cast<u8*>(statistics.emblemFileId.values));
  }
  return statistics;
}
