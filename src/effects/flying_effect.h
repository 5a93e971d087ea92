// CFlyingEffect: an effect thrown in an arc (or dropped) with an optional trail; on the
// ground or at the end of its lifetime it makes its impact and up to four fragments.
#pragma once

#include "effects/attached_effect.h"
#include "effects/effect_object.h"
#include "effects/effect_pools.h"

inline constexpr i32 kFlyingValueTrail = 12;
inline constexpr i32 kFlyingValueImpact = 14;
inline constexpr i32 kFlyingValueFragments = 41;  // pairs at 41, 44, 47, 50
inline constexpr i32 kFlyingValueLifetime = 52;
inline constexpr i32 kFlyingValueSpeed = 53;
inline constexpr i32 kFlyingValueRange = 54;
inline constexpr i32 kFlyingValueElevation = 55;
inline constexpr i32 kFlyingFragments = 4;

class CFlyingEffect : public CEffectObject {
 public:
  ORVANTA_POOLED_EFFECT(EffectPoolKind::kFlyingEffect)
  ~CFlyingEffect() override;

  u32 GetClassId() const override { return kClassFlyingEffect; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 id) override;
  i32 PlaceAtCell(i32, i32, i32, u8, i32) override { return 0; }
  void ReleaseLinks(i32 reason) override;
  // Finishes the trail, which stays until its points are gone.
  void Remove(i32 reason, CObjectOwner* killer) override;
  i32 Tick(u32 tickFlags) override;

  // Puts it on the map and sets the flight from one draw of the effects' state.
  void Launch(const CMapPos& position, const CByte3& launchAngles);
  void SpawnImpact();
  void SpawnFragments();
  // Pool, record, mask, launch, creator's reference released.
  static void LaunchNew(i32 recordId, u16 visibleMask, const CMapPos& position,
                        const CByte3& angles);

  i32 stepX = 0;
  i32 stepY = 0;
  i32 flightSpeed = 0;
  i32 pitchAccumulator = 0;
  i32 pitchDrop = 0;
  i32 groundGraceTicks = 0;
  u32 bounceBoost = 0;
  CObjectRef<CAttachedEffect> trailEffect;
};
