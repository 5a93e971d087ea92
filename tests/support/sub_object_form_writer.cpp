// The weapon and human stream forms laid out from their field tables.
#include "support/sub_object_form_writer.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

// Starts with the generic part and appends this level's fields. The references go in as ready-made
// bytes with no length before them, so each must already be one complete reference; an empty
// vector would shift every later field.
std::vector<u8> BuildSubObjectData(const SubObjectForm& part) {
  std::vector<u8> out = BuildGenericData(part.generic);
  out.insert(out.end(), part.mountedPart.begin(), part.mountedPart.end());
  // There are always five seat references and no count; an unused seat keeps its null reference.
  for (const std::vector<u8>& seat : part.innerSeats) out.insert(out.end(), seat.begin(), seat.end());
  out.insert(out.end(), part.ownerObject.begin(), part.ownerObject.end());
  for (u8 value : {part.turnRate, part.elevationRate, part.restDirection, part.homeDirection,
                   part.turnRange})
    out.push_back(value);
  PutU32(out, part.fullCircle);
  out.push_back(part.upperElevation);
  out.push_back(part.lowerElevation);
  for (u16 value : part.mountOffset) PutU16(out, value);
  return out;
}

// WeaponForm derives from SubObjectForm, so the weapon itself can be passed on for the leading
// part, and its own fields follow directly.
std::vector<u8> BuildWeaponData(const WeaponForm& weapon) {
  std::vector<u8> out = BuildSubObjectData(weapon);
  auto bytes = [&out](const std::vector<u8>& more) { out.insert(out.end(), more.begin(), more.end()); };
  // Taking the array by reference to exactly three elements makes a triple of another size fail to
  // compile; each call adds six bytes.
  auto pos = [&out](const u16 (&xyz)[3]) {
    for (u16 value : xyz) PutU16(out, value);
  };
  out.push_back(weapon.fireState);
  PutU32(out, weapon.stateTimer);
  out.push_back(weapon.holdFire);
  PutU16(out, weapon.weaponFlags);
  out.push_back(weapon.firingAnimation);
  PutU32(out, weapon.phaseTimer);
  PutU16(out, weapon.phaseLength);
  PutU16(out, weapon.retargetTimer);
  PutU16(out, weapon.burstDelay);
  PutRecordReference(out, weapon.projectile);
  PutRecordReference(out, weapon.ammoPiece);
  for (u32 value : {weapon.ammo, weapon.reloadTimer, weapon.regenTimer, weapon.barrelCount,
                    weapon.shotCost, weapon.nextBarrel})
    PutU32(out, value);
  out.push_back(weapon.mountCode);
  PutU32(out, weapon.shotsLeft);
  PutU32(out, weapon.attackingPoint);
  out.push_back(weapon.arc);
  bytes(weapon.target);
  out.push_back(weapon.hitSide);
  pos(weapon.aimPoint);
  pos(weapon.impactPoint);
  PutU32(out, weapon.lineHitsTarget);
  out.push_back(weapon.lastCarrierHeading);
  pos(weapon.lastCarrierPos);
  pos(weapon.lastAimPoint);
  for (u32 value : {weapon.inRange, weapon.aimed, weapon.rangeDirty}) PutU32(out, value);
  PutU16(out, weapon.muzzleHeight);
  // This byte decides whether the list follows at all. When it is 0, the projectiles and grow-by
  // are left out even if the form has them filled. When it is 1, an empty list still adds a zero
  // count and its grow-by, so two references give 1, 2, the grow-by, then both references.
  out.push_back(weapon.beamList ? 1 : 0);
  if (weapon.beamList) {
    PutU32(out, u32(weapon.beamProjectiles.size()));
    PutU32(out, weapon.beamGrowBy);
    for (const std::vector<u8>& reference : weapon.beamProjectiles) bytes(reference);
  }
  bytes(weapon.lineHitObject);
  PutU32(out, weapon.lineHitSomething);
  PutU32(out, weapon.lineHitIsTarget);
  bytes(weapon.pathCacheTarget);
  pos(weapon.pathCacheAim);
  pos(weapon.pathCacheFrom);
  out.push_back(weapon.pathCacheHeading);
  out.push_back(weapon.pathCacheResult);
  return out;
}

// Here the weapon is a member rather than a base, but the bytes nest the same way: generic,
// sub-object, weapon, then human.
std::vector<u8> BuildHumanData(const HumanForm& human) {
  std::vector<u8> out = BuildWeaponData(human.weapon);
  PutU16(out, human.hitPoints);
  out.push_back(human.lifeState);
  out.push_back(human.actionState);
  out.push_back(human.formationPlace);
  PutU32(out, human.lying);
  out.push_back(human.markerByte);
  for (u16 value : {human.animEnd, human.animStep, human.animPeriod, human.animSpan, human.experience})
    PutU16(out, value);
  out.push_back(human.experienceLevel);
  // The arrays decay to pointers in this list and lose their length, hence the fixed 3 in the
  // inner loop.
  for (const u16* xyz : {human.formationPos, human.moveTarget, human.detourPoint})
    for (i32 i = 0; i < 3; ++i) PutU16(out, xyz[i]);
  for (u8 value : {human.shiftFlags, human.passageAxis, human.sideOffset, human.shiftRequest,
                   human.returnDelay, human.passageLimit})
    out.push_back(value);
  PutU32(out, u32(human.name.size()));
  for (char16_t unit : human.name) PutU16(out, u16(unit));
  out.insert(out.end(), human.carrier.begin(), human.carrier.end());
  // The path is a flat run of x, y, z, but the count is of positions: six values give a count of 2
  // and six u16. The vector must hold whole triples, because the division drops a remainder while
  // the loop below writes every value.
  PutU32(out, u32(human.path.size() / 3));
  PutU32(out, human.pathGrowBy);
  for (u16 value : human.path) PutU16(out, value);
  PutU32(out, human.reserved);
  return out;
}

// Unlike the builders above, this starts from an empty buffer, so a caller wanting the whole squad
// form must put the unit part in front.
std::vector<u8> BuildSquadTail(const SquadForm& squad) {
  std::vector<u8> out;
  for (u32 value : squad.stepValues) PutU32(out, value);
  for (u32 value : {squad.startSpeed, squad.startSpeedCells, squad.dashSpeed}) PutU32(out, value);
  out.push_back(squad.killerPlayer);
  for (u32 value : {squad.seatKindMask, squad.membersChanged, squad.range}) PutU32(out, value);
  out.insert(out.end(), squad.boardTarget.begin(), squad.boardTarget.end());
  for (u32 value : {squad.boardIntoSeats, squad.boardRemaining, squad.atTargetEntrance}) PutU32(out, value);
  for (u16 value : squad.absorbedAt) PutU16(out, value);
  for (u32 value : {squad.paradropGroup, squad.crawling, squad.crawlRequested}) PutU32(out, value);
  for (u8 value : {squad.movementNote, squad.memberActivity, squad.reserved, squad.speed, squad.speedDecay})
    out.push_back(value);
  PutU16(out, squad.startSpeedLeft);
  PutU32(out, squad.dashRequested);
  return out;
}

}  // namespace testing_support
