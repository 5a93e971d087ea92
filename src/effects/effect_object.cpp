// The effect-object root: variant draw, lifetime countdown and the root stream form.
#include "effects/effect_object.h"

#include "core/direction_math.h"
#include "core/random.h"
#include "core/stream.h"
#include "core/transfer.h"

// Gives effects their shared base: a look variant from 0 to 3, a tick countdown that ends in
// removal, and the stream form of that countdown. Derived kinds build their own ticks and loading
// on top of it.
CEffectObject::CEffectObject() { variant = u8(RandomDraw(kRandomVariants) & 3); }

namespace {

void TransferLifetime(CTransfer& t, CEffectObject& effect) {
  t.U32(effect.remainingTicks).U32(effect.totalTicks);
}

}  // namespace

bool CEffectObject::Load(CStream& stream) {
  if (!CMapObject::Load(stream)) return false;
  ReadForm(stream, *this, TransferLifetime);
  return true;
}

bool CEffectObject::Save(CStream& stream) {
  if (!CMapObject::Save(stream)) return false;
  WriteForm(stream, *this, TransferLifetime);
  return true;
}

bool CEffectObject::InitFromRecord(i32 id) { return CMapObject::InitFromRecord(id); }

// A lifetime of 0 is not counted down, so such an object stays until something else removes it.
i32 CEffectObject::Tick(u32) {
  if (remainingTicks > 0 && --remainingTicks == 0) {
    Remove(0, nullptr);
    return 0;
  }
  return 1;
}

// Setting both values equal is what lets CEffect recognise its first step.
i32 CEffectObject::SetLifetime(i32 ticks) {
  remainingTicks = ticks;
  totalTicks = ticks;
  return 1;
}

i32 CEffectObject::StepAndMeasure(const CMapPos& to, i32 noTrail) {
  SetPosition(to, angles, 3);
  return noTrail;
}

// Angle 0 points towards smaller y, because the cosine part is subtracted.
CMapPos PointAtBearing(const CMapPos& origin, u8 angle, i32 distance) {
  CMapPos at = origin;
  at.x = u16(origin.x + RoundedTableProduct(distance, Sine(angle)));
  at.y = u16(origin.y - RoundedTableProduct(distance, Cosine(angle)));
  return at;
}
