// The player's four budgets and its per-type count limits.
#include "players/player.h"

namespace {

// Keeps a player's budget counters and type counts in step with what it owns or has on order.
// Reserve grants the whole amount or 0, never a part, and a disabled budget grants everything
// without counting; Release leaves a disabled budget alone to match. The Add methods for buildings
// count without asking for room or for the enabled flag.
i32 Reserve(CPlayerLimit& budget, i32 amount) {
  if (!budget.enabled) return amount;
  if (budget.FreeRoom() < amount) return 0;
  budget.count += amount;
  return amount;
}

void Release(CPlayerLimit& budget, i32 amount) {
  if (budget.enabled) budget.count -= amount;
}

}  // namespace

void CPlayer::AddMilitaryBuildings(i32 amount) { militaryBuildingsLimit.count += amount; }
void CPlayer::AddCivilBuildings(i32 amount) { civilBuildingsLimit.count += amount; }
i32 CPlayer::ReserveMilitaryBuildings(i32 amount) { return Reserve(militaryBuildingsLimit, amount); }
i32 CPlayer::ReserveCivilBuildings(i32 amount) { return Reserve(civilBuildingsLimit, amount); }
void CPlayer::ReleaseMilitaryBuildings(i32 amount) { Release(militaryBuildingsLimit, amount); }
void CPlayer::ReleaseCivilBuildings(i32 amount) { Release(civilBuildingsLimit, amount); }

void CPlayer::AddTypeCount(i32 recordId) {
  // A type without an entry in typeCountLimits is not counted.
  const i32 at = typeCountLimits.Find(TypeKeyOf(recordId));
  if (at >= 0) ++typeCountLimits[at].count;
}

void CPlayer::RemoveTypeCount(i32 recordId) {
  const i32 at = typeCountLimits.Find(TypeKeyOf(recordId));
  if (at >= 0) --typeCountLimits[at].count;
}
