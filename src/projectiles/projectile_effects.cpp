// The effects a projectile leaves: its trailing tail and its impact.
#include "projectiles/projectile.h"

#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"
#include "projectiles/effect_sequencer.h"
#include "projectiles/hit_list.h"

void CProjectile::SpawnTailEffect() {}

void CProjectile::StepTail() {
  if (tailEffect) tailEffect->SetPosition(GetTailPoint(), tailEffect->angles, 3);
}

void CProjectile::FinishTail() {
  if (tailEffect) tailEffect->Remove(0, nullptr);
}

void CProjectile::HideTail() {
  if (tailEffect) tailEffect->SetVisibleMask(0);
}

void CProjectile::ShowTail() {
  if (tailEffect) tailEffect->SetVisibleMask(GetVisibleMask());
}

void CProjectile::CreateImpact(i32 variantRecordId, i32 groupRecordId, const CMapPos& at) {
  (void)groupRecordId;
  CLevel* world = nullptr;
  if (shooter && shooter->GetPlayer()) world = const_cast<CLevel*>(WorldOfPlayer(*shooter));
  if (!world && player) {
    const i32 index = player->GetWorldIndex();
    if (index >= 0 && index < kWorldCount) world = worlds[index];
  }
  CEffectSequencer* sequence = new CEffectSequencer;
  if (!sequence) return;
  sequence->Start(variantRecordId, world, at, CByte3{{angles.values[0], 0, 0}}, GetVisibleMask());
  sequence->Release();
}
