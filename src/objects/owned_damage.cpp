// Damage to owned objects and their crews, crediting of hits and the last attacker.
#include "objects/owned_object.h"

#include "objects/object_services.h"

// Hands hull damage on to the map object unchanged and supplies the owned object's plain answers
// about crew damage. It also stamps attacks and work with the current game tick and gives access
// to the last attacker.
i32 COwnedObject::TakeDamage(const CMapPos& at, const CByte3& shot, i32 point, i32 damage,
                             i32 crewDamage, i32 penetration, i32 ignoreArmour, i32 side) {
  return CMapObject::TakeDamage(at, shot, point, damage, crewDamage, penetration, ignoreArmour, side);
}

i32 COwnedObject::TakeDamageFrom(CGeneric* attacker, const CMapPos& at, const CByte3& shot,
                                 i32 point, i32 damage, i32 crewDamage, i32 penetration,
                                 i32 alert, i32 side) {
  return CMapObject::TakeDamageFrom(attacker, at, shot, point, damage, crewDamage, penetration,
                                    alert, side);
}

// Both outputs are written on every call, so neither pointer may be null; seat -1 with 0 killed
// tells the caller that no crew member was hit.
i32 COwnedObject::DamageCrew(i32, i32, i32, i32, i32* firstSeat, i32* killed) {
  *firstSeat = -1;
  *killed = 0;
  return 0;
}

void COwnedObject::CreditHit(i32, CGeneric*, i32, i32) {}
void COwnedObject::NotifyDestroyed(i32, CObjectOwner*) {}
void COwnedObject::NotifyUnderAttack() {}
void COwnedObject::StampAttacked() { attackedTick = CurrentGameTick(); }
void COwnedObject::StampWork() { workTick = CurrentGameTick(); }
CGeneric* COwnedObject::GetRecentAttacker(i32) { return lastAttacker.Get(); }
void COwnedObject::MarkShotReveal(u16, u16) {}
