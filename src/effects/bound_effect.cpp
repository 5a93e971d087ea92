// The effect bound to an object: it follows by displacement or at a kept offset.
#include "effects/bound_effect.h"

#include "core/archive_stream.h"
#include "core/direction_math.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/cell_distance.h"

// Keeps an effect beside a moving object. AttachTo records where the object stands and, in offset
// mode, the effect's place relative to the object's direction; each Tick then compares the object
// with that record and moves the effect only when something changed. The effect's own lifetime
// still runs and can end it before the object goes.
CBoundEffect::~CBoundEffect() { boundObject.Release(); }

namespace {

// One routine serves Load and Save, so the field order cannot differ between them.
void TransferBinding(CTransfer& t, CBoundEffect& effect) {
  t.Ref(effect.boundObject, kClassGeneric).Position(effect.lastObjectPosition);
  t.U32(effect.keepOffset).U8(effect.lastObjectDirection).U8(effect.offsetAngle);
  t.U16(effect.offsetDistance).U16(effect.offsetHeight);
}

}  // namespace

bool CBoundEffect::Load(CStream& stream) {
  if (!CEffect::Load(stream)) return false;
  ReadForm(stream, *this, TransferBinding);
  return true;
}

bool CBoundEffect::Save(CStream& stream) {
  if (!CEffect::Save(stream)) return false;
  WriteForm(stream, *this, TransferBinding);
  return true;
}

void CBoundEffect::ReleaseLinks(i32 reason) {
  boundObject.Release();
  CEffect::ReleaseLinks(reason);
}

void CBoundEffect::AttachTo(CGeneric* object, u32 keepOffsetMode) {
  boundObject.Reset(object);
  if (!object) return;
  lastObjectPosition = object->position;
  keepOffset = keepOffsetMode;
  // Displacement mode needs only the last position, so the offset fields stay untouched.
  if (!keepOffset) return;
  const u8 direction = object->angles.values[0];
  lastObjectDirection = direction;
  const i32 dx = i32(position.x) - i32(object->position.x);
  const i32 dy = i32(position.y) - i32(object->position.y);
  offsetAngle = u8(BearingOfDelta(dx, dy) - direction);
  offsetDistance = u16(OctagonalDistance(dx, dy));
  offsetHeight = u16(position.z - object->position.z);
}

i32 CBoundEffect::Tick(u32 tickFlags) {
  // A 0 means the effect has already removed itself, so nothing below may run.
  if (!CEffect::Tick(tickFlags)) return 0;
  CGeneric* object = boundObject.Get();
  // A bound effect without its object has nothing to stay with.
  if (!object || !object->IsActive()) {
    Remove(0, nullptr);
    return 0;
  }
  const CMapPos& at = object->position;
  const u8 direction = object->angles.values[0];
  if (!keepOffset) {
    if (at == lastObjectPosition) return 1;
    // Applies the object's own step: an effect at x 1000 whose object went from 400 to 390 moves
    // to 990.
    const CMapPos moved{u16(position.x - lastObjectPosition.x + at.x),
                        u16(position.y - lastObjectPosition.y + at.y),
                        u16(position.z - lastObjectPosition.z + at.z)};
    SetPosition(moved, angles, 3);
  } else {
    if (at == lastObjectPosition && direction == lastObjectDirection) return 1;
    // The stored angle is relative, so adding the current direction swings the effect round the
    // object. With a stored 66 and a direction now 210, the bearing is 276, which wraps to 20.
    CMapPos kept = PointAtBearing(at, u8(offsetAngle + direction), offsetDistance);
    kept.z = u16(at.z + offsetHeight);
    CByte3 turned;
    turned.values[0] = direction;
    turned.values[1] = angles.values[1];
    SetPosition(kept, turned, 3);
    lastObjectDirection = direction;
  }
  // Recorded after the move, since the displacement is taken from the old value.
  lastObjectPosition = at;
  return 1;
}
