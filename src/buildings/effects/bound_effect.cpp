// The effect bound to an object.
#include "buildings/effects/bound_effect.h"

#include "core/stream.h"

CBoundEffect::~CBoundEffect() { boundObject.Release(); }
bool CBoundEffect::Load(CStream& stream) { return CEffect::Load(stream); }
bool CBoundEffect::Save(CStream& stream) { return CEffect::Save(stream); }
// Lets go of the bound object before the base class releases its own links, as the destructor also
// does for this reference.
void CBoundEffect::ReleaseLinks(i32 reason) {
  boundObject.Release();
  CEffect::ReleaseLinks(reason);
}
i32 CBoundEffect::Tick(u32 tickFlags) { return CEffect::Tick(tickFlags); }
// Replaces the bound object and the offset mode together.
void CBoundEffect::AttachTo(CGeneric* object, u32 keepOffsetMode) {
  boundObject.Reset(object);
  keepOffset = keepOffsetMode;
}
