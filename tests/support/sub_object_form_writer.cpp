// The weapon and human stream forms laid out from their field tables.
#include "support/sub_object_form_writer.h"

#include "support/le_bytes.h"

namespace testing_support {

std::vector<u8> BuildWeaponData(const WeaponForm& weapon) {
  std::vector<u8> out = BuildGenericData(weapon.generic);
  out.insert(out.end(), weapon.mountedPart.begin(), weapon.mountedPart.end());
  for (const std::vector<u8>& seat : weapon.innerSeats) out.insert(out.end(), seat.begin(), seat.end());
  for (u16 value : weapon.mountOffset) PutU16(out, value);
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
