// CGlobalPlayer in its least form: initialisation with the default relations, and the tick.
#include "players/global_player.h"

#include "players/player.h"
#include "players/player_slots.h"

CServiceSlot<IGlobalPlayerTicks> globalPlayerTicks("global player ticks");

CGlobalPlayer::~CGlobalPlayer() {
  for (CPlayer*& player : worldPlayers) {
    delete player;
    player = nullptr;
  }
}

i32 CGlobalPlayer::Init(u16 bit, i32 newPosition, i32 newRace, u32 newKind, u32 newLocalFlag,
                        const CWideString& newName) {
  if (bit == 0 || (bit & (bit - 1)) != 0) return 0;
  playerBit = bit;
  position = newPosition;
  race = newRace;
  kind = newKind;
  localFlag = newLocalFlag;
  name = newName;
  constexpr u16 kNeutralBit = 1u << kNeutralPlayer;
  const u16 others = u16(0xFFFF & ~bit);
  allyMask = 0;
  if (bit == kNeutralBit) {
    neutralMask = others;
    enemyMask = 0;
  } else {
    neutralMask = kNeutralBit;
    enemyMask = u16(others & ~kNeutralBit);
  }
  friendMask = u16(playerBit | allyMask);
  return 1;
}

void IGlobalPlayerTicks::Tick(CGlobalPlayer& globalPlayer, u32 tickFlags) {
  for (CPlayer* player : globalPlayer.worldPlayers)
    if (player) player->Tick(tickFlags);
}

CPlayer* CGlobalPlayer::GetWorldPlayer(i32 worldIndex) const {
  if (worldIndex == -1) worldIndex = FindWorldIndex(currentWorld);
  if (worldIndex < 0 || worldIndex >= kWorldCount) return nullptr;
  return worldPlayers[worldIndex];
}

i32 CGlobalPlayer::AddWorldPlayer(CLevel* level, i32 makePart) {
  i32 index = FindWorldIndex(level);
  if (!level || index < 0) return 0;
  if (worldPlayers[index]) return 1;
  CPlayer* player = new CPlayer;
  player->globalPlayer = this;
  player->world = level;
  player->worldFlag = makePart;
  player->iffNumber = u32(GetNumber());
  player->friendMask = friendMask;
  worldPlayers[index] = player;
  ++worldPartCount;
  return 1;
}

void CGlobalPlayer::RemoveWorldPlayer(CLevel* level, i32) {
  i32 index = FindWorldIndex(level);
  if (index < 0 || !worldPlayers[index]) return;
  delete worldPlayers[index];
  worldPlayers[index] = nullptr;
  if (worldPartCount > 0) --worldPartCount;
}

i32 CGlobalPlayer::GetNumber() const {
  for (i32 n = 0; n < kPlayerSlotCount; ++n)
    if (playerBit == (1u << n)) return n;
  return -1;
}
