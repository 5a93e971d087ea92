// CComputerPlayer: what the players need of the computer player of one player in one world.
// The computer players (src/ai) derive from it and install their factory; the bodies here are
// what a player without a real computer player gets.
#pragma once

#include "core/base_objects.h"
#include "gamedata/class_ids.h"
#include "core/service.h"
#include "platform/types.h"

class CGeneric;
class CLevel;
class CPlayer;
class CScriptInstance;

// First feature word: bit 0 while the player is still in the game (the autosave of a
// single-player game waits while it is clear), bit 20 while the computer player thinks.
inline constexpr u32 kAIInGameBit = 0x1;
inline constexpr u32 kAIEnabledBit = 0x100000;

class CComputerPlayer : public CRefSerializable {
 public:
  CComputerPlayer() = default;
  u32 GetClassId() const override { return kClassAIPlayer; }

  // The last step of the player's tick.
  virtual void Update(u32 tickFlags) { (void)tickFlags; }
  // The world is being removed: drop whatever ties the computer player to it.
  virtual void ReleaseLinksToWorld(CLevel* world) { (void)world; }
  // Keeps value and writes the computer player's current value into it (null allowed).
  virtual void BindValue(u32* value) { (void)value; }
  // The world player of the enemy the computer player is attacking, or null.
  virtual CPlayer* GetEnemyWorldPlayer() const { return nullptr; }
  // Takes over instance (null allowed), deleting the one held before; its owner word becomes
  // the player. Without a real computer player the instance is deleted at once.
  virtual void AttachScript(CScriptInstance* instance);
  // The player leaves the game: an enabled computer player switches off and says so.
  virtual void OnEliminated() {}
  // What the player's registers tell the computer player.
  virtual void OnUnitAdded(CGeneric* unit, i32 argument) { (void)unit, (void)argument; }
  virtual void OnUnitRemoved(CGeneric* unit, i32 argument) { (void)unit, (void)argument; }
  virtual void OnBuildingAdded(CGeneric* building, i32 received) {
    (void)building, (void)received;
  }
  virtual void OnBuildingRemoved(CGeneric* building, i32 argument) {
    (void)building, (void)argument;
  }
  // A building a construction unit was to place at the cell will not stand there.
  virtual i32 OnBuildingPlaced(i32 x, i32 y, i32 layer, i32 direction, i32 recordId, i32 placed) {
    (void)x, (void)y, (void)layer, (void)direction, (void)recordId, (void)placed;
    return 0;
  }

  // A special action of building is aimed at the cell; the computer players of its world may
  // move their units away.
  virtual i32 OnStrikeAnnounced(CGeneric* building, i32 x, i32 y) {
    (void)building, (void)x, (void)y;
    return 0;
  }

  // Both cells lie in connected regions of the route map; without a route map they do.
  virtual bool AreCellsConnected(i32 x1, i32 y1, i32 layer1, i32 x2, i32 y2, i32 layer2) {
    (void)x1, (void)y1, (void)layer1, (void)x2, (void)y2, (void)layer2;
    return true;
  }
  // The building planned for the record at the site will not come.
  virtual void ForgetPlannedBuilding(i32 recordId, i32 x, i32 y, i32 layer, u8 direction) {
    (void)recordId, (void)x, (void)y, (void)layer, (void)direction;
  }

  bool IsEnabled() const { return (featureWord & kAIEnabledBit) != 0; }
  void SetEnabled(bool on) {
    featureWord = on ? (featureWord | kAIEnabledBit) : (featureWord & ~kAIEnabledBit);
  }

  // The first feature word.
  u32 featureWord = 0xFFFFFFFF;
  CPlayer* player = nullptr;  // not owned
};

class IComputerPlayers {
 public:
  virtual ~IComputerPlayers() = default;
  // A new computer player for player, with one reference for the caller; null on failure.
  virtual CComputerPlayer* Create(CPlayer* player) {
    auto* created = new CComputerPlayer;
    created->player = player;
    return created;
  }
};
extern CServiceSlot<IComputerPlayers> computerPlayers;
