// What a unit weighs in the unit limits: its record price and the prices of its weapons and
// of their first-slot weapons; and the room test for units handed to the player.
#include "gamedata/class_ids.h"
#include "gamedata/record_values.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "players/player.h"

namespace {

// Prices a unit and books that price against one of its player's two unit budgets. The IsMilitary
// test picks the budget and makes the value for the other 0, so a unit counts in one of them at
// most. Nothing is remembered per unit: CountUnitValue prices it afresh for adding and for
// releasing, so its weapons must be the same both times or the count drifts.
bool IsClass(const CGeneric& object, u32 classId) { return (object.GetClassId() & classId) == classId; }

// Null costs 0, so GetObjectValue can pass on a weapon's slot 0 without testing it.
i32 PriceOf(const CGeneric* object) { return object ? i32(RecordValue(*object, kValuePrice)) : 0; }

// Deployable units do not count towards the limits.
bool HasLimitValue(const CGeneric& object) {
  return IsClass(object, kClassUnit) && !IsClass(object, kClassMovingBuilding);
}

bool IsArmed(CGeneric& object) {
  for (i32 slot = 0; slot < kWeaponSlots; ++slot)
    if (object.GetWeapon(slot)) return true;
  return false;
}

bool IsMilitary(CGeneric& object) {
  return IsArmed(object) || IsClass(object, kClassMiner) || IsClass(object, kClassBasicUnit);
}

void MoveLimitCount(CPlayerLimit& budget, i32 value, i32 sign) {
  if (budget.enabled && value > 0) budget.count += sign * value;
}

}  // namespace

i32 CPlayer::GetObjectValue(CGeneric& object) {
  if (!HasLimitValue(object)) return 0;
  // Summed in 64 bits, since several 32-bit prices can overflow, then clamped to 0..0x7FFFFFFF. A
  // unit of 1000 with a weapon of 300 that carries one of 200 gives 1500.
  i64 value = PriceOf(&object);
  for (i32 slot = 0; slot < kWeaponSlots; ++slot)
    if (CGeneric* weapon = object.GetWeapon(slot)) value += i64(PriceOf(weapon)) + PriceOf(weapon->GetWeapon(0));
  return value > 0x7FFFFFFF ? 0x7FFFFFFF : value < 0 ? 0 : i32(value);
}

i32 CPlayer::GetMilitaryValue(CGeneric& object) { return IsMilitary(object) ? GetObjectValue(object) : 0; }
i32 CPlayer::GetCivilValue(CGeneric& object) { return IsMilitary(object) ? 0 : GetObjectValue(object); }

void CPlayer::CountUnitValue(CGeneric& unit, i32 sign) {
  MoveLimitCount(militaryUnitsLimit, GetMilitaryValue(unit), sign);
  MoveLimitCount(civilUnitsLimit, GetCivilValue(unit), sign);
}

void CPlayer::ReleaseUnitValue(CGeneric& object) { CountUnitValue(object, -1); }

void CPlayer::RemoveTypeCountOf(CGeneric& object) { RemoveTypeCount(object.recordId); }

// Only asks and books nothing. A value equal to the free room still fits, and a type without an
// entry in typeCountLimits has no limit of its own.
bool CPlayer::HasRoomForUnit(CGeneric& unit) {
  if (militaryUnitsLimit.enabled && GetMilitaryValue(unit) > militaryUnitsLimit.FreeRoom()) return false;
  if (civilUnitsLimit.enabled && GetCivilValue(unit) > civilUnitsLimit.FreeRoom()) return false;
  const i32 at = typeCountLimits.Find(TypeKeyOf(unit.recordId));
  return at < 0 || typeCountLimits[at].count < typeCountLimits[at].limit;
}
