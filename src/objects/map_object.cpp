// Map objects: record binding, the stream form, entering and leaving the block grid with
// the per-block player counters, damage, and the object-id table of multiplayer games.
#include "objects/map_object.h"

#include <utility>

#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/block_sight_summary.h"
#include "gamedata/level.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "gamedata/worlds.h"
#include "objects/battle_statistics.h"
#include "objects/block_attachments.h"
#include "objects/object_ids.h"
#include "gamedata/session_state.h"
#include "objects/object_services.h"

// Keeps a map object's state in step with the block grid, the per-block player counters and the
// object-id table while it is placed, moved, damaged, saved and removed. SetPosition is the
// centre: it takes the object out of its old block before the position changes and enters it into
// the new one afterwards, because the counters are found from the current position and owner. Both
// damage calls end in ApplyDamage, which uses the armour flags InitFromRecord worked out. The
// search-pass counters here are compared with each object's stamps by MarkVisited.
u32 searchPassCounters[2] = {};

bool HasFlyingUnitCategory(const CGeneric& unit) {
  // The category is bits 3 to 5 of the movement word: 0x20 gives 4 and flies, 0x30 gives 6 and
  // does not.
  u32 category = (RecordValue(unit, kValueMovementWord) >> 3) & 7;
  return category >= 3 && category <= 5;
}

namespace {

constexpr u32 kRecordStartsHidden = 0x40;

bool MultiplayerRunning() {
  return sessionState->IsMultiplayerGame();
}

bool SameBlock(const CMapPos& a, const CMapPos& b) {
  return (a.BlockX()) == (b.BlockX()) && (a.BlockY()) == (b.BlockY());
}

}  // namespace

CMapObject::~CMapObject() {
  // Detached, not only released: a block list may still hold an attachment, whose
  // container must not point at a destroyed owner.
  for (i32 n = kAttachmentSlots - 1; n >= 0; --n)
    if (attachments[n]) DetachAttachment(attachments[n], n);
}

bool CMapObject::InitFromRecord(i32 id) {
  if (!CGeneric::InitFromRecord(id)) return false;
  ReleaseAttachment(-1);
  mapFlags = kMapOneCell;
  const u32 tables[3] = {kValueArmour, kValueArmourThreshold, kValueCrewProtection};
  const u8 nonZero[3] = {kMapArmour, kMapThreshold, kMapCrewProtection};
  const u8 equal[3] = {kMapEqualArmour, kMapEqualThresholds, kMapEqualCrewProtection};
  // Each table holds five consecutive values, one per side. The first flag says that some side is
  // not 0, the second that the sides agree: five times 20 sets both, 20, 20, 20, 20, 0 only the
  // first, and five zeros only the second. ApplyDamage relies on them to skip work.
  for (i32 t = 0; t < 3; ++t) {
    bool same = true;
    for (i32 side = 0; side < 5; ++side) {
      u32 value = RecordValue(*this, i32(tables[t]) + side);
      if (value != 0) mapFlags |= nonZero[t];
      if (value != RecordValue(*this, i32(tables[t]))) same = false;
    }
    if (same) mapFlags |= equal[t];
  }
  lastDamageEffectTick = 0;
  maxHitPoints = u16(RecordValue(*this, kValueMaxHitPoints));
  hitPoints = maxHitPoints;
  visibleMask = 0xFFFF;
  if (RecordValue(*this, kValueRecordFlags) & kRecordStartsHidden) flags |= kFlagHidden;
  return true;
}

void CMapObject::Uninitialize() {
  ReleaseAttachment(-1);
  CGeneric::Uninitialize();
}

i32 CMapObject::PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 placeFlags) {
  // The centre of the cell, with the level in the top bits of z: cell 5 becomes 5 * 256 + 128 =
  // 1408, and level 1 gives z 8192 with no height below it.
  CMapPos at{u16(x << 8 | 128), u16(y << 8 | 128), u16(level << 13)};
  CByte3 facing;
  facing.values[0] = direction;
  i32 answer = SetPosition(at, facing, placeFlags);
  Register();
  ChooseVariant();
  return answer;
}

void CMapObject::Remove(i32 reason, CObjectOwner* killer) {
  // Leaving the grid drops the grid's reference, which may be the last; this one keeps the object
  // valid until the end of the method.
  AddRef();
  ReleaseAttachment(-1);
  if (reason == 0 && MultiplayerRunning() && MayRegister()) Unregister();
  // Flag 2 leaves the grid without entering again. A one-cell object leaves without releasing its
  // attachments, which is why they are released above.
  if (IsInBlockGrid()) SetPosition(position, angles, 2);
  CGeneric::Remove(reason, killer);
  Release();
}

// Answers the object the first time a pass meets it and null after that, so a search over several
// blocks handles it once. A pass has to change its counter before it starts, since stamps and
// counters both begin at 0 and equal values count as visited.
CGeneric* CMapObject::MarkVisited(i32 pass) {
  if (!IsInitialized() || pass < 0 || pass > 1) return nullptr;
  if (visitStamps[pass] == searchPassCounters[pass]) return nullptr;
  visitStamps[pass] = searchPassCounters[pass];
  return this;
}

void CMapObject::SetVisibleMask(u16 mask) {
  // Bits that were set and no longer are: going from 7 to 5 loses 2. Gaining viewers alone does
  // not drop the sight summaries.
  const u16 lost = u16(visibleMask & ~mask);
  visibleMask = mask;
  if (lost) ForgetBlockSightSummaries();
}

// Position and owner pick the counter, so an object must be taken out before either changes, or
// the wrong counter goes down. Objects without a player count under 15 if they are neutral and
// otherwise not at all.
void CMapObject::CountPresence(bool add) {
  i32 bx = position.BlockX();
  i32 by = position.BlockY();
  if (!IsBlockOnMap(bx, by)) return;
  i32 n = -1;
  CObjectOwner* player = GetPlayer();
  if (player)
    n = player->GetIffNumber();
  else if (CountsAsNeutral())
    n = 15;
  if (n < 0 || n > 15) return;
  i32 block = BlockIndex(bx, by);
  u8& counter = cellMaps.blockPlayerCounters[block][n];
  if (add) {
    // The mask bit stays set while the counter is above 0. Two objects of player 3 give a count of
    // 2 and bit 8; removing one leaves the bit, removing the second clears it.
    ++counter;
    cellMaps.blockPlayerMask[block] |= u16(1u << n);
  } else if (counter > 0 && --counter == 0) {
    cellMaps.blockPlayerMask[block] &= u16(~(1u << n));
  }
}

void CMapObject::LeaveGrid(bool withAttachments) {
  if (withAttachments) ReleaseAttachment(-1);
  if (currentWorld) currentWorld->RemoveFromBlockGrid(this, position.BlockX(), position.BlockY());
  CountPresence(false);
}

void CMapObject::EnterGrid(bool withAttachments) {
  if (currentWorld) currentWorld->InsertIntoBlockGrid(this, position.BlockX(), position.BlockY());
  CountPresence(true);
  if (withAttachments) UpdateAttachments(position.CellX(), position.CellY(), angles.values[0]);
}

// Bit 1 of moveFlags enters the grid, bit 2 leaves it, and 3 moves within it. Leaving is ignored
// for an object that is not in the grid; with neither bit only position and angles change.
i32 CMapObject::SetPosition(const CMapPos& newPosition, const CByte3& newAngles, i32 moveFlags) {
  bool enter = (moveFlags & 1) != 0;
  bool leave = (moveFlags & 2) != 0 && IsInBlockGrid();
  // Leaving the grid drops the grid's reference; the object must outlive this call.
  CObjectRef<CMapObject> hold(leave ? this : nullptr);
  bool entered = false;
  if (!IsOneCell()) {
    // When the object enters again its attachments are kept, because EnterGrid brings them up to
    // date for the new cell.
    if (leave) LeaveGrid(!enter);
    if (!CGeneric::SetPosition(newPosition, newAngles, moveFlags)) {
      // The object has already left its block, so the flag must go even though the move failed;
      // otherwise a later call would take it out a second time.
      if (leave) flags &= ~kFlagInBlockGrid;
      return 0;
    }
    if (enter) {
      EnterGrid(true);
      entered = true;
    }
  } else if (leave && enter && SameBlock(position, newPosition)) {
    CGeneric::SetPosition(newPosition, newAngles, moveFlags);
    // Within one block neither list nor counters change, so both steps are skipped. Clearing leave
    // keeps the in-grid flag from being removed below.
    leave = false;
  } else {
    if (leave) LeaveGrid(false);
    CGeneric::SetPosition(newPosition, newAngles, moveFlags);
    if (enter) {
      EnterGrid(false);
      entered = true;
    }
  }
  if (entered)
    flags |= kFlagInBlockGrid;
  else if (leave)
    flags &= ~kFlagInBlockGrid;
  return 1;
}

void CMapObject::Register() {
  if (!MultiplayerRunning() || !MayRegister()) return;
  // An id already held is kept. Unregister does not clear it either, so registering again brings
  // back the same number.
  if (objectId == kNoObjectId) objectId = TakeNextObjectId();
  InsertObjectId(objectId, this);
}

void CMapObject::Unregister() {
  if (!MultiplayerRunning() || !MayRegister()) return;
  RemoveObjectId(objectId, this);
}

i32 CMapObject::RestoreHitPoints() {
  u16 maximum = GetMaxHitPoints();
  if (hitPoints == maximum) return 0;
  hitPoints = maximum;
  return 1;
}

u32 CMapObject::GetMovementBits() { return RecordValue(*this, kValueRecordFlags) & 0xF00; }

void CMapObject::SpawnDamageEffect(const CMapPos&, i32 point) {
  i32 effectId = i32(RecordValue(*this, kValueDamageEffect));
  if (effectId == -1) return;
  CMapPos at;
  if (point == -1)
    GetFirstEmitterPoint(0, &at);
  else
    GetEmitterPointPosition(point, &at);
  // Units and aircraft hand themselves over so that the effect is tied to them; for other objects
  // it gets only the point.
  bool follows = IsOfClass(GetClassId(), kClassUnit) || IsAircraft();
  objectEffects->SpawnAttachedEffect(effectId, visibleMask, at, angles, follows ? this : nullptr);
}

i32 CMapObject::TakeDamage(const CMapPos& at, const CByte3& shot, i32 point, i32 damage, i32,
                           i32 penetration, i32 ignoreArmour, i32 side) {
  return ApplyDamage(at, shot, point, damage, penetration, !ignoreArmour, side, nullptr);
}

i32 CMapObject::TakeDamageFrom(CGeneric* attacker, const CMapPos& at, const CByte3& shot,
                               i32 point, i32 damage, i32, i32 penetration, i32, i32 side) {
  CObjectOwner* killer = nullptr;
  if (attacker) {
    CGeneric* shooter = projectileCredit->Shooter(*attacker);
    // The credited player is asked only when there is no shooter. A shooter without a player
    // leaves the kill uncredited.
    killer = shooter ? shooter->GetPlayer() : projectileCredit->CreditedPlayer(*attacker);
  }
  return ApplyDamage(at, shot, point, damage, penetration, true, side, killer);
}

i32 CMapObject::ApplyDamage(const CMapPos& at, const CByte3& shot, i32 point, i32 damage,
                            i32 penetration, bool armour, i32 side, CObjectOwner* killer) {
  i32 effective = damage;
  if ((mapFlags & kMapArmour) && armour) {
    // A side of -1 asks for it to be worked out. When armour and thresholds are the same all round
    // the geometry is skipped, as any side gives the same result.
    if (side == -1)
      side = (mapFlags & kMapEqualArmour) && (mapFlags & kMapEqualThresholds)
                 ? kSideNorth
                 : GetHitSide(at, shot);
    if (side < 0 || side > 4) side = kSideNorth;
    // Penetration equal to the threshold already goes through in full. Below it, armour 30 turns
    // damage 50 into 70 * 50 / 100 = 35; multiplying before dividing keeps the percentage from
    // truncating to 0.
    if (penetration < i32(RecordValue(*this, kValueArmourThreshold + side)))
      effective = (100 - i32(RecordValue(*this, kValueArmour + side))) * damage / 100;
  }
  i32 old = hitPoints;
  hitPoints = u16(old - effective > 0 ? old - effective : 0);
  // Counts the points really lost: 80 damage on 50 hit points adds 50.
  battleStatistics.hitPointsLost += u64(old - hitPoints);
  if (hitPoints == 0) {
    // The damage beyond what was needed, 30 for 80 on 50, is passed to KillAndDestroy. An object
    // that is inactive or outside the grid stays at 0 hit points and answers 0. The method returns
    // straight after the kill and does not touch the object again.
    i32 overflow = effective - old;
    if (overflow > 65535) overflow = 65535;
    if ((flags & (kFlagActive | kFlagInBlockGrid)) == (kFlagActive | kFlagInBlockGrid)) {
      ++battleStatistics.objectsDestroyed;
      KillAndDestroy(overflow, killer);
      return kDestroyedAnswer;
    }
    return 0;
  }
  u32 tick = CurrentGameTick();
  // Needs less than half the maximum, rounded down: 49 or fewer of 101. The unsigned difference of
  // ticks stays right when the tick count wraps.
  if (hitPoints < maxHitPoints / 2 && i32(RecordValue(*this, kValueDamageEffect)) != -1 &&
      tick - lastDamageEffectTick > kDamageEffectTicks) {
    lastDamageEffectTick = tick;
    SpawnDamageEffect(at, point);
  }
  return 0;
}

void CMapObject::ClearObjectList(CObjectRefArray& list) { list.SetSize(0); }

u8 CMapObject::GetPositionAndDirection(CMapPos* out) {
  *out = position;
  return angles.values[0];
}

i32 CMapObject::GetPositionCopy(CMapPos* out, i32, i32) {
  *out = position;
  return 1;
}

bool CMapObject::Save(CStream& stream) {
  if (!CGeneric::Save(stream)) return false;
  CWritingTransfer transfer(stream);
  Transfer(transfer);
  return true;
}

bool CMapObject::Load(CStream& stream) {
  if (!CGeneric::Load(stream)) return false;
  CReadingTransfer transfer(stream);
  Transfer(transfer);
  // The load replaced visibleMask without going through SetVisibleMask, so the summaries have to
  // be dropped here.
  ForgetBlockSightSummaries();
  return true;
}

// Saving and loading share this one sequence, so the order and width of the fields are the stream
// form. The object id is not among them.
void CMapObject::Transfer(CTransfer& t) {
  t.U16(hitPoints).U16(maxHitPoints);
  for (CObjectAttachment*& attachment : attachments) {
    // Reading overwrites the slot, so the reference it holds is given up first. The slot is
    // emptied before the release, so it never points at a freed attachment.
    if (t.IsReading() && attachment) std::exchange(attachment, nullptr)->Release();
    t.Ref(attachment, kClassObjectAttachment);
  }
  // The first stamp marks the scene that last drew the object, a count of the drawing that no
  // save keeps: the form holds 0 there, so that a save follows the game alone and not how often
  // it was drawn, and a loaded object waits for its next scene. The second, the sound pass's.
  u32 sceneStamp = 0;
  t.U32(sceneStamp).U32(visitStamps[1]).U8(mapFlags);
  if (t.IsReading()) visitStamps[0] = 0;
  t.U16(visibleMask).U32(lastDamageEffectTick).U8(coverLevel);
}
