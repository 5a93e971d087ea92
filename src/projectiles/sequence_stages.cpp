// What a sequence stage creates, by the class of the record it names; the first class the
// record belongs to wins. A stage whose pool is exhausted creates nothing.
#include "effects/attached_effect.h"
#include "effects/effect.h"
#include "effects/flying_effect.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "projectiles/effect_sequencer.h"
#include "projectiles/projectile.h"

namespace {

// Pool, record and mask; the caller places it and drops the reference.
template <class T>
T* NewStageObject(i32 recordId, u16 mask) {
  T* object = new T;
  if (!object) return nullptr;
  if (!object->InitFromRecord(recordId)) {
    object->Release();
    return nullptr;
  }
  object->SetVisibleMask(mask);
  return object;
}

}  // namespace

void CreateSequenceStageObject(CLevel& world, i32 recordId, const CMapPos& position,
                               const CByte3& direction, const CByte3& turnedDirection,
                               u16 mask) {
  const u32* record = GetRecord(recordId);
  if (!record) return;
  const u32 classId = record[0];
  if (IsOfClass(classId, kClassEffect)) {
    if (CEffect* effect = NewStageObject<CEffect>(recordId, mask)) {
      effect->SetPosition(position, direction, 1);
      effect->MarkCellEffectFlags();
      effect->Release();
    }
  } else if (IsOfClass(classId, kClassAttachedEffect)) {
    if (CAttachedEffect* effect = NewStageObject<CAttachedEffect>(recordId, mask)) {
      effect->SetPosition(position, direction, 1);
      effect->PickVariant();
      effect->Release();
    }
  } else if (IsOfClass(classId, kClassFlyingEffect)) {
    if (CFlyingEffect* effect = NewStageObject<CFlyingEffect>(recordId, mask)) {
      effect->Launch(position, turnedDirection);
      effect->Release();
    }
  } else if (IsOfClass(classId, kClassProjectile)) {
    if (CProjectile* shot = NewStageObject<CProjectile>(recordId, mask)) {
      shot->LaunchFromPoint(position, direction);
      shot->Release();
    }
  } else if (IsOfClass(classId, kClassEffectSequencer)) {
    CEffectSequencer* sequence = new CEffectSequencer;
    if (!sequence) return;
    sequence->Start(recordId, &world, position, direction, mask);
    sequence->Release();
  }
}
