// A player's money: the bank and the storage buildings share income and spending in equal
// shares handed out in rotation, so that no store fills up or runs dry first.
#include <algorithm>

#include "core/cached_downcast.h"
#include "gamedata/record_values.h"
#include "objects/generic.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "players/statistics_values.h"

namespace {

// Money lies in the bank (bankStored) and in the buildings of storageBuildings, while money and
// capacityTotal are running totals that have to change along with them. AddMoney and SpendMoney
// may serve the bank first and leave the rest to RotateMoney, which goes round the slots through
// MoveAtStore. Slot -1 is the bank, 0 and up are the buildings. nextStorage and nextSpendStorage
// remember between calls where each direction stopped.
constexpr i64 kMoneyCeiling = 0x7FFFFFFF;

// Callers add up in i64 first, so a sum past the ceiling stops there instead of wrapping, and one
// below zero becomes 0.
i32 ClampToMoney(i64 value) { return i32(std::clamp<i64>(value, 0, kMoneyCeiling)); }

// Rounds up, so a rest above 0 never gives a share of 0: 10 among 3 is 4, 1 among 3 is 1. active
// must not be 0.
i64 CeilShare(i64 rest, i64 active) { return (rest + active - 1) / active; }

}  // namespace

i64 CPlayer::MoveAtStore(i32 slot, i64 wanted, bool storing, bool& hasRoom) {
  // An entry that no longer resolves to an object moves 0 and reports no room, so the rotation
  // passes over it.
  if (slot >= 0) {
    CGeneric* building = StorageBuildingAt(slot);
    hasRoom = false;
    return building ? playerObjectQueries->MoveStoredMoney(*building, i32(wanted), storing, hasRoom) : 0;
  }
  const i32 limit = storing ? std::max(0, bankCapacity - bankStored) : bankStored;
  // Strictly greater: a bank that this visit fills or empties exactly does not count as having
  // room for another round.
  hasRoom = limit > wanted;
  const i64 take = hasRoom ? wanted : limit;
  if (take > 0) bankStored = ClampToMoney(bankStored + (storing ? take : -take));
  return take;
}

CGeneric* CPlayer::StorageBuildingAt(i32 slot) {
  if (slot < 0 || slot >= storageBuildings.GetSize()) return nullptr;
  return CachedDowncast<CGeneric>(storageBuildings[slot].Get());
}

i32 CPlayer::RotateMoney(i32 amount, i32& position, bool storing) {
  const i32 stores = storageBuildings.GetSize();
  const i32 slots = stores + 1;
  i64 moved = 0;
  i32 active = slots;
  while (moved < amount && active >= 1) {
    // With 10 to store, two buildings, ample room and position -1, the share is 4: building 0 gets
    // 4, building 1 gets 4, the bank the last 2.
    const i64 share = CeilShare(amount - moved, active);
    i32 withRoom = 0;
    for (i32 n = 0; n < slots; ++n) {
      if (++position >= stores) position = -1;
      bool hasRoom = false;
      const i64 take = MoveAtStore(position, std::min<i64>(amount - moved, share), storing, hasRoom);
      if (hasRoom) ++withRoom;
      if (take > 0) moved += take;
      if (moved >= amount) {
        // A store that got less than a full share is stepped back over, so the next call begins
        // with it. In the example above the bank took 2 of 4, position goes from -1 to -2 and
        // wraps to 1, and the next step reaches the bank again.
        if (take < share && --position < -1) position = stores - 1;
        return i32(moved);
      }
    }
    // The next round splits the rest among only as many stores as still had room. At 0 the loop
    // ends and the caller gets less than it asked for.
    active = withRoom;
  }
  return i32(moved);
}

i32 CPlayer::AddMoney(i32 amount, i32 bankFirst) {
  if (amount <= 0) return 0;
  i32 stored = 0;
  if (bankFirst && bankStored < bankCapacity) {
    stored = std::min(bankCapacity - bankStored, amount);
    bankStored += stored;
  }
  if (stored < amount) stored += RotateMoney(amount - stored, nextStorage, true);
  // Only what found a place is added to the total; the result tells the caller how much that was.
  money = ClampToMoney(i64(money) + stored);
  return stored;
}

i32 CPlayer::SpendMoney(i32 amount, i32 bankFirst) {
  if (amount <= 0) return 0;
  i32 taken = 0;
  if (bankFirst && bankStored > 0) {
    taken = std::min(bankStored, amount);
    bankStored -= taken;
  }
  if (taken < amount) taken += RotateMoney(amount - taken, nextSpendStorage, false);
  money = ClampToMoney(i64(money) - taken);
  return taken;
}

i32 CPlayer::SetMoney(i32 amount) {
  bankStored = 0;
  for (i32 i = 0; i < storageBuildings.GetSize(); ++i)
    if (CGeneric* building = StorageBuildingAt(i)) playerObjectQueries->SetStoredMoney(*building, 0);
  // The total has to be 0 before AddMoney, which adds the stored part to it. The result is below
  // amount when the stores cannot hold it all.
  money = 0;
  return AddMoney(amount, 0);
}

i32 CPlayer::SetBankCapacity(i32 capacity) {
  // Needs the old bankCapacity, so it comes before the assignment.
  capacityTotal = ClampToMoney(i64(capacityTotal) + capacity - bankCapacity);
  bankCapacity = capacity;
  if (bankStored <= capacity) return 0;
  // Capacity 600 with 800 stored gives an excess of 200. It leaves the bank and the total, then
  // AddMoney offers it to the other stores and adds back what fits.
  const i32 excess = bankStored - std::max(capacity, 0);
  bankStored -= excess;
  money = ClampToMoney(i64(money) - excess);
  return AddMoney(excess, 0);
}

i32 CPlayer::RecycleValue(CGeneric& object) {
  const u32 classId = object.GetClassId();
  const i64 percent = (classId & kClassBuilding) == kClassBuilding ? buildingsRecyclePercent
                                                                   : unitsRecyclePercent;
  // A squad is worth the prices of its members in seats 0 to 8, whatever their hit points; empty
  // seats add nothing.
  if ((classId & kClassHumanSquad) == kClassHumanSquad) {
    i64 prices = 0;
    for (i32 seat = 0; seat < 9; ++seat)
      if (CGeneric* human = object.GetCrewMember(seat)) prices += i32(RecordValue(*human, kValuePrice));
    return ClampToMoney(percent * prices / 100);
  }
  // The division by 100 comes last to keep precision: price 500 at 50 percent with 30 of 40 hit
  // points gives 25000, then 18750, then 187.
  i64 value = percent * i32(RecordValue(object, kValuePrice));
  if (const u16 maximum = object.GetMaxHitPoints(); maximum != 0)
    value = i32(value * object.GetHitPoints() / maximum);
  value /= 100;
  // Cargo counts at its full price times the percentage; neither the transport's damage nor its
  // own lowers it.
  if ((classId & kClassTransport) == kClassTransport) {
    i64 cargo = 0;
    for (i32 i = 0; CGeneric* carried = playerObjectQueries->GetCargoObject(object, i); ++i)
      cargo += i32(RecordValue(*carried, kValuePrice));
    value += percent * cargo / 100;
  }
  return ClampToMoney(value);
}

i32 CPlayer::RecycleObject(CGeneric& object) {
  const i32 stored = AddMoney(RecycleValue(object), 1);
  // Counts what was stored, not the recycle value, so money that found no room is not recorded as
  // earned.
  statistics.counters[kStatisticMoneyEarned] += u32(stored);
  statistics.counters[kStatisticMoneyRecycled] += u32(stored);
  return stored;
}

void CPlayer::JoinStorage(CGeneric& building) {
  storageBuildings.Add(CObjectRef<>(&building));
  money = ClampToMoney(i64(money) + playerObjectQueries->GetStoredMoney(building));
  capacityTotal = ClampToMoney(i64(capacityTotal) + playerObjectQueries->GetStorageCapacity(building));
}

// The building takes its money and capacity out of the totals. If the reference no longer
// resolves, the entry goes but the totals stay as they are.
void CPlayer::LeaveStorage(i32 index) {
  CGeneric* building = StorageBuildingAt(index);
  if (building) {
    money = ClampToMoney(i64(money) - playerObjectQueries->GetStoredMoney(*building));
    capacityTotal =
        ClampToMoney(i64(capacityTotal) - playerObjectQueries->GetStorageCapacity(*building));
  }
  storageBuildings.RemoveAt(index);
}

// Brings both rotation positions back into -1 to stores - 1; one outside that range restarts at
// the bank's slot.
void CPlayer::ClampStoreRotation() {
  const i32 stores = storageBuildings.GetSize();
  for (i32* position : {&nextStorage, &nextSpendStorage})
    if (*position < -1 || *position >= stores) *position = -1;
}
