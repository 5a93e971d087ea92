// Effect passives: their attached effects and the sinking destruction.
#include "buildings/passives/effect_passive.h"

#include <algorithm>

#include "core/transfer.h"
#include "effects/attached_effect.h"
#include "effects/sinking_timing.h"
#include "core/archive_stream.h"
#include "core/random.h"
#include "gamedata/block_grid.h"
#include "gamedata/parameter_database.h"
#include "gamedata/session_state.h"
#include "objects/footprints.h"

namespace {

constexpr i32 kLowestTopHeight = -10;
constexpr u16 kCentreMask = 0x7F;

i16 ClampedI16(i64 value) { return i16(std::clamp<i64>(value, -32768, 32767)); }

void TransferEffectPassive(CTransfer& t, CEffectPassive& passive) {
  t.U32(passive.sinking).U16(passive.sinkTicksLeft).U16(passive.sinkTicks);
  t.U32(passive.destroyArgument).U16(passive.sinkDepth);
  for (CObjectRef<CAttachedEffect>& effect : passive.attachedEffects)
    t.Ref(effect, kClassAttachedEffect);
}

}  // namespace

bool CEffectPassive::InitFromRecord(i32 id) {
  if (!CPassive::InitFromRecord(id)) return false;
  lightsLevel = 0;
  return true;
}

i32 CEffectPassive::PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 placeFlags) {
  CPassive::PlaceAtCell(x, y, level, direction, placeFlags);
  CreateAttachedEffects();
  return 1;
}

void CEffectPassive::CreateAttachedEffects() {
  const i32 effectId = i32(RecordValue(*this, kValueEffectPassiveEffect));
  CObjectMesh* mesh = GetMesh(0);
  if (effectId == -1 || !mesh || sessionState->GameMode() == kGameModeEditor) return;
  for (i32 i = 0; i < kEffectPassiveSlots; ++i) {
    const CMeshPoint offset = mesh->GetPoint(kFirstEffectPassivePoint + i, u8(angles.values[0] & 0xC0));
    if (offset.x == kUndefinedMeshPoint || attachedEffects[i]) continue;
    CMapPos at{u16(position.x + offset.x), u16(position.y + offset.y), u16(position.z + offset.z)};
    CAttachedEffect* effect = CAttachedEffect::Make(effectId, visibleMask, at, angles);
    if (!effect) continue;
    effect->SetRepeating();
    effect->Hold();
    attachedEffects[i].Attach(effect);
  }
}

void CEffectPassive::FinishEffects() {
  for (CObjectRef<CAttachedEffect>& effect : attachedEffects) {
    if (effect) effect->Finish();
    effect.Release();
  }
}

void CEffectPassive::ShowTo(u16 mask) {
  CPassive::ShowTo(mask);
  for (CObjectRef<CAttachedEffect>& effect : attachedEffects)
    if (effect) effect->SetVisibleMask(visibleMask);
}

void CEffectPassive::NotifyDestroyed(i32 report, CObjectOwner* killer) {
  FinishEffects();
  CPassive::NotifyDestroyed(report, killer);
}

void CEffectPassive::Remove(i32 reason, CObjectOwner* killer) {
  FinishEffects();
  CPassive::Remove(reason, killer);
}

void CEffectPassive::ReleaseLinks(i32 reason) {
  CPassive::ReleaseLinks(reason);
  for (CObjectRef<CAttachedEffect>& effect : attachedEffects) effect.Release();
}

i32 CEffectPassive::GetFootprintTopHeight() {
  const u8 direction = angles.values[0];
  const u32 code = GetFootprintCode(direction);
  i32 top = kLowestTopHeight;
  for (i32 row = 0; row < 4; ++row)
    for (i32 column = 0; column < 4; ++column)
      if (code & (0x8000u >> (row * 4 + column)))
        top = std::max(top, GetMeshCellHeight(row, column, direction >> 6));
  return top;
}

void CEffectPassive::Destroy(i32 remainsDamage, CObjectOwner* killer) {
  i32 delay = 0;
  i32 ticks = 0;
  if (!SinkingTiming(i32(RecordValue(*this, kValueDestructionEffect)), delay, ticks)) {
    CPassive::Destroy(remainsDamage, killer);
    return;
  }
  if (sinking == 1) return;
  flags &= ~kFlagActive;
  SpawnDestructionEffects();
  sinking = 1;
  // A record's timing may be anything; the countdowns are 16-bit.
  sinkTicksLeft = ClampedI16(i64(delay) + ticks);
  sinkTicks = ClampedI16(ticks);
  destroyArgument = u32(remainsDamage);
  sinkDepth = ClampedI16(GetFootprintTopHeight());
}

void CEffectPassive::ReturnToCentre() {
  position.x = u16((position.x & 0xFF00) | 0x80);
  position.y = u16((position.y & 0xFF00) | 0x80);
}

void CEffectPassive::RemarkRemains() {
  const i32 remains = i32(RecordValue(*this, kValueRemains));
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  const i32 level = GetLevel();
  CObjectRef<CPassive> found;
  WalkBlockList(BlockIndex(x >> 2, y >> 2), [&](CObjectBase* entry) {
    if (entry == this || !IsOfClass(entry->GetClassId(), kClassPassive)) return false;
    CPassive& passive = static_cast<CPassive&>(*entry);
    if (passive.recordId != remains || passive.GetCellX() != x || passive.GetCellY() != y ||
        passive.GetLevel() != level)
      return false;
    found.Reset(&passive);
    return true;
  });
  if (found && !IsOfClass(found->GetClassId(), kClassTriggerPassive))
    found->MarkCells(kOccupancyStructure, -1, -1, -1, -1);
}

i32 CEffectPassive::Tick(u32 tickFlags) {
  CGeneric::Tick(tickFlags);
  if (GetPassiveFlags() & kPassiveNightLight) UpdateNightLight(*this);
  if (!sinking) return 1;
  if (sinkTicksLeft < 1) {
    CObjectRef<CEffectPassive> hold(this);
    if ((position.x & kCentreMask) || (position.y & kCentreMask)) ReturnToCentre();
    Remove(0, nullptr);
    RemarkRemains();
    return 0;
  }
  if (sinkTicksLeft == sinkTicks) SpawnRemains(i32(destroyArgument));
  if (sinkTicksLeft <= sinkTicks && sinkTicks > 0) {
    const i32 height = position.Height() - sinkDepth / sinkTicks;
    position.z = u16((position.z & ~kHeightMask) | (height < 1 ? 0 : height));
    if (!(position.x & kCentreMask) && !(position.y & kCentreMask)) {
      const u32 rx = RandomDraw(kRandomGame);
      const u32 ry = RandomDraw(kRandomGame);
      position.x = u16(position.x + i32(rx & 0x1F) - 16);
      position.y = u16(position.y + i32(ry & 0x1F) - 16);
      --sinkTicksLeft;
      return 1;
    }
    ReturnToCentre();
  }
  --sinkTicksLeft;
  return 1;
}

bool CEffectPassive::Save(CStream& stream) {
  if (!CPassive::Save(stream)) return false;
  WriteForm(stream, *this, TransferEffectPassive);
  return true;
}

bool CEffectPassive::Load(CStream& stream) {
  if (!CPassive::Load(stream)) return false;
  ReadForm(stream, *this, TransferEffectPassive);
  return true;
}
