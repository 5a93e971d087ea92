// CPlayer: a player's state in one world, and the face that the computer player of that
// world shows to it.
#pragma once

#include "platform/types.h"
#include "objects/object_owner.h"

class CGlobalPlayer;
class CLevel;

// Implemented by the computer players, which sit above the player code.
class CComputerPlayer {
 public:
  CComputerPlayer() = default;
  CComputerPlayer(const CComputerPlayer&) = delete;
  CComputerPlayer& operator=(const CComputerPlayer&) = delete;
  virtual ~CComputerPlayer() = default;
  virtual void Tick(u32 tickFlags) = 0;

  // Bit 0 clear: the autosave of a single-player game waits.
  u32 stateFlags = 0;
};

// Owned by its slot; its stream form is its flag word's (CFlagObject).
class CPlayer : public CObjectOwner {
 public:
  CPlayer() = default;
  ~CPlayer() override;
  CPlayer(const CPlayer&) = delete;
  CPlayer& operator=(const CPlayer&) = delete;

  // One game tick in this world; the computer player comes last.
  void Tick(u32 tickFlags);
  // Index 0..3 of the player's world in the world table, -1 when it has none.
  i32 GetWorldIndex() const override;

  CGlobalPlayer* globalPlayer = nullptr;
  CLevel* world = nullptr;
  i32 worldFlag = 0;  // the binding flag the world was added with
  CComputerPlayer* computerPlayer = nullptr;  // owned
};
