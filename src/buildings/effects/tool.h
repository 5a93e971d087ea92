// CTool: the working part of a tool unit: two abilities from its record, a running tool
// animation that the unit steps, and a request to turn back to its home direction, which the
// tool carries out one step a tick.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "subobjects/sub_object.h"

inline constexpr i32 kToolValueAbilities = 22;
inline constexpr u32 kToolAbility1 = 1u << 0;
inline constexpr u32 kToolAbility2 = 1u << 1;
inline constexpr u8 kToolTurningHome = 1u << 0;

class CTool : public CSubObject {
 public:
  u32 GetClassId() const override { return kClassTool; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  i32 Tick(u32 tickFlags) override;

  u32 HasAbility1() override { return RecordValue(*this, kToolValueAbilities) & kToolAbility1; }
  u32 HasAbility2() override { return RecordValue(*this, kToolValueAbilities) & kToolAbility2; }

  i32 framesLeft = 0;
  i8 frameStep = 1;
  u8 toolFlags = 0;
};
