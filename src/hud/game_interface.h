// CGameInterface: the in-game interface of a local player.
#pragma once

#include "platform/types.h"

class CLevel;
class CPlayer;

class CGameInterface {
 public:
  CGameInterface() = default;
  CGameInterface(const CGameInterface&) = delete;
  CGameInterface& operator=(const CGameInterface&) = delete;
  virtual ~CGameInterface() = default;

  // Once per game tick, with currentWorld set to the player's world.
  virtual void Tick(u32 tickFlags);
  // The world table gained or is losing level.
  virtual void OnWorldAdded(CLevel* level);
  virtual void OnWorldRemoved(CLevel* level, i32 flag);

  // The player's part in the world the interface shows, or null.
  CPlayer* player = nullptr;
  u32 tickCount = 0;
};
