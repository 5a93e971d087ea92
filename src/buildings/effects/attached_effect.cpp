// The trail emitter.
#include "buildings/effects/attached_effect.h"

#include "core/stream.h"

// The trail points are a linked list of plain pointers owned by the effect, so they have to be
// freed by hand here.
CAttachedEffect::~CAttachedEffect() { FreeTrailPoints(); }
bool CAttachedEffect::Load(CStream& stream) { return CEffectObject::Load(stream); }
bool CAttachedEffect::Save(CStream& stream) { return CEffectObject::Save(stream); }
bool CAttachedEffect::InitFromRecord(i32 id) { return CEffectObject::InitFromRecord(id); }
// Drops the effect's own reference first and then lets the base class release its links.
void CAttachedEffect::ReleaseLinks(i32 reason) {
  attachedTarget.Release();
  CEffectObject::ReleaseLinks(reason);
}
i32 CAttachedEffect::Tick(u32) { return 1; }
void CAttachedEffect::UpdateVisibility(i32) {}
i32 CAttachedEffect::StepAndMeasure(const CMapPos& to, i32 noTrail) {
  return CEffectObject::StepAndMeasure(to, noTrail);
}
void CAttachedEffect::PickVariant() {}
void CAttachedEffect::AttachTo(CGeneric* target) { attachedTarget.Reset(target); }
void CAttachedEffect::Hold() {}
void CAttachedEffect::Resume() {}
void CAttachedEffect::Finish() {}
void CAttachedEffect::AddTrailPoint() {}
void CAttachedEffect::UpdateEmitInterval() {}
void CAttachedEffect::SpawnCellEffect() {}
CAttachedEffect* CAttachedEffect::Make(i32, u16, const CMapPos&, const CByte3&) { return nullptr; }
// Walks the whole list on each call, as no count is stored. An empty list gives 0.
i32 CAttachedEffect::CountTrailPoints() const {
  i32 count = 0;
  for (const CTrailPoint* point = trailPoints; point; point = point->next) ++count;
  return count;
}
// The head moves on before its point is deleted, because next cannot be read afterwards. The list
// ends up null, so a second call does nothing.
void CAttachedEffect::FreeTrailPoints() {
  while (CTrailPoint* point = trailPoints) {
    trailPoints = point->next;
    delete point;
  }
}
void CAttachedEffect::TakeTrailMeshes() {}
void CAttachedEffect::FollowTarget() {}
void CAttachedEffect::StepPhase() {}
void CAttachedEffect::AgeTrailPoints() {}
