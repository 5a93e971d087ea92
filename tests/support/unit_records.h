// Unit records for tests: a vehicle of the unit class that may enter every ground class, with
// the movement word and unit flags given and no mine detection.
#pragma once

#include "gamedata/class_ids.h"
#include "gamedata/record_values.h"
#include "support/crew_records.h"
#include "units/unit_record.h"

namespace testing_support {

// Movement words: class in bits 3-5, animation kind in bits 0-2.
constexpr u32 kGroundMovement = 0;
constexpr u32 kFlyingMovement = 3u << 3;

inline ParRecord UnitRecordOf(const char* name, u32 movementWord, u32 unitFlags = 0) {
  ParRecord record = VehicleRecord(name, kClassUnit);
  for (i32 groundClass : {0, 1, 2, 3}) record.fields[kValueTerrainAccess + groundClass] = Num(1);
  record.fields[kValueMovementWord] = Num(movementWord);
  record.fields[kValueUnitFlags] = Num(unitFlags);
  record.fields[kValueMineDetectionRadius] = Num(u32(-1));
  record.fields[kValueGroundFit] = Num(0);
  return record;
}

}  // namespace testing_support
