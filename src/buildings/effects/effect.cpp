// The ordinary effect.
#include "buildings/effects/effect.h"

#include "core/stream.h"
#include "gamedata/cell_maps.h"

// The base part comes first and the frame counter after it, in the order Save writes them. A
// change to one has to be made in the other, or later reads shift.
bool CEffect::Load(CStream& stream) {
  if (!CEffectObject::Load(stream)) return false;
  stream.ReadI32(frameCounter);
  return true;
}

bool CEffect::Save(CStream& stream) {
  if (!CEffectObject::Save(stream)) return false;
  stream.WriteI32(frameCounter);
  return true;
}

bool CEffect::InitFromRecord(i32 id) { return CEffectObject::InitFromRecord(id); }
i32 CEffect::Tick(u32 tickFlags) { return CEffectObject::Tick(tickFlags); }
i32 CEffect::UsesTransparencyList() { return 0; }
void CEffect::RegisterSlot() { Register(); }
i32 CEffect::GetShakeStrength() { return 0; }
i32 CEffect::IsPlaying() { return 0; }
void CEffect::MarkCellEffectFlags(bool) {}
i32 CEffect::ChooseRecordForCell(i32 recordId, const CMapPos&, i32* chosen) {
  *chosen = recordId;
  return 1;
}
CEffect* CEffect::Spawn(i32, u16, const CMapPos&, const CByte3&) { return nullptr; }
bool CEffect::StepLifetime(bool) { return true; }
void CEffect::StartActions() {}
void CEffect::SpawnFollowUp() {}
u32 EffectRecordFlags(i32) { return 0; }

// Returns a reference, so callers can change the flags in place. Positions have 256 units to a
// cell: x = 0x0520 is column 5, and y selects the row. The position must lie on the map.
u8& CellFlagsAt(const CMapPos& position) {
  return cellMaps.cellFlags[(position.y >> 8) * kMapSize + (position.x >> 8)];
}
