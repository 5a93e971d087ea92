// Builders of the stream forms of weapons and humans from their field tables, byte by byte,
// for expected-bytes tests; they share no code with the engine's writers.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "support/object_form_writer.h"

namespace testing_support {

// The weapon, after the CGeneric part.
struct WeaponForm {
  GenericForm generic;
  std::vector<u8> mountedPart = NullReference();
  std::vector<u8> innerSeats[5] = {NullReference(), NullReference(), NullReference(),
                                   NullReference(), NullReference()};
  u16 mountOffset[3] = {};
  u8 fireState = 0;
  u16 weaponFlags = 0;
  std::string projectile;  // empty: -1
  u32 ammo = 0;
};
std::vector<u8> BuildWeaponData(const WeaponForm& weapon);

// The human, after the weapon part.
struct HumanForm {
  WeaponForm weapon;
  u16 hitPoints = 0;
  u8 lifeState = 0;
  u8 actionState = 2;
  u8 markerByte = 0;
  u16 experience = 0;
  u8 experienceLevel = 0;
};
std::vector<u8> BuildHumanData(const HumanForm& human);

}  // namespace testing_support
