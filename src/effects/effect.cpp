// The ordinary effect: start actions, poses, one-per-cell marks and follow-ups.
#include "effects/effect.h"

#include "core/random.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "effects/attached_effect.h"
#include "effects/flying_effect.h"
#include "gamedata/cell_maps.h"
#include "gamedata/parameter_database.h"
#include "objects/object_creation.h"

namespace {

// Runs an ordinary effect from spawn to removal. Spawn places it and marks its cell; the first
// lifetime step fires the start actions, later ones advance the pose, and the last clears the mark
// and removes the effect. Record ids carry the group in the high 16 bits and the index in the low
// 16, which is how a random member of a group is chosen. The cell flags are shared by all effects,
// so the mark decides whether another one-per-cell effect may start there.
i32 GroupRecordCount(i32 recordId) {
  const CRecordGroupTable& groups = GetRecordGroups();
  const i32 group = i32(u32(recordId) >> 16);
  return recordId >= 0 && group < groups.GetSize() ? groups[group].records.GetSize() : 0;
}

// When a record has both flags, the one-per-cell bit wins; with neither, the result 0 makes
// marking change nothing.
u8 CellBitOf(u32 recordFlags) {
  if (recordFlags & kEffectOnePerCell) return kCellOnePerCellEffect;
  return (recordFlags & kEffectSecondMark) ? kCellSecondEffect : 0;
}

}  // namespace

// The map is stored row by row, and the index is not checked, so the position must lie on the map.
u8& CellFlagsAt(const CMapPos& position) {
  return cellMaps.cellFlags[position.CellY() * kMapSize + position.CellX()];
}

u32 EffectRecordFlags(i32 recordId) {
  const u32* values = recordId >= 0 ? GetRecord(recordId) : nullptr;
  return values ? values[kEffectValueFlags] : 0;
}

bool CEffect::Load(CStream& stream) {
  if (!CEffectObject::Load(stream)) return false;
  ReadForm(stream, *this, [](CTransfer& t, CEffect& effect) { t.U32(effect.frameCounter); });
  return true;
}

bool CEffect::Save(CStream& stream) {
  if (!CEffectObject::Save(stream)) return false;
  WriteForm(stream, *this, [](CTransfer& t, CEffect& effect) { t.U32(effect.frameCounter); });
  return true;
}

bool CEffect::InitFromRecord(i32 id) {
  const i32 count = GroupRecordCount(id);
  // In a group of 4 records, id 0x00050009 becomes 0x00050000.
  if (count > 0 && (id & 0xFFFF) >= count) id &= ~0xFFFF;
  if (!CEffectObject::InitFromRecord(id)) return false;
  SetLifetime(i32(RecordValue(*this, kEffectValueLifetime)));
  const CObjectMesh* mesh = GetMesh(0);
  // With one pose or none there is nothing to step through, and -1 turns the pose step off.
  if (!mesh || mesh->GetPoseCount() <= 1) frameCounter = -1;
  return true;
}

i32 CEffect::Tick(u32) {
  if (remainingTicks >= 1 && StepLifetime(true)) return 1;
  // The mark must go before the follow-up is chosen, or ChooseRecordForCell would find this
  // effect's own mark and refuse a one-per-cell follow-up.
  MarkCellEffectFlags(false);
  if (i32(RecordValue(*this, kEffectValueFollowUp)) != -1 &&
      (RecordValue(*this, kEffectValueFlags) & kEffectOnePerCell))
    SpawnFollowUp();
  Remove(0, nullptr);
  return 0;
}

i32 CEffect::IsPlaying() {
  if (remainingTicks < 1) return 0;
  return StepLifetime(false) ? 1 : 0;
}

bool CEffect::StepLifetime(bool withStartActions) {
  // True only on the first step at full lifetime. If remainingTicks was set above totalTicks, the
  // start waits until it has counted down to it.
  if (remainingTicks == totalTicks) {
    if (withStartActions)
      StartActions();
    else
      SetFlagByteStamped(1);
  }
  // A lifetime of 3 answers true, true, false, so it shows for two steps after the start.
  if (--remainingTicks == 0) return false;
  if (frameCounter >= 0 && remainingTicks <= totalTicks) {
    const CObjectMesh* mesh = GetMesh(0);
    const i32 poses = mesh && mesh->GetPoseCount() > 0 ? mesh->GetPoseCount() : 1;
    if (frameCounter >= poses) {
      // The extra value is left alone here, so the last pose stays visible.
      frameCounter = -1;
    } else {
      extraValues[kEffectPoseValue] = u16(frameCounter);
      ++frameCounter;
    }
  }
  return true;
}

void CEffect::StartActions() {
  SetFlagByteStamped(1);
  const i32 attached = i32(RecordValue(*this, kEffectValueAttached));
  // The trail lives on by itself; only the creation reference is dropped.
  if (attached != -1)
    if (CAttachedEffect* trail = CAttachedEffect::Make(attached, visibleMask, position, angles))
      trail->Release();
  const i32 objectRecord = i32(RecordValue(*this, kEffectValueObject));
  if (objectRecord != -1) {
    if (CGeneric* object = CreateObjectFromRecord(objectRecord, GetPlayer(), 1)) {
      const u32 classId = object->GetClassId();
      if (IsOfClass(classId, kClassMapObject))
        static_cast<CMapObject*>(object)->SetVisibleMask(visibleMask);
      // Each kind is placed in its own way: a flying effect is launched, a passive object goes to
      // a whole cell, and the rest take the exact position.
      if (IsOfClass(classId, kClassFlyingEffect))
        static_cast<CFlyingEffect*>(object)->Launch(position, angles);
      else if (IsOfClass(classId, kClassPassive))
        object->PlaceAtCell(position.CellX(), position.CellY(), position.Layer(), angles.values[0], 1);
      else
        object->SetPosition(position, angles, 1);
      object->Release();
    }
  }
  // The counterpart of the test in Tick: ordinary effects spawn their follow-up at the start,
  // one-per-cell effects at the end, so a record never does both.
  if (i32(RecordValue(*this, kEffectValueFollowUp)) != -1 &&
      !(RecordValue(*this, kEffectValueFlags) & kEffectOnePerCell))
    SpawnFollowUp();
}

void CEffect::SpawnFollowUp() {
  i32 chosen = -1;
  if (ChooseRecordForCell(i32(RecordValue(*this, kEffectValueFollowUp)), position, &chosen))
    Spawn(chosen, visibleMask, position, angles);
}

i32 CEffect::IsTransparent() {
  return (RecordValue(*this, kEffectValueFlags) & kEffectTransparent) ? 1 : 0;
}

void CEffect::RegisterSlot() {
  CEffectObject::RegisterSlot();
  MarkCellEffectFlags(true);
}

i32 CEffect::GetShakeStrength() { return i32(RecordValue(*this, kEffectValueFlags) & kEffectShakeMask); }

// Works on the cell the effect stands in at the time of the call, so clearing reaches the same
// cell only if the effect has not left it.
void CEffect::MarkCellEffectFlags(bool on) {
  const u8 bit = CellBitOf(RecordValue(*this, kEffectValueFlags));
  u8& cell = CellFlagsAt(position);
  cell = on ? u8(cell | bit) : u8(cell & ~bit);
}

i32 CEffect::ChooseRecordForCell(i32 recordId, const CMapPos& position, i32* chosen) {
  *chosen = recordId;
  if (!(EffectRecordFlags(recordId) & kEffectOnePerCell)) return 1;
  // Drawn before the cell is looked at, so the random state advances equally on either outcome. A
  // draw of 11 in a group of 4 picks index 3.
  const u32 draw = RandomDraw(kRandomEffects);
  const i32 count = GroupRecordCount(recordId);
  if (count > 0) *chosen = (recordId & ~0xFFFF) | i32(draw % u32(count));
  return (CellFlagsAt(position) & kCellOnePerCellEffect) ? 0 : 1;
}

// Does not test the cell itself; callers ask ChooseRecordForCell first.
CEffect* CEffect::Spawn(i32 recordId, u16 mask, const CMapPos& at, const CByte3& facing) {
  CEffect* effect = NewEffectOnMap<CEffect>(recordId, mask, at, facing);
  if (!effect) return nullptr;
  effect->MarkCellEffectFlags(true);
  // The block grid holds it now; without a world it goes with this release.
  return effect->Release() ? effect : nullptr;
}
