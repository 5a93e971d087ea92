// Trigger passives: the look at the cell, the object search and the default reaction.
#include "buildings/passives/trigger_passive.h"

#include "core/transfer.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_distance.h"
#include "gamedata/cell_maps.h"
#include "objects/cell_occupancy.h"
#include "objects/top_objects.h"

namespace {

// Half the usual wait, for a cell that is taken while no object was found on it.
constexpr u8 kRetryTicks = kTriggerLookTicks >> 1;

bool IsBridgePassive(CMapObject& object) {
  return IsOfClass(object.GetClassId(), kClassPassive) &&
         (RecordValue(object, kValuePassiveFlags) & kPassiveBridgeBits);
}

void TransferTrigger(CTransfer& t, CTriggerPassive& trigger) { t.U8(trigger.checkCountdown); }

}  // namespace

// Squads are counted in a map of their own, so a cell free in the occupancy map can still be
// taken. That map has levels 0 and 1, hence the range test before it is indexed.
bool IsCellTaken(i32 x, i32 y, i32 level) {
  if (GetOccupancyKind(x, y, level) != kOccupancyFree) return true;
  return IsCellOnMap(x, y) && level >= 0 && level < 2 &&
         cellMaps.squadPresence[level][CellIndex(x, y)] != 0;
}

// Walks the objects of the 4 by 4 block that holds the cell and stops at the first match. out is
// released first, so it is empty after a failure.
bool FindObjectOnCell(const CMapObject& self, i32 x, i32 y, i32 level, CObjectRef<CMapObject>& out) {
  out.Release();
  if (!IsCellOnMap(x, y)) return false;
  WalkTopObjects(BlockIndex(x >> 2, y >> 2), [&](CMapObject& object) {
    if (&object == &self || !object.CanBeHit()) return false;
    if (object.IsAircraft() && !object.IsFlying()) return false;
    if (IsBridgePassive(object) || object.GetLevel() != level) return false;
    bool taken = false;
    // One-cell objects are measured by distance from this object's exact position, larger ones by
    // the cells they occupy.
    if (object.IsOneCell())
      taken = OctagonalDistance(i32(object.position.x) - self.position.x,
                                i32(object.position.y) - self.position.y) < kTriggerReach;
    else
      taken = object.OccupiesCell(x, y, level);
    if (taken) out.Reset(&object);
    return taken;
  });
  return bool(out);
}

// Counts down and looks at the cell when the count was already 0: from 3, three ticks pass and the
// fourth looks. The cheap map test comes first and spares the object search on a free cell.
i32 CTriggerPassive::Tick(u32) {
  const u8 before = checkCountdown--;
  if (before != 0) return 1;
  checkCountdown = kTriggerLookTicks;
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  const i32 level = GetLevel();
  if (!IsCellTaken(x, y, level)) return 1;
  CObjectRef<CMapObject> found;
  if (FindObjectOnCell(*this, x, y, level, found)) return OnObjectEntered(found.Get());
  checkCountdown = kRetryTicks;
  return 1;
}

// The default reaction uses the trigger up; one that is not in the block grid is left alone.
i32 CTriggerPassive::OnObjectEntered(CMapObject*) {
  if (IsInBlockGrid()) KillAndDestroy(0, nullptr);
  return 0;
}

// The generic tick runs first, but the trigger's own tick gives the result.
i32 CTriggerPassive::AnimatedTick(u32 tickFlags) {
  CGeneric::Tick(tickFlags);
  if (GetPassiveFlags() & kPassiveNightLight) UpdateNightLight(*this);
  return CTriggerPassive::Tick(tickFlags);
}

bool CTriggerPassive::InitFromRecordUnlit(i32 id) {
  if (!CPassive::InitFromRecord(id)) return false;
  // Cleared after the record is read, so that a value set there does not remain.
  lightsLevel = 0;
  return true;
}

bool CTriggerPassive::Save(CStream& stream) {
  if (!CPassive::Save(stream)) return false;
  WriteForm(stream, *this, TransferTrigger);
  return true;
}

// Reads the base class data before the countdown, in the order Save wrote them.
bool CTriggerPassive::Load(CStream& stream) {
  if (!CPassive::Load(stream)) return false;
  ReadForm(stream, *this, TransferTrigger);
  return true;
}
