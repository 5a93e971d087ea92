// A session timer that requests the room's game start once a given number of humans sit in its
// slots and every one of them but the host is ready; the room's step then performs the start.
#pragma once

#include "net/net_players.h"
#include "platform/types.h"

class CGameRoom;

class CStartWhenReadyTimer final : public CSessionTimer {
 public:
  u32 IsDue() override;
  // Requests the start and leaves the list.
  u32 Fire() override;

  CGameRoom* room = nullptr;
  CNetSession* net = nullptr;
  u32 humans = 0;
};
