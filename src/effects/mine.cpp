// Mines: laying, the look at the cell, the explosion, visibility and the searches.
#include "effects/mine.h"

#include "core/archive_stream.h"
#include "core/transfer.h"
#include "gamedata/block_grid.h"
#include "gamedata/cell_maps.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_values.h"
#include "objects/cell_occupancy.h"
#include "objects/object_creation.h"
#include "core/fixed_pool.h"
#include "objects/top_objects.h"

namespace {

// Lays mines, watches their cells and sets them off. Laying stores the player and marks the cell
// in the shared flag map; searches test that mark before they walk the block's object list. Tick
// looks for a victim at intervals and hands it to Explode, which deals the damage, credits the
// laying player and takes the mine away. The mark must stay as long as any mine lies on the cell,
// so placing, registering and removing all keep it up.
constexpr u32 kTriggerOrdinary = 1;
constexpr u32 kTriggerSquads = 2;
constexpr u32 kSettlesLikeVehicle = 1;
constexpr i32 kHigherLevelHeight = 2048;
constexpr i32 kSideFromBelow = 5;

CFixedPool& MinePool() {
  static CFixedPool& pool = MakeLastingPool(sizeof(CMine), true);
  return pool;
}

// Does no range check; callers test IsCellOnMap first.
u8& MineFlagsOf(i32 x, i32 y) { return cellMaps.cellFlags[CellIndex(x, y)]; }

bool IsMarked(i32 x, i32 y) { return IsCellOnMap(x, y) && (MineFlagsOf(x, y) & kCellHasMine); }

bool LiesAt(CMine& mine, i32 x, i32 y, i32 level) {
  return mine.GetCellX() == x && mine.GetCellY() == y && mine.GetLevel() == level;
}

// The first mine on the cell whose layer passes the filter.
template <class F>
bool FindMine(i32 x, i32 y, i32 level, CObjectRef<CMine>& out, F&& accepts) {
  // Emptied first, so every failing path leaves the caller with no old mine.
  out.Release();
  if (!IsMarked(x, y)) return false;
  // A block covers four by four cells, so cell 13 lies in block 3, and the exact cell must still
  // be compared for each entry.
  WalkBlockList(BlockIndex(x >> 2, y >> 2), [&](CObjectBase* entry) {
    if (!IsOfClass(entry->GetClassId(), kClassMine)) return false;
    CMine& mine = static_cast<CMine&>(*entry);
    if (!LiesAt(mine, x, y, level) || !accepts(mine)) return false;
    out.Reset(&mine);
    return true;
  });
  return bool(out);
}

// Whether another mine lies on the cell on any level: the mark serves both levels.
bool OtherMineOnCell(const CMine& self, i32 x, i32 y) {
  bool found = false;
  WalkBlockList(BlockIndex(x >> 2, y >> 2), [&](CObjectBase* entry) {
    // The mine being removed must not count itself, or its mark would never be cleared.
    if (entry == &self || !IsOfClass(entry->GetClassId(), kClassMine)) return false;
    CMine& mine = static_cast<CMine&>(*entry);
    found = mine.IsInBlockGrid() && mine.GetCellX() == x && mine.GetCellY() == y;
    return found;
  });
  return found;
}

bool StandsOn(CMapObject& object, i32 x, i32 y, i32 level) {
  if (object.IsOneCell())
    return object.GetCellX() == x && object.GetCellY() == y && object.GetLevel() == level;
  return object.OccupiesCell(x, y, level);
}

bool HasSomethingOnCell(i32 x, i32 y, i32 level) {
  if (GetOccupancyKind(x, y, level) != kOccupancyFree) return true;
  // The level is checked before it indexes the two presence maps. Squads are looked up apart from
  // the occupancy kind.
  return level >= 0 && level < 2 && cellMaps.squadPresence[level][CellIndex(x, y)] != 0;
}

}  // namespace

void* CMine::operator new(size_t size) noexcept { return MinePool().Alloc(u32(size)); }
void CMine::operator delete(void* slot) noexcept { MinePool().Free(slot); }

CMine* AsMine(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassMine) ? static_cast<CMine*>(object)
                                                                  : nullptr;
}

i32 CMine::SetPlayer(CObjectOwner* player) {
  layingPlayer = player;
  return 1;
}

i32 CMine::GetLayerNumber() const {
  const i32 number = layingPlayer ? layingPlayer->GetIffNumber() : -1;
  // Nobody's mine also gives 0, so the number alone cannot tell it from player 0's;
  // GetLayingPlayer can.
  return number < 0 ? 0 : number;
}

i32 CMine::PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 placeFlags) {
  CMapObject::PlaceAtCell(x, y, level, direction, placeFlags);
  if (RecordValue(*this, kValueMovementClass) == kSettlesLikeVehicle) {
    ConformToTerrain(position, angles, -1, 1, 0, nullptr);
  } else {
    // The altitude map is read only for a cell on the map at level 0. Level 1 gives 8192 + 2048 =
    // 10240.
    const i32 height = level == 0 && IsCellOnMap(x, y) ? cellMaps.altitude[CellIndex(x, y)]
                                                       : kHigherLevelHeight;
    position.z = u16((level << 13) + height);
  }
  if (IsCellOnMap(x, y)) MineFlagsOf(x, y) |= kCellHasMine;
  return 1;
}

void CMine::Remove(i32 reason, CObjectOwner* killer) {
  // Keeps the mine alive through the base removal, since it is still compared with its neighbours
  // afterwards. The cell is read beforehand for the same reason of order.
  CObjectRef<CMine> hold(this);
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  CMapObject::Remove(reason, killer);
  if (IsCellOnMap(x, y) && !OtherMineOnCell(*this, x, y)) MineFlagsOf(x, y) &= u8(~kCellHasMine);
}

void CMine::RegisterSlot() {
  CMapObject::RegisterSlot();
  if (IsCellOnMap(GetCellX(), GetCellY())) MineFlagsOf(GetCellX(), GetCellY()) |= kCellHasMine;
}

void CMine::UpdateVisibility(i32) {
  // GetVisibleMask joins both masks, so a detection lasts one update longer. With friends 3 and a
  // detecting player 4 the mask is 7; after one update it still reads 7, after the second 3.
  previousVisibleMask = visibleMask;
  visibleMask = layingPlayer ? u16(layingPlayer->friendMask | layingPlayer->sharedViewMask) : 0;
}

i32 CMine::Tick(u32 tickFlags) {
  if (!CGeneric::Tick(tickFlags)) return 0;
  // Starting from 6, six ticks return here and the seventh looks at the cell.
  if (checkCountdown-- > 0) return 1;
  checkCountdown = kMineLookTicks;
  // Nobody's mine never goes off.
  if (!layingPlayer || !HasSomethingOnCell(GetCellX(), GetCellY(), GetLevel())) return 1;
  // Holds the victim, because Explode still asks for its class after the damage may have destroyed
  // it.
  CObjectRef<CMapObject> victim(FindVictim());
  if (!victim) return 1;
  Explode(*victim);
  return 0;
}

CMapObject* CMine::FindVictim() {
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  const i32 level = GetLevel();
  // Needs a laying player; Tick has made sure of one.
  const u16 enemies = layingPlayer->GetEnemyMask();
  CMapObject* decided = nullptr;
  bool setsOff = false;
  WalkTopObjects(BlockIndex(x >> 2, y >> 2), [&](CMapObject& candidate) {
    if (!candidate.CanBeHit()) return false;
    if (candidate.IsAircraft() && !candidate.IsFlying()) return false;
    CObjectOwner* owner = candidate.GetPlayer();
    if (!owner || !(owner->GetPlayerBit() & enemies)) return false;
    if (!StandsOn(candidate, x, y, level)) return false;
    decided = &candidate;
    // The first hostile object standing on the cell decides alone. If it does not set the mine
    // off, the walk still ends and others there are not asked.
    setsOff = SetsOff(candidate);
    return true;
  });
  return setsOff ? decided : nullptr;
}

bool CMine::SetsOff(CMapObject& candidate) {
  const u32 trigger = RecordValue(*this, kValueMineTrigger);
  const u32 id = candidate.GetClassId();
  // Buildings are judged before any movement class is read. With trigger 1 buildings and ordinary
  // movers set the mine off but squads do not; with 3 all of them can.
  if (IsOfClass(id, kClassBuilding)) return trigger & kTriggerOrdinary;
  const u32 movement = RecordValue(candidate, kValueMovementClass);
  // These two movement classes never set off a mine, whatever its trigger word says.
  if (movement == 0 || movement == 3) return false;
  if (IsOfClass(id, kClassHumanSquad)) return trigger & kTriggerSquads;
  return trigger & kTriggerOrdinary;
}

void CMine::Explode(CMapObject& victim) {
  CObjectRef<CMine> self(this);
  // Players who see the victim see the mine too; this is set before the damage, while the victim's
  // mask can still be read.
  SetVisibleMask(u16(victim.GetVisibleMask() | visibleMask));
  CMapPos at;
  victim.GetPositionFor(0, &at);
  CObjectOwner* owner = victim.GetPlayer();
  // Taken before the damage, so the credit does not depend on what the victim's owner is
  // afterwards.
  const i32 victimNumber = owner ? owner->GetIffNumber() : -1;
  CByte3 fromBelow;
  fromBelow.values[1] = 64;
  const i32 result = victim.TakeDamage(at, fromBelow, -1, i32(RecordValue(*this, kValueMineDamage)),
                                       i32(RecordValue(*this, kValueMineCrewDamage)),
                                       i32(RecordValue(*this, kValueMinePiercing)), 0,
                                       kSideFromBelow);
  // Bit 1 of the result means destroyed and bits 8 to 15 count the people killed; bits 16 to 23
  // alone earn no credit. A result of 0x302 credits one loss and three killed.
  if ((result & ~0xFF0000) && layingPlayer && victimNumber >= 0) {
    if (result & 2) {
      if (IsOfClass(victim.GetClassId(), kClassUnit)) layingPlayer->CountUnitDestroyed(victimNumber);
      else if (IsOfClass(victim.GetClassId(), kClassBuilding))
        layingPlayer->CountBuildingDestroyed(victimNumber);
    }
    if (const i32 killed = (result >> 8) & 0xFF) layingPlayer->CountHumansKilled(victimNumber, killed);
  }
  // The damage may already have taken the mine off the map, and it must not be destroyed twice.
  if (IsInBlockGrid()) KillAndDestroy(0, nullptr);
}

namespace {

void TransferMine(CTransfer& t, CMine& mine) {
  // One list serves both directions, so its order is the saved layout. The cell mark is not in it.
  t.Ref(mine.layingPlayer, kClassPlayer).U32(mine.checkCountdown).U16(mine.previousVisibleMask);
}

}  // namespace

bool CMine::Save(CStream& stream) {
  if (!CMapObject::Save(stream)) return false;
  WriteForm(stream, *this, TransferMine);
  return true;
}

bool CMine::Load(CStream& stream) {
  if (!CMapObject::Load(stream)) return false;
  ReadForm(stream, *this, TransferMine);
  return true;
}

bool FindMineAt(i32 x, i32 y, i32 level, CObjectRef<CMine>& out) {
  return FindMine(x, y, level, out, [](CMine&) { return true; });
}

bool FindPlayerMineAt(i32 x, i32 y, i32 level, u16 players, CObjectRef<CMine>& out) {
  // Nobody's mine has the layer bit 0 and so matches no mask.
  return FindMine(x, y, level, out, [&](CMine& mine) { return (mine.GetLayerBit() & players) != 0; });
}

MineLaying CreateMine(CObjectOwner* player, i32 x, i32 y, i32 level, const char* recordName) {
  const i32 recordId = recordName ? GetRecordIdByName(recordName) : -1;
  const u32* values = recordId >= 0 ? GetRecord(recordId) : nullptr;
  // The class test keeps a script from laying some other kind of record as a mine.
  if (!values || !IsOfClass(values[kValueClassId], kClassMine)) return MineLaying::kBadRecord;
  if (!IsCellOnMap(x, y) || level < 0 || level > 1) return MineLaying::kOffMap;
  if (IsMarked(x, y)) return MineLaying::kCellTaken;
  CMine* mine = new CMine;
  // An exhausted pool is reported with the same outcome as a bad record.
  if (!mine) return MineLaying::kBadRecord;
  if (mine->InitFromRecord(recordId)) {
    mine->SetPlayer(player);
    mine->PlaceAtCell(x, y, level, 0, 1);
  }
  // Drops the creator's reference; the caller gets the outcome, not the mine.
  mine->Release();
  return MineLaying::kLaid;
}
