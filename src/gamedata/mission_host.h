// CMissionScriptHost as a level holds and saves it: the counted reference's class, and the
// calls the world and player tables make on it. The host's script behaviour lives above.
#pragma once

#include "core/base_objects.h"
#include "gamedata/class_ids.h"
#include "platform/types.h"

class CGlobalPlayer;
class CLevel;

// The rectangle the mission script allows play in; an edge of 0 or less leaves that pair of
// sides to the world.
struct CGameRect {
  i32 left = 0;
  i32 top = 0;
  i32 right = 0;
  i32 bottom = 0;
};

// Counted by the levels that hold it; its stream form is CRefSerializable's, which is empty.
class CMissionScriptHost : public CRefSerializable {
 public:
  u32 GetClassId() const override { return kClassMissionScriptHost; }

  // The players of the level's world are entered into the host.
  virtual void BindWorldPlayers(CLevel* level) { (void)level; }
  virtual void OnPlayerAdded(CGlobalPlayer* player) { (void)player; }
  virtual void OnPlayerRemoved(CGlobalPlayer* player) { (void)player; }
  // The host lets go of its objects; value is RemoveWorld's destroy flag.
  virtual void Forward(i32 value) { (void)value; }
  // Once per tick of its world.
  virtual void Tick(u32 tickFlags) { (void)tickFlags; }
  virtual CGameRect GetGameRect() const { return {}; }

  // Mission events 12 to 15 of the players' unit and building registers; the host's
  // script answers them when it has an instance.
  virtual void OnUnitAdded(CObjectBase* unit) { (void)unit; }
  virtual void OnBuildingAdded(CObjectBase* building) { (void)building; }
  virtual void OnUnitRemoved(CObjectBase* unit, i32 argument) { (void)unit, (void)argument; }
  virtual void OnBuildingRemoved(CObjectBase* building, i32 argument) {
    (void)building, (void)argument;
  }
};
