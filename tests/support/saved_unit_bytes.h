// The stream form of a saved unit record written by hand from its field table: record id,
// hit points, maximum hit points, experience level, mine count, four ammunition counts, then
// nine crew entries of record id, experience, hit points, experience level and ammunition.
#pragma once

#include <vector>

#include "platform/types.h"
#include "data_writers/le_bytes.h"

namespace testing_support {

struct SavedCrewFields {
  i32 recordId = -1;
  u32 experience = 0;
  u32 hitPoints = 0;
  u32 experienceLevel = 0;
  u32 ammo = 0;
};

struct SavedUnitFields {
  i32 recordId = -1;
  u32 hitPoints = 0;
  u32 maxHitPoints = 1;
  u32 experienceLevel = 0;
  u32 mineCount = 0;
  u32 ammo[4] = {};
  SavedCrewFields crew[9];
};

inline std::vector<u8> SavedUnitBytes(const SavedUnitFields& unit) {
  std::vector<u8> out;
  PutU32(out, u32(unit.recordId));
  PutU32(out, unit.hitPoints);
  PutU32(out, unit.maxHitPoints);
  PutU32(out, unit.experienceLevel);
  PutU32(out, unit.mineCount);
  for (u32 ammo : unit.ammo) PutU32(out, ammo);
  for (const SavedCrewFields& seat : unit.crew) {
    PutU32(out, u32(seat.recordId));
    PutU32(out, seat.experience);
    PutU32(out, seat.hitPoints);
    PutU32(out, seat.experienceLevel);
    PutU32(out, seat.ammo);
  }
  return out;
}

}  // namespace testing_support
