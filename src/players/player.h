// CPlayer: a player's state in one world, and the face that the computer player of that
// world shows to it.
#pragma once

#include "core/base_objects.h"
#include "core/sorted_array.h"
#include "platform/types.h"
#include "core/object_ref_array.h"
#include "objects/object_owner.h"
#include "players/building_numbers.h"
#include "players/player_containers_lists.h"
#include "players/player_containers_queues.h"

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

  // What the player's registers tell the computer player.
  virtual void OnUnitAdded(CGeneric* unit, i32 argument) { (void)unit, (void)argument; }
  virtual void OnUnitRemoved(CGeneric* unit, i32 argument) { (void)unit, (void)argument; }
  virtual void OnBuildingAdded(CGeneric* building, i32 received) {
    (void)building, (void)received;
  }
  virtual void OnBuildingRemoved(CGeneric* building, i32 argument) {
    (void)building, (void)argument;
  }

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

  // The order queue and the player-level orders.
  // Keeps the order and the selection's initialised objects for the next tick; the others
  // leave the selection. selection may be null.
  void QueueOrder(COrder* order, CObjectRefArray* selection);
  // Runs what was queued since the last tick; orders queued meanwhile wait for the next.
  void DispatchOrders();
  // 1 when the id is one of the player-level orders without an object list, else 0.
  i32 ExecuteOrder(COrder* order);
  // 1 for the player-level orders that carry an object list, else 0.
  i32 ExecuteListOrder(COrder* order, CObjectRefArray& objects);
  void GiveUnitsToPlayer(i32 playerNumber, CObjectRefArray& objects);
  void GiveMoneyToPlayer(i32 playerNumber, i32 amount);
  void ChangeUnitsScript(const CInt4& fileId, CObjectRefArray& objects);

  CQueuedOrderArray orderQueue;
  u32 ordersPending = 0;

  // The unit and building registers.
  void AddUnit(CGeneric* unit, i32 reason, i32 argument) override;
  void RemoveUnit(CGeneric* unit, i32 reason, i32 argument) override;
  void AddBuilding(CGeneric* building, i32 reason) override;
  void RemoveBuilding(CGeneric* building, i32 reason, i32 argument) override;
  void AddKindSevenBuilding(CGeneric* building);
  void RemoveKindSevenBuilding(CGeneric* building);
  void AddTrain(CGeneric* train);
  void RemoveTrain(CGeneric* train, i32 reason, i32 argument);
  void AddToTickList(CGeneric* object);
  // Never null; the list inside may be.
  CObjectList* GetBuildings() { return &buildings; }
  CObjectList* GetUnits() { return &units; }
  CObjectList* GetSupplyUnits() { return &supplyUnits; }
  CObjectList* GetBuildRobots() { return &buildRobots; }
  CObjectList* GetTrains() { return &trains; }
  // The smallest positive number not in use for the building's type, now in use.
  i32 AllocateBuildingNumber(CGeneric* building);
  void ReleaseBuildingNumber(CGeneric* building, i32 number);
  // Operational buildings of the kind win over the others; x -1: no point to be near to.
  CGeneric* FindNearestBuildingOfKind(i32 kind, i32 x, i32 y);
  // Successive calls rotate through the buildings of the kind near the point.
  CGeneric* PickBuildingOfKind(i32 kind, i32 x, i32 y);
  CGeneric* FindNearestBuilding(i32 kind, i32 x, i32 y) override {
    return FindNearestBuildingOfKind(kind, x, y);
  }

  CObjectList buildings;
  CObjectList kindSevenBuildings;
  CObjectList tickList;
  CObjectList units;
  CObjectList supplyUnits;
  CObjectList buildRobots;
  CObjectList trains;
  CBuildingNumberChain buildingNumbers;
  i32 buildingPickCounter = 0;

  // Command availability and the build radius.
  void EnableCommand(i32 commandId, i32 enable);
  i32 IsCommandDisabled(i32 commandId) const;
  i32 IsCommandEnabled(i32 commandId) const { return !IsCommandDisabled(commandId); }
  i32 IsWithinBuildRadius(i32 x, i32 y, i32 layer) const;
  i32 IsResearchInvented(const char* name) const;
  // A building's spy action: the slot spies on the player, this player's money pays.
  void SpyOnPlayer(i32 playerNumber);

  CSortedIntArray disabledCommands;
  i32 buildRadius = 512;
};
