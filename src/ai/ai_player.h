// CAIPlayer: the computer player of one player in one world.
#pragma once

#include "platform/types.h"
#include "players/computer_player.h"

class CAIPlayer : public CComputerPlayer {
 public:
  void Update(u32 tickFlags) override;

  u32 tickCount = 0;
};

// Installs the factory through which every player gets its computer player.
void RegisterComputerPlayerServices();
