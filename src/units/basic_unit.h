// CBasicUnit: the plain vehicle kind. A CUnit with no fields of its own; it differs only in
// the attack entries it shows and the orders it offers.
#pragma once

#include "gamedata/class_ids.h"
#include "units/unit.h"

class CBasicUnit : public CUnit {
 public:
  u32 GetClassId() const override { return kClassBasicUnit; }
  // The saved form is CUnit's.
  bool Load(CStream& stream) override { return CUnit::Load(stream); }
  bool Save(CStream& stream) override { return CUnit::Save(stream); }
  // Not deployed, the attack entries show armed or not.
  void FillInterfaceTable(u32* table) override;
  // Landing only for fliers; attacking with a driver aboard, whatever the weapons.
  i32 IsCommandAvailable(i32 command) override;
};
