// Damage to owned objects and their crews, the crediting of hits, the alert and the last
// attacker.
#include "objects/owned_object.h"

#include "core/random.h"
#include "gamedata/record_values.h"
#include "objects/object_services.h"

namespace {

// Splits a hit between the hull, which the base class handles, and the crew, then credits the
// outcome. Both damage entries turn to the crew only when the hull result is 0. The combined
// result carries hull flags in its low bits and humans killed in bits 8 to 15, the form CreditHit
// reads for experience and kill counts. Losing the whole crew this way may pass the object to the
// neutral player.
constexpr u8 kMapSideBits = 0x70;
constexpr i32 kProjectileFlightType = 39;
constexpr i32 kTalkBuildingAttacked = 0;
constexpr i32 kTalkBuildingDestroyed = 4;
constexpr i32 kTalkUnitLost = 5;
constexpr i32 kTalkSquadLost = 6;
constexpr i32 kVoiceUnderAttack = 5;
constexpr i32 kValueBuildingCountsAsUnit = 90;

// The hit passes over the crew: 0 passengers and gunners, 1 weapon crews, 2 the driver.
i32 HitPassOf(u8 actionState) {
  const i32 role = CrewRoleOfSeatKind(actionState);
  return role >= 2 ? role - 1 : 0;
}

// Protection of 100 or more keeps the crew out of harm altogether. A side outside the five
// tables (a blow from below) counts as the front, as it does for the hull.
i32 CrewDamageAfterProtection(const COwnedObject& object, i32 side, i32 crewDamage) {
  if (side < 0 || side > 4) side = kSideNorth;
  u32 protection = RecordValue(object, kValueCrewProtection + side);
  // protection is unsigned, so a stored -1 also ends here. With protection 30 and crewDamage 50
  // the crew takes 70 * 50 / 100 = 35, rounded down.
  if (protection >= 100) return 0;
  return i32(u32(100 - protection) * u32(crewDamage) / 100);
}

}  // namespace

void COwnedObject::RaiseAlert() {
  if (!player) return;
  if (IsOfClass(GetClassId(), kClassBuilding))
    player->PlayTalkEventAt(kTalkBuildingAttacked, position, 0);
  else
    PlayVoiceAt(kVoiceUnderAttack, position);
  player->SignalAttack();
}

void COwnedObject::NotifyUnderAttack() { RaiseAlert(); }

// Whether the crew takes the hit by the side it came from; picks that side when unknown.
bool COwnedObject::ExposesCrewBySide(const CMapPos& at, const CByte3& shot, i32& side) {
  if (!(mapFlags & kMapCrewProtection)) return false;
  // The side found here goes back through the reference and also serves the hull damage call. With
  // all of kMapSideBits set, side 0 is taken without asking GetHitSide.
  if (side == -1) side = (mapFlags & kMapSideBits) == kMapSideBits ? 0 : GetHitSide(at, shot);
  return true;
}

i32 COwnedObject::HurtCrewAfterHull(i32 hull, bool exposed, i32 side, i32 crewDamage,
                                    i32 ignoreArmour) {
  // Any hull result other than 0 reports the whole crew as killed without running DamageCrew: a
  // result of 2 with three aboard gives 0x302.
  if (hull != 0) return hull | i32(GetCrewCount() & 0xFF) << 8;
  if (exposed) crewDamage = CrewDamageAfterProtection(*this, side, crewDamage);
  i32 firstSeat = -1;
  i32 killed = 0;
  // DamageCrew answers 1 only when it killed someone and nobody it reached survived, so an object
  // with no living crew is not abandoned here.
  if (DamageCrew(crewDamage, ignoreArmour, 1, 1, &firstSeat, &killed)) AbandonToNeutral();
  return killed > 0 ? killed << 8 : 0;
}

i32 COwnedObject::TakeDamage(const CMapPos& at, const CByte3& shot, i32 point, i32 damage,
                             i32 crewDamage, i32 penetration, i32 ignoreArmour, i32 side) {
  if (!ignoreArmour) {
    RaiseAlert();
    NotifyAttacked();
    StampAttacked();
  }
  // Keeps the object alive to the end of the call: the last outside reference may go during the
  // damage, and members are still read afterwards.
  CObjectRef<COwnedObject> hold(this);
  if (!(crewFlags & kCrewPresent))
    return CMapObject::TakeDamage(at, shot, point, damage, crewDamage, penetration, ignoreArmour, side);
  bool exposed = !ignoreArmour && ExposesCrewBySide(at, shot, side);
  i32 hull = CMapObject::TakeDamage(at, shot, point, damage, crewDamage, penetration, ignoreArmour, side);
  return HurtCrewAfterHull(hull, exposed, side, crewDamage, ignoreArmour);
}

i32 COwnedObject::TakeDamageFrom(CGeneric* attacker, const CMapPos& at, const CByte3& shot,
                                 i32 point, i32 damage, i32 crewDamage, i32 penetration,
                                 i32 alert, i32 side) {
  if (alert && attacker) {
    CGeneric* shooter = projectileCredit->Shooter(*attacker);
    u32 flightType = RecordValue(*attacker, kProjectileFlightType);
    if (shooter) {
      RaiseAlert();
      CObjectOwner* shooterOwner = shooter->GetPlayer();
      // A friend's shot still raises the alert and stamps the tick, but does not become the last
      // attacker. A missing owner on either side counts as not friendly.
      bool friendly = shooterOwner && player && (player->friendMask & shooterOwner->GetPlayerBit());
      if (!friendly) {
        SetLastAttacker(shooter);
        NotifyAttacked();
      }
    } else if (flightType == 10 || flightType == 11) {
      RaiseAlert();
    }
    if (flightType == 13) SetCoverLevel(0);
    StampAttacked();
  }
  CObjectRef<COwnedObject> hold(this);
  if (!(crewFlags & kCrewPresent))
    return CMapObject::TakeDamageFrom(attacker, at, shot, point, damage, crewDamage, penetration,
                                      alert, side);
  bool exposed = ExposesCrewBySide(at, shot, side);
  i32 hull = CMapObject::TakeDamageFrom(attacker, at, shot, point, damage, crewDamage, penetration,
                                        alert, side);
  return HurtCrewAfterHull(hull, exposed, side, crewDamage, 0);
}

i32 COwnedObject::DamageCrew(i32 damage, i32 ignoreArmour, i32 removeDead, i32 ordered,
                             i32* firstSeat, i32* killed) {
  *firstSeat = -1;
  *killed = 0;
  i32 result = 0;
  bool emptied = false;
  // The random start spreads the hits: from seat 3 the walk goes on to the last seat, then takes
  // 0, 1 and 2. Ordered mode makes this round once per pass.
  const i32 start = i32(RandomDraw(kRandomHumans) % kCrewSeats);
  const i32 passes = ordered ? 3 : 1;
  for (i32 pass = 0; pass < passes; ++pass) {
    for (i32 step = 0; step < kCrewSeats; ++step) {
      const i32 seat = (start + step) % kCrewSeats;
      CObjectHuman* human = GetCrewHuman(seat);
      if (!human || !human->IsAlive()) continue;
      if (ordered && HitPassOf(human->actionState) != pass) continue;
      if (*firstSeat == -1) *firstSeat = seat;
      // Kills do not use up damage: each human reached takes the full amount until one survives
      // and ends the walk. *killed may then be above 0 although the answer is 0.
      if (!human->TakeHumanDamage(damage, ignoreArmour != 0)) {
        if (emptied) UpdateCrewFlags();
        return 0;
      }
      if (player) player->CountHumanLost(human->GetExperienceLevel());
      ++*killed;
      result = 1;
      if (removeDead) {
        ClearCrewSeat(seat);
        emptied = true;
      } else {
        human->HandleDeath();
      }
    }
  }
  if (emptied) UpdateCrewFlags();
  return result;
}

CObjectHuman* COwnedObject::FindShooterHuman(i32 mountIndex) {
  if (mountIndex >= 0) return GetWeaponGunner(mountIndex);
  // Negative indices name crew seats: -2 is seat 0, -3 is seat 1. CreditHit rules out -1
  // beforehand, as it would give seat -1.
  return GetCrewHuman(-2 - mountIndex);
}

void COwnedObject::CreditHit(i32 mountIndex, CGeneric* victim, i32 victimPlayer, i32 damageResult) {
  if (victimPlayer < 0 || victimPlayer > 15 || !player) return;
  if ((player->GetEnemyMask() & (1u << victimPlayer)) && mountIndex != -1) {
    if (CObjectHuman* shooter = FindShooterHuman(mountIndex)) {
      bool promoted = false;
      crewExperience = u16(crewExperience + shooter->AddExperience(damageResult, &promoted));
      // Two mounts share a weapon slot, so mount 5 belongs to weapon 2. mainFiringPoint holds the
      // mount in its high 16 bits and the height in the low 16: mount 1 at height 300 is 0x1012C.
      CObjectWeapon* firing = mountIndex >= 0 ? AsWeapon(GetWeapon(mountIndex / 2)) : shooter;
      // A promoted gunner of the highest firing point may aim from a new height.
      if (promoted && firing && i16(mainFiringPoint >> 16) == mountIndex)
        mainFiringPoint = (u32(mountIndex) << 16) + (u32(firing->GetFiringHeight()) & 0xFFFF);
    }
    RaiseExperienceLevel();
  }
  if (!victim) return;
  CObjectOwner* victimOwner = victim->GetPlayer();
  i32 victimOwnerNumber = victimOwner ? victimOwner->GetIffNumber() : -1;
  if ((damageResult & 2) && victimOwnerNumber >= 0) {
    if (IsOfClass(victim->GetClassId(), kClassUnit)) player->CountUnitDestroyed(victimOwnerNumber);
    if (IsOfClass(victim->GetClassId(), kClassBuilding)) player->CountBuildingDestroyed(victimOwnerNumber);
  }
  const i32 humansKilled = (damageResult >> 8) & 0xFF;
  if (humansKilled) player->CountHumansKilled(victimPlayer, humansKilled);
}

void COwnedObject::NotifyDestroyed(i32 report, CObjectOwner*) {
  ForEachPartOf(*this, [&](CGeneric& part) { part.NotifyDestroyed(report, nullptr); });
  if (!report || !player) return;
  i32 event = kTalkUnitLost;
  const u32 classId = GetClassId();
  if (IsOfClass(classId, kClassBuilding))
    event = i32(RecordValue(*this, kValueBuildingCountsAsUnit)) == -1 ? kTalkBuildingDestroyed : kTalkUnitLost;
  else if (IsOfClass(classId, kClassHumanSquad))
    event = kTalkSquadLost;
  player->PlayTalkEventAt(event, position, 0);
}

void COwnedObject::StampAttacked() { attackedTick = CurrentGameTick(); }
void COwnedObject::StampWork() { workTick = CurrentGameTick(); }

void COwnedObject::Repair(i32 amount) {
  if (amount <= 0) return;
  // Added in 32 bits so that the cap is applied before narrowing; 65000 + 1000 would wrap to 464
  // in a u16.
  const i32 repaired = i32(hitPoints) + amount;
  hitPoints = u16(repaired < i32(maxHitPoints) ? repaired : maxHitPoints);
}

CGeneric* COwnedObject::GetRecentAttacker(i32 ticks) {
  // Below 1 tick the attacker is returned with no test of age or activity. Otherwise a failed test
  // also clears lastAttacker, so later calls find none until another is set.
  if (ticks < 1) return lastAttacker.Get();
  if (lastAttacker && CurrentGameTick() - attackedTick <= u32(ticks) && lastAttacker->IsActive())
    return lastAttacker.Get();
  lastAttacker.Reset(nullptr);
  return nullptr;
}
