// CPlayer in its least form: the per-world tick that reaches the computer player.
#include "players/player.h"

#include "gamedata/worlds.h"

CPlayer::~CPlayer() { delete computerPlayer; }

void CPlayer::Tick(u32 tickFlags) {
  if (computerPlayer) computerPlayer->Tick(tickFlags);
}

i32 CPlayer::GetWorldIndex() const { return world ? FindWorldIndex(world) : -1; }
