// Hits spread over a squad's members, members crushed by vehicles, the dead leaving their
// seats, and the squad's end with the credit for it.
#include <algorithm>

#include "core/random.h"
#include "objects/object_owner.h"
#include "objects/object_services.h"
#include "humans/human.h"
#include "humans/human_squad.h"

namespace {

constexpr i32 kAttackedEvent = 0;
constexpr i32 kProjectileFlightType = 39;
constexpr u32 kFlagActives = 0x6;

u8 PlayerNumberOf(CObjectOwner* owner) {
  const i32 number = owner ? owner->GetIffNumber() : -1;
  return number < 0 ? kNoKillerPlayer : u8(number);
}

}  // namespace

i32 CHumanSquad::ReportDamage(i32 killed, i32 firstSeat, i32 ranOut, u8 killer) {
  if (ranOut) {
    if ((flags & kFlagActives) != kFlagActives) return 0;
    flags &= ~kFlagActive;
    killerPlayer = killer;
    return (killed << 8) | 1;
  }
  i32 answer = killed > 0 ? killed << 8 : 0;
  if (firstSeat >= 0) answer |= firstSeat << 16;
  return answer;
}

// A squad has no hull: its members are the crew its seats hold, so a hit's crew damage reaches
// them as its damage does, the larger of the two. An area kill deals a squad its hit points
// (none) and its crew's, a bullet little hard damage and more soft: by the hull's alone no kill
// would end a squad and a machine gun would never hurt one.
i32 CHumanSquad::TakeDamageFrom(CGeneric* source, const CMapPos&, const CByte3&, i32, i32 damage,
                                i32 crewDamage, i32, i32 react, i32) {
  damage = std::max(damage, crewDamage);
  CObjectRef<CHumanSquad> hold(this);
  CGeneric* attacker = react && source ? projectileCredit->Shooter(*source) : nullptr;
  if (react) {
    if (attacker) {
      NotifyUnderAttack();
      CObjectOwner* owner = attacker->GetPlayer();
      const bool friendly = owner && player && (player->friendMask & owner->GetPlayerBit());
      if (!friendly) {
        SetLastAttacker(attacker);
        CallScriptEvent(kAttackedEvent);
      }
    } else if (source) {
      const u32 kind = RecordValue(*source, kProjectileFlightType);
      if (kind == 10 || kind == 11) NotifyUnderAttack();
    }
    StampAttacked();
  }
  i32 firstSeat = -1;
  i32 killed = 0;
  const i32 ranOut = DamageCrew(damage, 0, 0, 0, &firstSeat, &killed);
  CObjectOwner* credited = attacker ? attacker->GetPlayer()
                                    : source ? projectileCredit->CreditedPlayer(*source) : nullptr;
  return ReportDamage(killed, firstSeat, ranOut, PlayerNumberOf(credited));
}

// The same without a source: the larger of the two damages reaches the members.
i32 CHumanSquad::TakeDamage(const CMapPos&, const CByte3&, i32, i32 damage, i32 crewDamage, i32,
                            i32 ignoreArmour, i32) {
  damage = std::max(damage, crewDamage);
  CObjectRef<CHumanSquad> hold(this);
  if (!ignoreArmour) {
    NotifyUnderAttack();
    CallScriptEvent(kAttackedEvent);
    StampAttacked();
  }
  i32 firstSeat = -1;
  i32 killed = 0;
  const i32 ranOut = DamageCrew(damage, ignoreArmour, 0, 0, &firstSeat, &killed);
  return ReportDamage(killed, firstSeat, ranOut, kNoKillerPlayer);
}

bool CHumanSquad::KillMember(i32 seat, CUnit* vehicle) {
  CHuman* member = GetMember(seat);
  if (!member || member->IsDying()) return false;
  member->Die();
  for (i32 s = 0; s < kCrewSeats; ++s) {
    CHuman* other = GetMember(s);
    if (other && !other->IsDying()) return true;
  }
  flags &= ~kFlagActive;
  if (vehicle) killerPlayer = PlayerNumberOf(vehicle->GetPlayer());
  return true;
}

i32 CHumanSquad::IsAlive() {
  if (!CUnit::IsAlive()) return 0;
  bool emptied = false;
  bool anyLeft = false;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    CHuman* member = GetMember(s);
    if (member && member->IsDeadFinished()) {
      ClearCrewSeat(s);
      emptied = true;
    } else if (crew[s]) {
      anyLeft = true;
    }
  }
  if (emptied) UpdateCrewFlags();
  if (anyLeft) return 1;
  CObjectRef<CHumanSquad> hold(this);
  CObjectOwner* killer = killerPlayer < 16 ? objectOwners->WorldPlayer(killerPlayer, player ? player->GetWorldIndex() : -1) : nullptr;
  if (killer) {
    KillAndDestroy(0, killer);
    return 0;
  }
  NotifyDestroyed(0, nullptr);
  Remove(0, nullptr);
  return 0;
}
