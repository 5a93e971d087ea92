// Parameter records of crewed objects for tests: owned objects with seats and weapons,
// humans, weapons, squads, mine layers and projectiles, every record reference -1 unless named.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "support/par_records.h"

namespace testing_support {

inline constexpr u32 kNoRecord = 0xFFFFFFFF;

// A seat entry: the human kinds accepted in the low half, the seat kind in the high half.
constexpr u32 Seat(u32 kind, u32 acceptedKinds = 1) { return kind << 16 | acceptedKinds; }

// A record of `values` values of class classId on mesh "Small" with 100 hit points; the ids
// after the name offsets given are -1.
inline ParRecord CrewRecord(const std::string& name, u32 classId, u32 values,
                            std::initializer_list<u32> nameOffsets) {
  ParRecord record = ObjectRecord(name, classId, values);
  SetNameField(record, 4, "Small");
  for (u32 id : {10u, 12u, 14u, 16u}) record.fields[id] = Num(kNoRecord);
  for (u32 offset : nameOffsets) record.fields[offset / 4 + 1] = Num(kNoRecord);
  record.fields[17] = Num(100);
  return record;
}

inline void Link(ParRecord& record, u32 idValue, const std::string& target) {
  SetNameField(record, (idValue - 1) * 4, target);
}

// An owned object of the class with seat entries for seats 0.. and their crew records.
inline ParRecord VehicleRecord(const std::string& name, u32 classId,
                               std::vector<u32> seats = {},
                               std::vector<std::string> crew = {}) {
  const u32 values = classId == 0x2500101 ? 119 : (classId & 0x500101) == 0x500101 ? 110 : 86;
  ParRecord record = CrewRecord(name, classId, values,
                                {160, 168, 176, 184, 192, 200, 248, 256, 264, 272, 280, 288,
                                 296, 304, 312, 320, 328, 336});
  if (values >= 110)
    for (u32 offset : {388u, 396u, 404u, 412u, 420u, 428u}) record.fields[offset / 4 + 1] = Num(kNoRecord);
  if (values == 119)
    for (u32 offset : {440u, 468u}) record.fields[offset / 4 + 1] = Num(kNoRecord);
  for (size_t s = 0; s < seats.size(); ++s) record.fields[53 + s] = Num(seats[s]);
  for (size_t s = 0; s < crew.size(); ++s)
    if (!crew[s].empty()) Link(record, u32(63 + 2 * s), crew[s]);
  return record;
}

// A weapon of the type with its maximum ammunition, firing the projectile named.
inline ParRecord WeaponRecord(const std::string& name, u32 type, u32 maxAmmo,
                              const std::string& projectile = "", u32 usesAmmo = 1) {
  ParRecord record = CrewRecord(name, 0x102, 44, {80, 108, 168});
  record.fields[29] = Num(type);
  record.fields[38] = Num(usesAmmo);
  record.fields[40] = Num(maxAmmo);
  if (!projectile.empty()) Link(record, 28, projectile);
  return record;
}

// A human of the kind mask whose lone form is the squad named.
inline ParRecord HumanRecord(const std::string& name, u32 kindMask, const std::string& squad = "",
                             u32 hitPoints = 50) {
  ParRecord record = CrewRecord(name, 0x10102, 69, {80, 108, 168, 176, 184, 192, 268});
  record.fields[29] = Num(12);
  record.fields[50] = Num(kindMask);
  record.fields[51] = Num(hitPoints);
  if (!squad.empty()) Link(record, 45, squad);
  return record;
}

inline ParRecord ProjectileRecord(const std::string& name, u32 hardDamage, u32 softDamage) {
  ParRecord record = CrewRecord(name, 0x10401, 55, {168, 212});
  record.fields[50] = Num(hardDamage);
  record.fields[51] = Num(softDamage);
  return record;
}

}  // namespace testing_support
