// CBoundEffect: an effect that moves with the object it is bound to, by the same displacement
// or turning with it at a kept angle, distance and height; it goes once its object does.
#pragma once

#include "effects/effect.h"

class CBoundEffect : public CEffect {
 public:
  ORVANTA_POOLED_EFFECT(EffectPoolKind::kBoundEffect)
  ~CBoundEffect() override;

  u32 GetClassId() const override { return kClassBoundEffect; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  void ReleaseLinks(i32 reason) override;
  i32 Tick(u32 tickFlags) override;

  // After SetPosition: the offset is measured from where the effect stands now.
  void AttachTo(CGeneric* object, u32 keepOffsetMode);

  CObjectRef<CGeneric> boundObject;
  CMapPos lastObjectPosition;
  u32 keepOffset = 0;
  u8 lastObjectDirection = 0;
  u8 offsetAngle = 0;
  u16 offsetDistance = 0;
  u16 offsetHeight = 0;
};
