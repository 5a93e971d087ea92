// CAIPlayer: the computer player of one player in one world.
#pragma once

#include "platform/types.h"
#include "players/player.h"

class CAIPlayer : public CComputerPlayer {
 public:
  void Tick(u32 tickFlags) override;

  u32 tickCount = 0;
};
