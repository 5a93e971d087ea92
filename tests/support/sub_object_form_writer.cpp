// The weapon and human stream forms laid out from their field tables.
#include "support/sub_object_form_writer.h"

#include "support/le_bytes.h"

namespace testing_support {

std::vector<u8> BuildSubObjectData(const SubObjectForm& part) {
  std::vector<u8> out = BuildGenericData(part.generic);
  out.insert(out.end(), part.mountedPart.begin(), part.mountedPart.end());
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

std::vector<u8> BuildWeaponData(const WeaponForm& weapon) {
  std::vector<u8> out = BuildSubObjectData(weapon);
  out.push_back(weapon.fireState);
  PutU16(out, weapon.weaponFlags);
  PutRecordReference(out, weapon.projectile);
  PutU32(out, weapon.ammo);
  return out;
}

std::vector<u8> BuildHumanData(const HumanForm& human) {
  std::vector<u8> out = BuildWeaponData(human.weapon);
  PutU16(out, human.hitPoints);
  out.push_back(human.lifeState);
  out.push_back(human.actionState);
  out.push_back(human.markerByte);
  PutU16(out, human.experience);
  out.push_back(human.experienceLevel);
  return out;
}

}  // namespace testing_support
