// What a sequence stage creates, by the class of the record it names; the first class the
// record belongs to wins.
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "projectiles/effect_sequencer.h"
#include "projectiles/projectile.h"

void CreateSequenceStageObject(CLevel& world, i32 recordId, const CMapPos& position,
                               const CByte3& direction, const CByte3& turnedDirection,
                               u16 mask) {
  (void)turnedDirection;
  const u32* record = GetRecord(recordId);
  if (!record) return;
  const u32 classId = record[0];
  if (IsOfClass(classId, kClassProjectile)) {
    CProjectile* shot = new CProjectile;
    if (!shot) return;
    if (shot->InitFromRecord(recordId)) {
      shot->SetVisibleMask(mask);
      shot->LaunchFromPoint(position, direction);
    }
    shot->Release();
  } else if (IsOfClass(classId, kClassEffectSequencer)) {
    CEffectSequencer* sequence = new CEffectSequencer;
    if (!sequence) return;
    sequence->Start(recordId, &world, position, direction, mask);
    sequence->Release();
  }
}
