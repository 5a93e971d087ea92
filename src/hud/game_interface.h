// CGameInterface: the in-game interface of a local player, and its creation for a player's
// part in a world.
#pragma once

#include "core/base_objects.h"
#include "core/object_ref_array.h"
#include "gamedata/class_ids.h"
#include "players/player_interface.h"
#include "platform/types.h"

class CGeneric;
class CGlobalPlayer;
class CLevel;
class CPlayer;

// Its stream form is its flag word's (CFlagObject).
class CGameInterface : public CPlayerInterface {
 public:
  CGameInterface() = default;
  CGameInterface(const CGameInterface&) = delete;
  CGameInterface& operator=(const CGameInterface&) = delete;
  ~CGameInterface() override = default;
  u32 GetClassId() const override { return kClassGameInterface; }

  // Once per game tick, with currentWorld set to the player's world.
  virtual void Tick(u32 tickFlags);
  // The world table gained or is losing level.
  virtual void OnWorldAdded(CLevel* level);
  virtual void OnWorldRemoved(CLevel* level, i32 flag);
  // Shows part (a player's part in a world, null allowed) as player number.
  virtual void AttachPlayerWorld(CPlayer* part, i32 number);
  virtual void CreateMenus();
  // The selection of the current world: object alone, or empty for null.
  void SelectSingle(CGeneric* object);

  // The player's part in the world the interface shows, or null.
  CPlayer* player = nullptr;
  i32 playerNumber = -1;
  u32 tickCount = 0;
  u32 menusCreated = 0;
  CObjectRefArray selection;  // counted, in selection order
};

// Creates the interface of player's part in world worldIndex (0..3) and builds its menus and
// panels; the mini-map then shows player. It becomes localInterface when that is null; the
// caller owns it otherwise. Null for a null player or a world index outside the table.
CGameInterface* CreateGameInterface(CGlobalPlayer* player, i32 worldIndex,
                                    CGameInterface*& localInterface);
