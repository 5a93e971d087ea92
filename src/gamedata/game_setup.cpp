/*
 * Streams file ids as raw bytes and packs the choices for a game start into the slot and flag
 * words that the header's accessors and bit constants take apart again.
 */
#include "gamedata/game_setup.h"

#include "core/transfer.h"

namespace {

void TransferFileId(CTransfer& t, CFileId& id) { t.Bytes(id.bytes, sizeof id.bytes); }

}  // namespace

bool CFileId::Load(CStream& stream) {
  ReadForm(stream, *this, TransferFileId);
  return true;
}

bool CFileId::Save(CStream& stream) const {
  WriteForm(stream, *this, TransferFileId);
  return true;
}

void CGameSetup::SetPlayerSlot(i32 index, u32 kind, u32 race, bool local, const CWideString* name,
                               u32 value) {
  if (index < 0 || index >= kGameSetupSlots) return;
  // Neither kind nor race is masked, so kind must stay below 32 and race below 256. Kind 16, race
  // 2 and local give 16 + 512 + 32 = 560.
  slotWords[index] = kind | race << kSlotRaceShift | (local ? kSlotLocalFlag : 0);
  slotValues[index] = value;
  slotNames[index] = name ? *name : CWideString();
}

void CGameSetup::SetLevel(const u8 missionId[16], CScriptInstance* gameType, i32 s1, i32 s2, i32 s3,
                          i32 s4, i32 s5) {
  for (int i = 0; i < 16; ++i) levelId[i] = missionId[i];
  gameTypeInstance = gameType;
  flags = (s1 ? kSetupOption27 : 0) | (s2 ? kSetupOption30 : 0) | (s3 ? kSetupOption28 : 0) |
          (s4 ? kSetupNetworkGame : 0) | (s5 ? kSetupRandomPositions : 0);
}
