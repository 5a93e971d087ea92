// The effects a projectile leaves: its trailing tail and its impact.
#include "projectiles/projectile.h"

#include "effects/effect.h"
#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"
#include "projectiles/effect_sequencer.h"
#include "projectiles/hit_list.h"

// Manages the optional trailing effect held in tailEffect and creates the impact at the end of a
// flight. A record of -1 or a failed initialisation leaves tailEffect empty, and the step, finish,
// hide and show helpers then do nothing, so flight routines call them without checking.
void CProjectile::SpawnTailEffect() {
  const i32 record = RecordField(kFieldTailEffect);
  if (record == -1) return;
  CAttachedEffect* tail = new CAttachedEffect;
  if (!tail) return;
  tailEffect.Attach(tail);
  if (!tail->InitFromRecord(record)) {
    tailEffect.Release();
    return;
  }
  tail->SetVisibleMask(GetVisibleMask());
  tail->SetPosition(GetTailPoint(), angles, 1);
  tail->PickVariant();
  tail->SetStill();
}

void CProjectile::StepTail() {
  if (tailEffect) tailEffect->StepAndMeasure(GetTailPoint(), 0);
}

void CProjectile::FinishTail() {
  if (tailEffect) tailEffect->Finish();
}

void CProjectile::HideTail() {
  if (!tailEffect) return;
  tailEffect->SetVisibleMask(0);
  tailEffect->Hold();
}

void CProjectile::ShowTail() {
  if (!tailEffect) return;
  tailEffect->SetVisibleMask(GetVisibleMask());
  tailEffect->Resume();
}

// The class of the group record decides whether the impact is a single effect or a sequence, while
// the variant record is what gets started. Only the yaw is passed on, so a steep shot leaves a
// level impact.
void CProjectile::CreateImpact(i32 variantRecordId, i32 groupRecordId, const CMapPos& at) {
  const CByte3 direction{{angles.values[0], 0, 0}};
  const u32* group = GetRecord(groupRecordId);
  if (group && IsOfClass(group[0], kClassEffect)) {
    CEffect* effect = new CEffect;
    if (!effect) return;
    if (effect->InitFromRecord(variantRecordId)) {
      effect->SetVisibleMask(GetVisibleMask());
      effect->SetPosition(at, direction, 1);
      effect->MarkCellEffectFlags();
    }
    effect->Release();
    return;
  }
  // The shooter's player chooses the world first; the credited player is the fallback once the
  // shooter is gone.
  CLevel* world = nullptr;
  if (shooter && shooter->GetPlayer()) world = const_cast<CLevel*>(WorldOfPlayer(*shooter));
  if (!world && player) {
    const i32 index = player->GetWorldIndex();
    if (index >= 0 && index < kWorldCount) world = worlds[index];
  }
  CEffectSequencer* sequence = new CEffectSequencer;
  if (!sequence) return;
  sequence->Start(variantRecordId, world, at, direction, GetVisibleMask());
  sequence->Release();
}
