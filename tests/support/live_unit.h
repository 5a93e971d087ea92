// TUnit: a counted object as scripts hold them, its stream form CObjectBase's plus a value. The
// live ones are listed, so a test sees what a release freed and a fuzz target what is left.
#pragma once

#include <set>

#include "core/base_objects.h"
#include "core/stream.h"
#include "platform/types.h"

namespace testing_support {

inline std::set<const void*>& LiveUnits() {
  static std::set<const void*> live;
  return live;
}

class TUnit : public CObjectBase {
 public:
  static constexpr u32 kClassId = 0x71A1;
  TUnit() { LiveUnits().insert(this); }
  ~TUnit() override { LiveUnits().erase(this); }
  u32 GetClassId() const override { return kClassId; }
  bool Load(CStream& stream) override {
    CObjectBase::Load(stream);
    stream.ReadU32(value);
    return true;
  }
  bool Save(CStream& stream) override {
    CObjectBase::Save(stream);
    stream.WriteU32(value);
    return true;
  }
  u32 value = 0;
};

}  // namespace testing_support
