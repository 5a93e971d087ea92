// CPlayer: a player's state in one world, and the face that the computer player of that
// world shows to it.
#pragma once

#include "platform/types.h"
#include "core/object_ref_array.h"
#include "objects/object_owner.h"

class CGlobalPlayer;
class CLevel;
class COrder;

// Implemented by the computer players, which sit above the player code.
class CComputerPlayer {
 public:
  CComputerPlayer() = default;
  CComputerPlayer(const CComputerPlayer&) = delete;
  CComputerPlayer& operator=(const CComputerPlayer&) = delete;
  virtual ~CComputerPlayer() = default;
  virtual void Tick(u32 tickFlags) = 0;
  // The player leaves the game: an enabled computer player switches off and says so.
  virtual void OnEliminated() {}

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

  // Moves and group turns, each unit of the slot given its own move (move_orders.cpp,
  // group_orders.cpp). Entries that are not active objects are passed over.
  i32 ExecuteMoveOrder(COrder* order, const CObjectRefArray& objects);
  i32 MoveKeepFormation(COrder* order, const CObjectRefArray& objects);
  i32 MoveInSquare(COrder* order, const CObjectRefArray& objects);
  i32 MoveInLine(COrder* order, const CObjectRefArray& objects);
  // form 1 turns the group clockwise, 0 the other way; 0 when the list holds no unit.
  i32 ExecuteGroupOrder(COrder* order, const CObjectRefArray& objects, i32 form);

  CGlobalPlayer* globalPlayer = nullptr;
  CLevel* world = nullptr;
  i32 worldFlag = 0;  // the binding flag the world was added with
  CComputerPlayer* computerPlayer = nullptr;  // owned
};
