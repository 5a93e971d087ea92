// The weapon methods of unit scripts, the notifications a unit raises as events of its
// script, and the order commands the command panel may offer for the unit.
#include <algorithm>

#include "core/direction_math.h"
#include "players/player.h"
#include "script/builtin_natives.h"
#include "script/script_code.h"
#include "subobjects/weapon.h"
#include "units/unit.h"
#include "units/unit_record.h"
#include "units/unit_script_cells.h"

namespace {

// Answers a unit's weapon queries and carries out its weapon orders by finding the weapon objects
// on it and handing them the call. Orders such as targeting or ceasing fire go through
// ForEachWeaponOfSet, while most queries ask one weapon: slot A or B, the active one, or the one
// ChooseWeaponAgainst picks for a target. A query that finds no weapon answers 0. The active
// weapon follows from weaponChoiceA and weaponChoiceB, where -1 means no choice, and from rangeA
// and rangeB. In the other direction, the notify methods raise numbered script events and return
// the script's answer.
constexpr u32 kCrewHumansArmed = 0x80000;
constexpr u32 kCrewHasWeaponA = 0x100000;
constexpr u32 kCrewHasWeaponB = 0x200000;
constexpr u16 kAbilityUsesAmmo = 0x1;
constexpr u16 kAbilityAir = 0x2;
constexpr u16 kAbilityGround = 0x80;
constexpr u16 kAbilityAmmoExempt = 0x1000;
constexpr i32 kWeaponValueHeight = 33;
constexpr i32 kWeaponValueArmamentLevels = 31;
constexpr u32 kCrewSlotsManned = 0x78000;
constexpr u8 kReversedMountAngle = 128;

bool IsWeaponFamily(const CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassWeapon);
}

// Calls f with the weapon body behind a weapon-family object; false for anything else.
template <class F>
bool WithWeaponBody(CGeneric* object, F f) {
  // The two weapon bodies are separate template instances, so each needs its own cast and f must
  // be generic enough to take either. A null object fails both casts and ends in false.
  if (auto* weapon = dynamic_cast<CWeaponOf<CObjectWeapon>*>(object)) {
    f(*weapon);
    return true;
  }
  if (auto* human = dynamic_cast<CWeaponOf<CObjectHuman>*>(object)) {
    f(*human);
    return true;
  }
  return false;
}

// The weapon's answer to a query; 0 for no weapon.
template <class F>
i32 AskWeapon(CGeneric* object, F query) {
  CObjectWeapon* weapon = object ? AsWeapon(object) : nullptr;
  return weapon ? i32(query(*weapon)) : 0;
}

u16 AbilitiesOf(CGeneric* object) {
  return u16(AskWeapon(object, [](CObjectWeapon& w) { return w.GetAmmoFlags(); }));
}

bool UsesAmmunition(CGeneric* object) {
  const u16 bits = AbilitiesOf(object);
  // The exempt bit overrides the ammo bit: flags 0x1 count as using ammunition, 0x1001 do not.
  return (bits & kAbilityUsesAmmo) != 0 && (bits & kAbilityAmmoExempt) == 0;
}

// The mount angles of a weapon in its carrier's slot or seat.
void MountAnglesOf(CGeneric& weapon, u8* first, u8* second) {
  *first = 0;
  *second = 0;
  // A weapon without a container keeps both angles at 0.
  if (weapon.container) weapon.container->GetMountAngles(&weapon, first, second);
}

// The carrier's bearing to the point less the weapon's first mount angle, in eighths.
i32 AimDirection(CGeneric& carrier, CGeneric& weapon, i32 fineX, i32 fineY) {
  u8 first = 0, second = 0;
  MountAnglesOf(weapon, &first, &second);
  const i32 bearing = BearingOfDelta(fineX - i32(carrier.position.x), fineY - i32(carrier.position.y));
  // Angles are bytes with 256 to the full turn, so the mask wraps a negative difference: bearing
  // 10 less mount angle 64 is -54, which becomes 202 before rounding.
  return RoundToEighths((bearing - first) & 0xFF);
}

u32 HandleOf(CGeneric* object) {
  return object ? ScriptObjectHandle(ScriptMachine(), object) : 0;
}

}  // namespace

CGeneric* CUnit::GetActiveWeapon() {
  // With both choices set, B wins only on strictly longer range; equal ranges go to A. With one
  // set, that one is used, and with neither -1 is passed on, so callers test the result for null.
  if (weaponChoiceA != -1 && weaponChoiceB != -1 && rangeA < rangeB)
    return GetChosenWeapon(weaponChoiceB);
  return GetChosenWeapon(weaponChoiceA != -1 ? weaponChoiceA : weaponChoiceB);
}

namespace {

// Every weapon the unit fires with: slots, what is mounted on them, and armed crew humans.
template <class F>
void ForEachWeaponOfSet(CUnit& unit, F f) {
  for (i32 slot = 0; slot < kWeaponSlots; ++slot) {
    CGeneric* part = unit.GetWeapon(slot);
    if (!part) continue;
    // One slot can lead to two calls, for the part itself and for the weapon mounted on it, and a
    // part that is no weapon can still carry one.
    if (IsWeaponFamily(part)) f(part);
    CGeneric* mounted = part->GetWeapon(0);
    if (IsWeaponFamily(mounted)) f(mounted);
  }
  if ((unit.crewFlags & kCrewHumansArmed) == 0) return;
  for (i32 seat = 0; seat < kCrewSeats; ++seat) {
    CObjectHuman* human = unit.GetCrewHuman(seat);
    if (human && human->IsState2Or3()) f(human);
  }
}

}  // namespace

// Counts slots and what is mounted on them, but not armed crew humans, so the count can be lower
// than the number of weapons an order reaches.
i32 CUnit::GetWeaponCount() {
  i32 count = 0;
  for (i32 slot = 0; slot < kWeaponSlots; ++slot) {
    CGeneric* part = GetWeapon(slot);
    if (!part) continue;
    count += IsWeaponFamily(part) ? 1 : 0;
    count += IsWeaponFamily(part->GetWeapon(0)) ? 1 : 0;
  }
  return count;
}

i32 CUnit::GetWeaponKind() {
  return AskWeapon(GetActiveWeapon(), [](CObjectWeapon& w) { return w.GetWeaponKind(); });
}

i32 CUnit::GetActiveFiringHeight() {
  // The shift drops the low eight bits, so a firing height of 700 is reported as 2.
  return AskWeapon(GetActiveWeapon(), [](CObjectWeapon& w) { return w.GetFiringHeight() >> 8; });
}

i32 CUnit::GetWeaponHeight() {
  CGeneric* weapon = GetActiveWeapon();
  return weapon ? i32(RecordValue(*weapon, kWeaponValueHeight)) : 0;
}

i32 CUnit::GetWeaponRange() {
  CGeneric* weapon = GetActiveWeapon();
  return weapon ? 4 * weapon->GetRange() : 0;
}

void CUnit::SetWeaponTargets(CGeneric* target, i32 a, i32 b) {
  // A null target leaves the weapons' present targets alone; it does not clear them.
  if (!target) return;
  ForEachWeaponOfSet(*this, [&](CGeneric* weapon) {
    WithWeaponBody(weapon, [&](auto& body) { body.SetTarget(target, a, b); });
  });
}

void CUnit::AttackPointWithWeapons(i32 x, i32 y, i32 level, i32 a, i32 b) {
  if (!IsInsideWorld(x, y, level)) return;
  ForEachWeaponOfSet(*this, [&](CGeneric* weapon) {
    WithWeaponBody(weapon, [&](auto& body) { body.AttackPoint(x, y, level, a, b); });
  });
}

i32 CUnit::TestFireAtObject(CGeneric* target) {
  CGeneric* weapon = nullptr;
  if (!target || !ChooseWeaponAgainst(target, &weapon) || !weapon) return 0;
  i32 answer = 0;
  WithWeaponBody(weapon, [&](auto& body) { answer = body.CanFireAt(target); });
  // Only the low byte of the weapon's answer reaches the script.
  return answer & 0xFF;
}

i32 CUnit::TestFireAtCell(i32 x, i32 y, i32 level) {
  // A cell outside the world gives a null weapon, which WithWeaponBody turns down, so the answer
  // stays 0.
  CGeneric* weapon = IsInsideWorld(x, y, level) ? GetActiveWeapon() : nullptr;
  i32 answer = 0;
  WithWeaponBody(weapon, [&](auto& body) { answer = body.CanFireAtCell(x, y, level); });
  return answer & 0xFF;
}

void CUnit::SetHoldFire(i32 flag) {
  if (flag != 0) {
    crewFlags |= kCrewHoldFire;
  } else {
    crewFlags &= ~kCrewHoldFire;
  }
}

// Hands back the raw flag bit rather than 1, so callers must test for nonzero.
i32 CUnit::GetHoldFire() { return i32(crewFlags & kCrewHoldFire); }

void CUnit::CeaseFireAll() {
  ForEachWeaponOfSet(*this, [](CGeneric* weapon) {
    WithWeaponBody(weapon, [](auto& body) { body.CeaseFire(); });
  });
}

i32 CUnit::UsesAmmo() {
  i32 uses = 0;
  ForEachWeaponOfSet(*this, [&](CGeneric* weapon) { uses |= UsesAmmunition(weapon) ? 1 : 0; });
  return uses;
}

i32 CUnit::CanAttackAir() { return AbilitiesOf(GetWeaponA()) & kAbilityAir; }

i32 CUnit::CanAttackGround() {
  // Weapon A answers 1 but weapon B answers its raw bit, 0x80; both mean yes.
  if ((AbilitiesOf(GetWeaponA()) & kAbilityGround) != 0) return 1;
  return AbilitiesOf(GetWeaponB()) & kAbilityGround;
}

i32 CUnit::GetFirepowerA() {
  return AskWeapon(GetWeaponA(), [](CObjectWeapon& w) { return w.GetFirepowerA(); });
}

i32 CUnit::GetFirepowerB() {
  return AskWeapon(GetWeaponB(), [](CObjectWeapon& w) { return w.GetFirepowerB(); });
}

i32 CUnit::HasWeaponA() { return i32(crewFlags & kCrewHasWeaponA); }
i32 CUnit::HasWeaponB() { return i32(crewFlags & kCrewHasWeaponB); }

i32 CUnit::CanAttack(CGeneric* target) {
  CGeneric* weapon = nullptr;
  return target ? ChooseWeaponAgainst(target, &weapon) : 0;
}

i32 CUnit::GetAimDirectionToObject(CGeneric* object) {
  if (!object) return 0;
  CGeneric* weapon = nullptr;
  // Without a weapon to use against the object, the unit's plain heading to it is the answer.
  if (ChooseWeaponAgainst(object, &weapon) && weapon)
    return AimDirection(*this, *weapon, object->position.x, object->position.y);
  return GetHeadingToObject(object);
}

i32 CUnit::GetAimDirectionToCell(i32 x, i32 y, i32 level) {
  CGeneric* weapon = IsInsideWorld(x, y, level) ? GetActiveWeapon() : nullptr;
  // The aim point is the cell's centre in 256ths of a cell: cell 3 gives 3 * 256 + 128 = 896.
  return weapon ? AimDirection(*this, *weapon, (x << 8) + 128, (y << 8) + 128) : 0;
}

i32 CUnit::IsActiveWeaponReversed() {
  CGeneric* weapon = GetActiveWeapon();
  if (!weapon) return 0;
  u8 first = 0, second = 0;
  MountAnglesOf(*weapon, &first, &second);
  // 128 is half of the 256-step turn, so the second mount angle points the weapon backwards.
  return second == kReversedMountAngle ? 1 : 0;
}

i32 CUnit::GetArmamentLevels() {
  i32 best[3] = {};
  auto count = [&](CGeneric& weapon) {
    const u32 value = RecordValue(weapon, kWeaponValueArmamentLevels);
    if (value == 0) return;
    // The record value packs three levels, one per byte, and each keeps its own maximum: 0x010203
    // and 0x030101 together give 0x030203.
    for (i32 i = 0; i < 3; ++i) best[i] = std::max(best[i], i32((value >> (8 * i)) & 0xFF));
  };
  // Crew humans are looked at inside this test too, so with no slot manned the result is 0 even if
  // they are armed.
  if ((crewFlags & kCrewSlotsManned) != 0) {
    for (i32 slot = 0; slot < kWeaponSlots; ++slot) {
      CGeneric* weapon = GetWeapon(slot);
      if ((crewFlags & (kCrewFirstWeaponManned << slot)) != 0 && IsWeaponFamily(weapon))
        count(*weapon);
    }
    if ((crewFlags & kCrewHumansArmed) != 0) {
      for (i32 seat = 0; seat < kCrewSeats; ++seat) {
        CObjectHuman* human = GetCrewHuman(seat);
        if (human && human->IsState2Or3()) count(*human);
      }
    }
  }
  return best[2] << 16 | best[1] << 8 | best[0];
}

i32 CUnit::NotifyScript0() { return i32(CallScriptEvent(0)); }
i32 CUnit::NotifyAmmoHalf(CGeneric*) { return i32(CallScriptEvent(1)); }
i32 CUnit::NotifyAmmoLow(CGeneric*) { return i32(CallScriptEvent(2)); }
i32 CUnit::ProposeTarget(CGeneric*, CGeneric* target) {
  // The script receives a handle instead of a pointer, and 0 for a null target.
  return i32(CallScriptEventWithArg(3, HandleOf(target)));
}
i32 CUnit::NotifyTargetDropped(CGeneric*, i32 code) {
  return i32(CallScriptEventWithArg(4, u32(code)));
}
i32 CUnit::RequestWait(i32 ticks) { return i32(CallScriptEventWithArg(5, u32(ticks))); }
i32 CUnit::NotifyCaptured(i32 formerOwner) {
  return i32(CallScriptEventWithArg(6, u32(formerOwner)));
}
i32 CUnit::NotifyScript7() { return i32(CallScriptEvent(7)); }

i32 CUnit::IsCommandAvailable(i32 command) {
  // Commands without a case of their own are available. Case 24 answers with a raw record bit, so
  // the result is to be read as zero or nonzero.
  switch (command) {
    case 24:
      return i32(RecordValue(*this, kValueUnitFlags) & kUnitRecordCanDeploy);
    case 23: {
      if ((RecordValue(*this, kValueUnitFlags) & kUnitRecordNoRecycling) != 0) return 0;
      CPlayer* owner = dynamic_cast<CPlayer*>(player);
      // The cast gives null when the owner is absent or no CPlayer, and must be tested before the
      // assembly point is read.
      return GetRecyclePercent() >= 1 && owner && owner->assemblyPoint.z != kNoAssemblyPoint ? 1 : 0;
    }
    case 26:
    case 27:
      return IsManned() ? 1 : 0;
    case 10:
    case 22:
    case 55:
    case 56:
      return weaponChoiceA != -1 || weaponChoiceB != -1 ? 1 : 0;
    default:
      return 1;
  }
}
