// The flying effect.
#include "buildings/effects/flying_effect.h"

#include "core/stream.h"

CFlyingEffect::~CFlyingEffect() { trailEffect.Release(); }
bool CFlyingEffect::Load(CStream& stream) { return CEffectObject::Load(stream); }
bool CFlyingEffect::Save(CStream& stream) { return CEffectObject::Save(stream); }
bool CFlyingEffect::InitFromRecord(i32 id) { return CEffectObject::InitFromRecord(id); }
// The trail effect is released ahead of the base class's links. The destructor releases it too,
// for an effect destroyed without this call.
void CFlyingEffect::ReleaseLinks(i32 reason) {
  trailEffect.Release();
  CEffectObject::ReleaseLinks(reason);
}
void CFlyingEffect::Remove(i32 reason, CObjectOwner* killer) { CEffectObject::Remove(reason, killer); }
i32 CFlyingEffect::Tick(u32 tickFlags) { return CEffectObject::Tick(tickFlags); }
// Launching is only a placement: the start point and the angles go to SetPosition together, and no
// speed or target is set here.
void CFlyingEffect::Launch(const CMapPos& at, const CByte3& launchAngles) { SetPosition(at, launchAngles, 1); }
void CFlyingEffect::SpawnImpact() {}
void CFlyingEffect::SpawnFragments() {}
void CFlyingEffect::LaunchNew(i32, u16, const CMapPos&, const CByte3&) {}
