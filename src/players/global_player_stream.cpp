// The player slot's saved-game form.
#include <utility>

#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/strings.h"
#include "core/transfer.h"
#include "gamedata/level_services.h"
#include "players/global_player.h"
#include "players/hidden_blocks.h"
#include "players/player.h"
#include "players/player_interface.h"

namespace {

// A player name is short; a longer count is damage.
constexpr u32 kMaxNameLength = 1024;
// The progress step reported after a slot has been read.
constexpr i32 kLoadingStepPlayers = 5;

// A world player belongs to one slot and one world: a shared one would be deleted twice. One
// still loading (read first from inside its world) has no slot yet; the slot table checks it
// once every slot is in.
void TransferWorldPlayers(CTransfer& t, CGlobalPlayer& slot) {
  for (i32 w = 0; w < kWorldCount; ++w) {
    // The slot's old world player is deleted before its replacement is read; the exchange clears
    // the pointer first, so the slot no longer names the player while it is being destroyed.
    if (t.IsReading()) delete std::exchange(slot.worldPlayers[w], nullptr);
    t.Ref(slot.worldPlayers[w], kClassPlayer);
    if (!t.IsReading()) continue;
    CPlayer* player = slot.worldPlayers[w];
    bool shared = player && player->globalPlayer && player->globalPlayer != &slot;
    for (i32 other = 0; player && other < w; ++other)
      shared = shared || slot.worldPlayers[other] == player;
    if (shared) {
      // Only the pointer is dropped, not the object: its other holder still owns it and will
      // delete it. The failed state then marks the whole load as bad.
      slot.worldPlayers[w] = nullptr;
      t.Stream().SetState(kStreamFailed);
    }
  }
  if (!t.IsReading()) return;
  // The count is not stored in the save but rebuilt from the pointers that survived the checks
  // above.
  slot.worldPartCount = 0;
  for (CPlayer* player : slot.worldPlayers) slot.worldPartCount += player ? 1 : 0;
}

// A catalog read back must name this slot as its owner.
void TransferCatalog(CTransfer& t, CGlobalPlayer& slot) {
  CPlayerCatalog* catalog = slot.catalog.Get();
  // The raw pointer taken above serves writing only. When reading, the held catalog is released
  // first and Ref fills the pointer anew.
  if (t.IsReading()) slot.catalog.Release();
  t.Ref(catalog, kClassPlayerCatalog);
  if (!t.IsReading() || !catalog) return;
  if (catalog->owner == &slot)
    slot.catalog.Attach(catalog);
  else
    t.Stream().SetState(kStreamFailed);
}

// One routine both writes and reads the slot, so the order of the calls is the saved format.
// Moving, adding or dropping a field makes existing saves unreadable unless the change is tied to
// a save version, as for the proposal marks.
void TransferSlot(CTransfer& t, CGlobalPlayer& slot) {
  t.WideString(slot.name, kMaxNameLength);
  t.Bytes(slot.emblemId, sizeof slot.emblemId);
  t.U32(slot.race).U16(slot.playerBit).U32(slot.playerNumber).U32(slot.position);
  const u16 bit = slot.playerBit;
  // Exactly one bit must be set, and the stored number must agree with it. Bit 8 passes, as 8 & 7
  // is 0; 12 fails, as 12 & 11 is 8.
  if (t.IsReading() && (bit == 0 || (bit & (bit - 1)) != 0 ||
                        slot.playerNumber != PlayerNumberFromBit(bit)))
    t.Stream().SetState(kStreamFailed);
  for (u16* mask : {&slot.allyMask, &slot.spiedByMask, &slot.notSpiedByMask, &slot.friendMask,
                    &slot.notFriendMask, &slot.neutralMask, &slot.enemyMask})
    t.U16(*mask);
  t.U32(slot.kind).U32(slot.persistent).U32(slot.localFlag);
  TransferWorldPlayers(t, slot);
  t.Nested(*slot.technology);
  TransferCatalog(t, slot);
  t.U32(slot.firstTickPending).U16(slot.proposalsSent);
  // Saves before version 40.1 have no proposal marks.
  if (t.IsReading()) slot.proposalMarks = 0;
  if (!t.IsReading() || playerSession->SaveVersionAtLeast(40, 1)) t.U16(slot.proposalMarks);
  t.U16(slot.requestsReceived).Nested(slot.requestQueue);
  // Proposers are player numbers and must stay below 16, the number of bits in a player mask.
  if (t.IsReading())
    for (u32 proposer : slot.requestQueue)
      if (proposer >= 16) t.Stream().SetState(kStreamFailed);
  // Needs playerBit, which was read further up. Only that bit's plane of the shared map is
  // exchanged, so each slot carries its own part.
  if (t.IsReading())
    LoadHiddenBits(t.Stream(), slot.playerBit);
  else
    SaveHiddenBits(t.Stream(), slot.playerBit);
  for (CMapPos& alert : slot.alertPositions) t.Nested(alert);
  for (i32& countdown : slot.alertCountdowns) t.U32(countdown);
  t.U32(slot.alertIndex);
  // The index is set to 0 as well as failing the stream, so it stays within alertPositions even if
  // the slot is used before the failure is noticed.
  if (t.IsReading() && (slot.alertIndex < 0 || slot.alertIndex >= kAlertPositions)) {
    slot.alertIndex = 0;
    t.Stream().SetState(kStreamFailed);
  }
  t.Nested(slot.scriptData).Nested(slot.scriptUnits).Nested(slot.scriptUnitKeep);
  t.U32(slot.allowGiveUnits).U32(slot.allowGiveMoney);
  for (i32& countdown : slot.spyCountdowns) t.U32(countdown);
  for (auto& row : slot.transportPermissions)
    for (i32& allowed : row) t.U32(allowed);
  t.Nested(slot.savedUnitBuffers).U32(slot.unlimitedAmmo);
}

}  // namespace

// False means that the base class failed. A stream that is not an archive is reported through its
// failed state while the result stays true, so callers must look at both.
bool CGlobalPlayer::Save(CStream& stream) {
  if (!CFlagObject::Save(stream)) return false;
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return true;
  }
  WriteForm(stream, *this, TransferSlot);
  return true;
}

bool CGlobalPlayer::Load(CStream& stream) {
  if (!CFlagObject::Load(stream)) return false;
  if (!AsArchiveStream(stream)) {
    stream.SetState(kStreamFailed);
    return true;
  }
  ReadForm(stream, *this, TransferSlot);
  // Reached whether or not the form was read well; the stream's state tells that.
  loadingProgress->AdvanceLoadingProgress(kLoadingStepPlayers);
  return true;
}
