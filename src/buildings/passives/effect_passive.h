// CEffectPassive: a passive with up to two attached effects at mesh points, which, when its
// destruction sequence sinks, waits, leaves its remains, sinks shaking and then goes.
#pragma once

#include "buildings/passives/passive.h"
#include "core/base_objects.h"

#include "effects/attached_effect.h"

inline constexpr i32 kEffectPassiveSlots = 2;
inline constexpr i32 kFirstEffectPassivePoint = 46;

class CEffectPassive : public CPassive {
 public:
  u32 GetClassId() const override { return kClassEffectPassive; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 id) override;
  i32 PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 flags) override;
  void ReleaseLinks(i32 reason) override;
  void Remove(i32 reason, CObjectOwner* killer) override;
  i32 Tick(u32 tickFlags) override;
  void NotifyDestroyed(i32 report, CObjectOwner* killer) override;
  // With a sinking destruction sequence the passive sinks instead of going at once.
  void Destroy(i32 remainsDamage, CObjectOwner* killer) override;
  void ShowTo(u16 mask);
  void LocateBy(u16 mask) override { ShowTo(mask); }

  void CreateAttachedEffects();
  // The greatest mesh cell height over the footprint, at least -10.
  i32 GetFootprintTopHeight();

  u32 sinking = 0;
  i16 sinkTicksLeft = 0;
  i16 sinkTicks = 0;
  u32 destroyArgument = 0;
  i16 sinkDepth = 0;
  CObjectRef<CAttachedEffect> attachedEffects[kEffectPassiveSlots];

 private:
  void FinishEffects();
  void ReturnToCentre();
  // The remains on the passive's cell mark their cells again: removing the passive cleared them.
  void RemarkRemains();
};
