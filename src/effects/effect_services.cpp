// The object model's effect hooks served by the effect family.
#include "effects/effect_services.h"

#include "effects/attached_effect.h"
#include "effects/bound_effect.h"
#include "effects/effect.h"
#include "effects/effect_sequences.h"
#include "effects/flying_effect.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "objects/object_services.h"

namespace {

// Serves the object model's effect requests by choosing between a plain effect, an emitter, a
// bound effect and a sequence from the record's or object's class. The one stateless server object
// is installed by the registration function at the end. A negative or unknown record id counts as
// no effect record here, so such an id goes on to the sequence service.
bool IsEffectRecord(i32 recordId) {
  const u32* values = recordId >= 0 ? GetRecord(recordId) : nullptr;
  return values && IsOfClass(values[kValueClassId], kClassEffect);
}

class CEffectFamily : public IObjectEffects {
 public:
  void SpawnEffect(i32 recordId, CGeneric& source, const CMapPos& position,
                   const CByte3& angles) override {
    if (recordId == -1) return;
    if (IsEffectRecord(recordId))
      CEffect::Spawn(recordId, source.GetVisibleMask(), position, angles);
    else
      effectSequences->Start(recordId, source.GetPlayer(), position, angles,
                             source.GetVisibleMask());
  }

  void SpawnAttachedEffect(i32 recordId, u16 visibleMask, const CMapPos& position,
                           const CByte3& angles, CGeneric* attachTo) override {
    CAttachedEffect* emitter = CAttachedEffect::Make(recordId, visibleMask, position, angles);
    if (!emitter) return;
    // Without a target the emitter stays at the given position and keeps its own settings.
    if (attachTo) {
      // A mark on a moving object turns with it and is seen as it is.
      emitter->SetFollowingTargetTurning();
      emitter->AttachTo(attachTo);
    }
    // Gives up the creator's reference; from here the emitter lives by the references others hold.
    emitter->Release();
  }

  void SpawnSpottedEffect(i32 recordId, u16 visibleMask, CGeneric& spotted) override {
    if (recordId == -1) return;
    CMapPos at = spotted.position;
    // A building gets a free-standing effect at its top centre; anything else gets one bound to it
    // that starts at the object's position.
    if (IsOfClass(spotted.GetClassId(), kClassBuilding)) {
      spotted.GetTopCentre(&at);
      CEffect::Spawn(recordId, visibleMask, at, spotted.angles);
      return;
    }
    CBoundEffect* effect = NewEffectOnMap<CBoundEffect>(recordId, visibleMask, at, spotted.angles);
    if (!effect) return;
    effect->MarkCellEffectFlags(true);
    effect->AttachTo(&spotted, 0);
    effect->Release();
  }

  void LaunchFlyingEffect(CGeneric& object, const CMapPos& position,
                          const CByte3& angles) override {
    // The class test must come before the cast, since the caller may pass an object of another
    // kind, which is left alone.
    if (IsOfClass(object.GetClassId(), kClassFlyingEffect))
      static_cast<CFlyingEffect&>(object).Launch(position, angles);
  }
};

CEffectFamily effectFamily;

}  // namespace

void RegisterEffectServices() { objectEffects.Install(&effectFamily); }
