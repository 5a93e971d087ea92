// The player slot's saved-game form.
#include "core/archive_stream.h"
#include "core/stream.h"
#include "gamedata/level_services.h"
#include "players/global_player.h"
#include "players/hidden_blocks.h"
#include "players/player.h"
#include "players/player_interface.h"

namespace {

// A player name is short; a longer count is damage.
constexpr u32 kMaxNameLength = 1024;
constexpr i32 kLoadingStepPlayers = 5;

void SaveMember(CStream& stream, CSerializable& member) {
  if (!member.Save(stream)) stream.SetState(kStreamFailed);
}

void LoadMember(CStream& stream, CSerializable& member) {
  if (!member.Load(stream)) stream.SetState(kStreamFailed);
}

}  // namespace

bool CGlobalPlayer::Save(CStream& stream) {
  if (!CFlagObject::Save(stream)) return false;
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return true;
  }
  WriteWideString(stream, name);
  stream.Write(emblemId, sizeof emblemId);
  stream.WriteI32(race).WriteU16(playerBit).WriteI32(playerNumber).WriteI32(position);
  for (u16 mask : {allyMask, spiedByMask, notSpiedByMask, friendMask, notFriendMask,
                   neutralMask, enemyMask})
    stream.WriteU16(mask);
  stream.WriteU32(kind).WriteU32(persistent).WriteU32(localFlag);
  for (CPlayer* player : worldPlayers) archive->WriteObjectRef(player);
  SaveMember(stream, *technology);
  archive->WriteObjectRef(catalog.Get());
  stream.WriteU32(firstTickPending);
  stream.WriteU16(proposalsSent).WriteU16(proposalMarks).WriteU16(requestsReceived);
  SaveMember(stream, requestQueue);
  SaveHiddenBits(stream, playerBit);
  for (const CMapPos& alert : alertPositions)
    if (!alert.Save(stream)) stream.SetState(kStreamFailed);
  for (i32 countdown : alertCountdowns) stream.WriteI32(countdown);
  stream.WriteI32(alertIndex);
  SaveMember(stream, scriptData);
  SaveMember(stream, scriptUnits);
  SaveMember(stream, scriptUnitKeep);
  stream.WriteU32(allowGiveUnits).WriteU32(allowGiveMoney);
  for (i32 countdown : spyCountdowns) stream.WriteI32(countdown);
  for (const auto& row : transportPermissions)
    for (i32 allowed : row) stream.WriteI32(allowed);
  SaveMember(stream, savedUnitBuffers);
  stream.WriteU32(unlimitedAmmo);
  return true;
}

bool CGlobalPlayer::Load(CStream& stream) {
  if (!CFlagObject::Load(stream)) return false;
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) {
    stream.SetState(kStreamFailed);
    return true;
  }
  stream.ReadString(name, kMaxNameLength);
  stream.Read(emblemId, sizeof emblemId);
  stream.ReadI32(race).ReadU16(playerBit).ReadI32(playerNumber).ReadI32(position);
  if (playerBit == 0 || (playerBit & (playerBit - 1)) != 0 ||
      playerNumber != PlayerNumberFromBit(playerBit))
    stream.SetState(kStreamFailed);
  for (u16* mask : {&allyMask, &spiedByMask, &notSpiedByMask, &friendMask, &notFriendMask,
                    &neutralMask, &enemyMask})
    stream.ReadU16(*mask);
  stream.ReadU32(kind).ReadU32(persistent).ReadU32(localFlag);
  for (i32 w = 0; w < kWorldCount; ++w) {
    delete worldPlayers[w];
    worldPlayers[w] = ReadObjectAs<CPlayer>(*archive, kClassPlayer);
    // A world player belongs to one slot and one world: a shared one would be deleted twice.
    // One still loading (read first from inside its world) has no slot yet; the slot table
    // checks it once every slot is in.
    CPlayer* player = worldPlayers[w];
    bool shared = player && player->globalPlayer && player->globalPlayer != this;
    for (i32 other = 0; player && other < w; ++other) shared = shared || worldPlayers[other] == player;
    if (shared) {
      worldPlayers[w] = nullptr;
      stream.SetState(kStreamFailed);
    }
  }
  worldPartCount = 0;
  for (CPlayer* player : worldPlayers) worldPartCount += player ? 1 : 0;
  LoadMember(stream, *technology);
  catalog.Release();
  CPlayerCatalog* loadedCatalog = ReadObjectAs<CPlayerCatalog>(*archive, kClassPlayerCatalog);
  if (loadedCatalog && loadedCatalog->owner == this)
    catalog.Attach(loadedCatalog);
  else if (loadedCatalog)
    stream.SetState(kStreamFailed);
  stream.ReadU32(firstTickPending);
  stream.ReadU16(proposalsSent);
  proposalMarks = 0;
  if (playerSession->SaveVersionAtLeast(40, 1)) stream.ReadU16(proposalMarks);
  stream.ReadU16(requestsReceived);
  LoadMember(stream, requestQueue);
  for (u32 proposer : requestQueue)
    if (proposer >= 16) stream.SetState(kStreamFailed);
  LoadHiddenBits(stream, playerBit);
  for (CMapPos& alert : alertPositions)
    if (!alert.Load(stream)) stream.SetState(kStreamFailed);
  for (i32& countdown : alertCountdowns) stream.ReadI32(countdown);
  stream.ReadI32(alertIndex);
  if (alertIndex < 0 || alertIndex >= kAlertPositions) {
    alertIndex = 0;
    stream.SetState(kStreamFailed);
  }
  LoadMember(stream, scriptData);
  LoadMember(stream, scriptUnits);
  LoadMember(stream, scriptUnitKeep);
  stream.ReadU32(allowGiveUnits).ReadU32(allowGiveMoney);
  for (i32& countdown : spyCountdowns) stream.ReadI32(countdown);
  for (auto& row : transportPermissions)
    for (i32& allowed : row) stream.ReadI32(allowed);
  LoadMember(stream, savedUnitBuffers);
  stream.ReadU32(unlimitedAmmo);
  loadingProgress->AdvanceLoadingProgress(kLoadingStepPlayers);
  return true;
}
