// Unit records with a price, and pieces that carry the humans and weapons a test gives them.
#pragma once

#include "area_fixture.h"
#include "gamedata/record_values.h"

namespace testing_support {

inline ParRecord PricedRecord(const char* name, u32 price) {
  ParRecord record = MeshRecord(name, kClassUnit, {"Small"});
  record.fields[kValuePrice] = Num(price);
  return record;
}

// The test keeps what it seats and mounts.
class TFittedPiece : public TPiece {
 public:
  CGeneric* GetCrewMember(i32 seat) override { return seat >= 0 && seat < 9 ? seats[seat] : nullptr; }
  CGeneric* GetWeapon(i32 slot) override { return slot >= 0 && slot < 4 ? mounts[slot] : nullptr; }
  CGeneric* seats[9] = {};
  CGeneric* mounts[4] = {};
};

}  // namespace testing_support
