// The limit charge a building counts against its player, stored money and the crew recount.
#include "buildings/building.h"

void CBuilding::TakeLimitCharge() {}
void CBuilding::ReleaseLimitCharge() {}
namespace {

bool StoresMoney(u32 kind) { return kind == kBuildingMoneySource || kind == kBuildingMoneyStore; }

}  // namespace

void CBuilding::SetStoredAmountPercent(i32 percent) {
  const i32 maximum = i32(RecordValue(*this, kValueMaxStore));
  if (!StoresMoney(kind) || percent <= 0 || percent >= 101 || maximum <= 0) return;
  storedMoney = i32(i64(maximum) * percent / 100);
}
u16 CBuilding::GetStoredAmount() const { return 0; }
u16 CBuilding::GetStoredAmountMax() const { return 0; }
i32 CBuilding::GetStorePercent() const { return 0; }
i32 CBuilding::GetRecyclePercent() { return 0; }
i32 CBuilding::UpdateCrewFlags() { return COwnedObject::UpdateCrewFlags(); }
