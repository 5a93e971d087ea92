// The limit charge a building counts against its player, stored money and the crew recount.
#include "buildings/building.h"

#include "buildings/building_player_links.h"
#include "players/player.h"

namespace {

// Keeps the figures a building reports to its player: the price counted against one of two limits,
// the money it stores, and the drive state that follows its crew. TakeLimitCharge writes the
// amount into limitCharge on the object that bears it, and ReleaseLimitCharge gives back that
// stored amount, not the current price, so the player's total stays balanced. The stored-money
// queries answer 0 for kinds that store none.
bool StoresMoney(u32 kind) { return kind == kBuildingMoneySource || kind == kBuildingMoneyStore; }

// Bit 8 chooses the second limit; neither bit 8 nor 9 counts against none (-1).
i32 LimitOfRecord(const CGeneric& object) {
  const u32 bits = RecordValue(object, kValueBuildingFlags);
  if (!(bits & kBuildingLimitBits)) return -1;
  return (bits & kBuildingSecondLimit) ? 1 : 0;
}

// The object the charge is kept on: a frame's unplaced contents, else the building.
CBuilding* ChargedObject(CBuilding& building) {
  if (building.GetRecordKind() != kBuildingFrame) return &building;
  CBuilding* held = AsBuilding(building.contained.Get());
  return held && !(held->flags & kFlagInBlockGrid) ? held : nullptr;
}

}  // namespace

void CBuilding::TakeLimitCharge() {
  CBuilding* charged = ChargedObject(*this);
  if (!charged) return;
  const i32 limit = LimitOfRecord(*charged);
  // With the limit off nothing is recorded, so an object without a charge gives a later release
  // nothing to subtract.
  if (limit < 0 || !IsLimitOn(player, limit)) return;
  const i32 price = i32(RecordValue(*charged, kValuePrice));
  AddToLimit(player, limit, price);
  charged->limitCharge = u32(price);
}

void CBuilding::ReleaseLimitCharge() {
  CBuilding* charged = ChargedObject(*this);
  if (!charged || i32(charged->limitCharge) <= 0) return;
  const i32 limit = LimitOfRecord(*charged);
  if (limit >= 0) SubtractFromLimit(player, limit, i32(charged->limitCharge));
  charged->limitCharge = 0;
}

void CBuilding::SetStoredAmountPercent(i32 percent) {
  const i32 maximum = i32(RecordValue(*this, kValueMaxStore));
  if (!StoresMoney(kind) || percent <= 0 || percent >= 101 || maximum <= 0) return;
  // Multiplies in 64 bits so a large maximum cannot overflow; 2000 at 50 percent gives 1000.
  storedMoney = i32(i64(maximum) * percent / 100);
}

u16 CBuilding::GetStoredAmount() const { return StoresMoney(kind) ? u16(storedMoney) : 0; }

u16 CBuilding::GetStoredAmountMax() const {
  return StoresMoney(kind) ? u16(RecordValue(*this, kValueMaxStore)) : 0;
}

i32 CBuilding::GetStorePercent() const {
  const i32 maximum = i32(RecordValue(*this, kValueMaxStore));
  if (!StoresMoney(kind) || maximum <= 0) return 0;
  return i32(i64(storedMoney) * 100 / maximum);
}

i32 CBuilding::GetRecyclePercent() {
  CPlayer* owner = AsPlayer(player);
  return owner ? owner->buildingsRecyclePercent : 0;
}

i32 CBuilding::UpdateCrewFlags() {
  const u32 before = crewFlags;
  const i32 answer = COwnedObject::UpdateCrewFlags();
  // The XOR leaves the bit set only if this recount changed it, so a building whose drivers stay
  // as they were is not switched again.
  if (((before ^ crewFlags) & kCrewCanDrive) && (flags & kFlagInBlockGrid))
    SetActive((crewFlags & kCrewCanDrive) ? 1 : 0);
  flags |= kFlagCommandsChanged;
  return answer;
}
