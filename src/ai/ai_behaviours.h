// CAIBehaviours: the one table through which the think and the player hooks reach the
// computer player's behaviours. Each entry answers as the behaviour does: 1 done, 0 not now,
// 2 never or already present, -1 not found. The default table runs what is built and answers
// "not now" for the rest; tests put a recorder in its place.
#pragma once

#include "platform/types.h"

class CAIPlayer;
class CGeneric;
class CObjectBase;

// Enemy strength by category group: 13..23, 5, 6, 2 and 7, 8.
struct CAIEnemyStrength {
  i32 counts[5] = {};
};

class CAIBehaviours {
 public:
  virtual ~CAIBehaviours() = default;

  // Groups.
  virtual i32 UpdateGroup(CAIPlayer& ai, CObjectBase* group);
  // Map knowledge.
  virtual i32 CollectSites(CAIPlayer& ai);
  virtual i32 MeasureSites(CAIPlayer& ai);
  virtual i32 CollectProductionPoints(CAIPlayer& ai);
  virtual i32 CountSiteOwners(CAIPlayer& ai);
  virtual i32 SurveyProductionPoints(CAIPlayer& ai);
  virtual i32 TrackEnemyBuildings(CAIPlayer& ai);
  virtual i32 GetBasePosition(CAIPlayer& ai);
  virtual i32 CheckEnemy(CAIPlayer& ai);
  // Strikes.
  virtual i32 PlanSlot4Strike(CAIPlayer& ai);
  virtual i32 PlanSlot5Strike(CAIPlayer& ai);
  virtual i32 PlanSlot6Strike(CAIPlayer& ai);
  // Base, sites and crews.
  virtual i32 BuildBase(CAIPlayer& ai);
  virtual i32 FortifySites(CAIPlayer& ai);
  virtual i32 EvacuateSlotBuilding(CAIPlayer& ai);
  virtual i32 PlanSiteCapture(CAIPlayer& ai);
  virtual i32 DirectCrewUnits(CAIPlayer& ai);
  virtual i32 ManEmptyObjects(CAIPlayer& ai);
  virtual i32 MaintainSpecialUnits(CAIPlayer& ai);
  virtual i32 StartPlannedConstruction(CAIPlayer& ai);
  // Fighting.
  virtual i32 ManageLoneSoldier(CAIPlayer& ai);
  virtual i32 PlanAttack(CAIPlayer& ai);
  virtual i32 InterceptEnemyMoves(CAIPlayer& ai);
  virtual i32 DefendBase(CAIPlayer& ai);
  virtual i32 RallyAtGatheringPosition(CAIPlayer& ai, i32 halfWidth);
  // Purchases and the request queue.
  virtual i32 BuyUnit(CAIPlayer& ai, i32 recordId, i32 x, i32 y);
  virtual i32 QueueRequest(CAIPlayer& ai, i32 recordId, i32 mode, i32 x, i32 y, i32 urgent);
  virtual i32 ServeRequestQueue(CAIPlayer& ai);
  virtual i32 CountPendingOfRecord(CAIPlayer& ai, i32 recordId);
  virtual i32 CountPendingCategories5To9(CAIPlayer& ai);
  virtual i32 CountPendingCrewCategories(CAIPlayer& ai);
  virtual i32 CanProduceUnit(CAIPlayer& ai, i32 recordId);
  // A strike request (codes 31..34) at the head of the queue: the handler decides about it.
  virtual i32 FireStrike(CAIPlayer& ai, i32 code);
  // Census and picks.
  virtual i32 CountEnemyOrders(CAIPlayer& ai, CAIEnemyStrength& strength);
  virtual i32 CountEnemyUnits(CAIPlayer& ai, CAIEnemyStrength& strength);
  virtual i32 CountOrderedWithFlags(CAIPlayer& ai, u32 mask);
  virtual i32 PickUnitForMode1(CAIPlayer& ai);
  virtual i32 PickUnitForMode2(CAIPlayer& ai);
  virtual i32 PickUnitForMode3(CAIPlayer& ai);
  // What the player code tells the computer player.
  virtual i32 OnUnitAdded(CAIPlayer& ai, CGeneric* unit, i32 argument);
  virtual i32 OnUnitRemoved(CAIPlayer& ai, CGeneric* unit, i32 argument);
  virtual i32 OnBuildingAdded(CAIPlayer& ai, CGeneric* building, i32 received);
  virtual i32 OnBuildingRemoved(CAIPlayer& ai, CGeneric* building, i32 argument);
  virtual i32 OnBuildingPlaced(CAIPlayer& ai, i32 x, i32 y, i32 layer, i32 direction,
                               i32 recordId, i32 placed);
  // The delivery of a planned building was dropped: as placed (last argument 0).
  virtual i32 ForgetPlannedBuilding(CAIPlayer& ai, i32 recordId, i32 x, i32 y, i32 layer,
                                    u8 direction);
  virtual i32 OnEliminated(CAIPlayer& ai);
};

// The table in use; never null. Null puts the default back.
CAIBehaviours& AIBehaviours();
void SetAIBehaviours(CAIBehaviours* table);
