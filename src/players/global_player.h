// CGlobalPlayer: one player slot for the whole game, with its player in each world.
#pragma once

#include "core/base_objects.h"
#include "core/service.h"
#include "core/strings.h"
#include "platform/types.h"
#include "gamedata/worlds.h"

class CPlayer;

inline constexpr u32 kPlayerHuman = 1;
inline constexpr u32 kPlayerComputer = 2;
inline constexpr u32 kPlayerLocal = 32;  // the local flag: played on this machine

// Its stream form is its flag word's (CFlagObject); the slot is not reference counted.
class CGlobalPlayer : public CFlagObject {
 public:
  CGlobalPlayer() = default;
  ~CGlobalPlayer() override;  // deletes its world players
  CGlobalPlayer(const CGlobalPlayer&) = delete;
  CGlobalPlayer& operator=(const CGlobalPlayer&) = delete;

  // bit is 1 << number; 0, and nothing set, when it is not one of the 16 player bits.
  i32 Init(u16 bit, i32 position, i32 race, u32 kind, u32 localFlag, const CWideString& name);
  // worldIndex -1 is the current world; null when the slot has no player there.
  CPlayer* GetWorldPlayer(i32 worldIndex) const;
  // Gives the slot its player in level, which must be in the world table already; makePart
  // is the new player's world binding flag (0 for world 0). A slot that has a player there
  // keeps it. 0 when level is not in the table.
  i32 AddWorldPlayer(CLevel* level, i32 makePart);
  // Drops the player of a world that is being removed.
  void RemoveWorldPlayer(CLevel* level, i32 flag);
  i32 GetNumber() const;

  u16 playerBit = 0;
  u16 allyMask = 0;
  u16 neutralMask = 0;
  u16 enemyMask = 0;
  u16 friendMask = 0;
  u32 kind = 0;
  u32 localFlag = 0;
  i32 position = 0;
  i32 race = 0;
  i32 worldPartCount = 0;
  u32 value = 0;  // the setup screen's per-slot value
  CPlayer* worldPlayers[kWorldCount] = {};
  CWideString name;
};

// The game tick of a player slot, which the shell runs for each slot in slot order.
class IGlobalPlayerTicks {
 public:
  virtual ~IGlobalPlayerTicks() = default;
  // The slot's player in each world in world order, then its own countdowns.
  virtual void Tick(CGlobalPlayer& player, u32 tickFlags);
};
extern CServiceSlot<IGlobalPlayerTicks> globalPlayerTicks;
