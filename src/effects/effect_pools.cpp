// One pool per effect kind, sized for that kind.
#include "effects/effect_pools.h"

#include "effects/attached_effect.h"
#include "effects/bound_effect.h"
#include "effects/effect.h"
#include "effects/effect_sequences.h"
#include "effects/flying_effect.h"

// Defines the slot through which effects start sequences and keeps one lasting pool per effect
// kind. A pooled class's operator new and delete name their kind and are led to its pool here.
CServiceSlot<IEffectSequenceStarts> effectSequences("effect sequence starts");

CFixedPool& EffectPool(EffectPoolKind kind) {
  // The first call makes all five pools, whatever kind it asks for; later calls only pick one.
  static CFixedPool& effects = MakeLastingPool(sizeof(CEffect), true);
  static CFixedPool& bound = MakeLastingPool(sizeof(CBoundEffect), true);
  static CFixedPool& attached = MakeLastingPool(sizeof(CAttachedEffect), true);
  static CFixedPool& flying = MakeLastingPool(sizeof(CFlyingEffect), true);
  static CFixedPool& points = MakeLastingPool(sizeof(CTrailPoint), true);
  switch (kind) {
    case EffectPoolKind::kEffect: return effects;
    case EffectPoolKind::kBoundEffect: return bound;
    case EffectPoolKind::kAttachedEffect: return attached;
    case EffectPoolKind::kFlyingEffect: return flying;
    // Leaves the switch for the shared return, so a value outside the enumeration also gets the
    // trail points' pool.
    case EffectPoolKind::kTrailPoint: break;
  }
  return points;
}

u32 EffectPoolLiveCount(EffectPoolKind kind) { return EffectPool(kind).GetLiveCount(); }
