// CAIPlayer: the computer player of one player in one world. Every player has one; for a human
// it only keeps the feature words and builds its type tables once, for a computer player it
// runs its AI script and thinks every tick. Saved with its player (class id 0x804).
// Invariants: the attack period is above 0 (it divides the world tick); the enemy is -1 or a
// player number 0..15; the player pointer is not counted.
#pragma once

#include "ai/ai_containers.h"
#include "core/grow_array.h"
#include "platform/types.h"
#include "players/computer_player.h"

class CBuilding;
class CAIGroup;
struct CAIEnemyStrength;
class CGlobalPlayer;
class CMapObject;
class CScriptInstance;

inline constexpr i32 kAIPoolCount = 25;  // pool k + 1 holds category k, pool 0 category -1
inline constexpr i32 kAIGroupTypes = 12;
inline constexpr i32 kKeyBuildingSlots = 15;
inline constexpr i32 kAIReservedWords = 15;
inline constexpr i32 kMinAttackPeriod = 200;
// Money storage the expensive buildings (slots 6 and 8) wait for.
inline constexpr i32 kAIExpensiveStorage = 24000;
// Owner numbers above this are no player's.
inline constexpr i32 kAILastPlayerNumber = 13;
// The player number that never thinks.
inline constexpr i32 kNoThinkPlayer = 14;

// First feature word.
inline constexpr u32 kAIFirstUpdateBit = 0x8;
inline constexpr u32 kAIAttackPlanBit = 1u << 14;
inline constexpr u32 kAICategory4Bit = 1u << 16;
inline constexpr u32 kAIEnemyActionsBit = 1u << 27;
// AIEnableFeatures never changes bits 0, 2 and 3.
inline constexpr u32 kAIFeatureMask = 0xFFFFFFF2;
// Second feature word.
inline constexpr u32 kAIRegistrationBit = 0x1;
inline constexpr u32 kAIChooseEnemyBit = 1u << 4;
inline constexpr u32 kAINeutraliseComputersBit = 1u << 5;
inline constexpr u32 kAIDefendBit = 1u << 13;
inline constexpr u32 kAIResultPendingBit = 0x80000000;
// Third feature word.
inline constexpr u32 kAIAdvancedProductionBit = 1u << 14;

// Strike codes: a strike request carries one in place of a record id.
inline constexpr i32 kAIStrikeSlot5 = 31;
inline constexpr i32 kAIStrikeSlot6 = 32;
inline constexpr i32 kAIStrikeSlot4 = 33;
inline constexpr i32 kAIStrikeSlot8 = 34;

class CAIPlayer : public CComputerPlayer {
 public:
  CAIPlayer();
  // The constructor for a player: production frequency 300, the key-building and type tables
  // built (the classification is still empty, so the type table stays empty).
  explicit CAIPlayer(CPlayer* owner);
  ~CAIPlayer() override;
  CAIPlayer(const CAIPlayer&) = delete;
  CAIPlayer& operator=(const CAIPlayer&) = delete;

  // Answer the script instance's result only; a failing member sets stream state 2.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  // One tick of the player (the argument is not used).
  void Update(u32 tickFlags) override;
  // The computer player's clock: the script step and every behaviour on its period.
  void Think();
  void ReleaseLinksToWorld(CLevel* world) override;
  CPlayer* GetEnemyWorldPlayer() const override;
  void AttachScript(CScriptInstance* instance) override;
  // "Scripts\AIPlayers\<name>.ubx"; a name with a path, a drive or ".." is refused, and a
  // script that does not load changes nothing. True when a script was started.
  bool LoadScript(const char* name);
  CScriptInstance* GetScriptInstance() const { return scriptInstance; }
  // Traces the first order the player's objects took from it (a scripted run waits on that line
  // for the computer player's first move); later ones are not traced.
  void NoteOrderGiven(u16 command);

  // The player hooks, passed to the behaviour table.
  void OnUnitAdded(CGeneric* unit, i32 argument) override;
  void OnUnitRemoved(CGeneric* unit, i32 argument) override;
  void OnBuildingAdded(CGeneric* building, i32 received) override;
  void OnBuildingRemoved(CGeneric* building, i32 argument) override;
  i32 OnBuildingPlaced(i32 x, i32 y, i32 layer, i32 direction, i32 recordId, i32 placed) override;
  void ForgetPlannedBuilding(i32 recordId, i32 x, i32 y, i32 layer, u8 direction) override;
  void OnEliminated() override;

  // Whose player, in which world, and what kind.
  CGlobalPlayer* GetSlot() const;
  bool IsComputerPlayer() const;
  i32 GetPlayerNumber() const;
  u32 GetWorldTick() const;
  // The chosen enemy's player in the own world, while bit 27 is set.
  bool IsEnemyPresent() const { return GetEnemyWorldPlayer() != nullptr; }

  // Type tables (ai_type_tables.cpp).
  // The first classification of a record wins; an unknown name is classified as record -1.
  void ClassifyType(const char* name, i32 category, i32 rating);
  i32 GetTypeCategory(i32 recordId) const;
  i32 GetTypeRating(i32 recordId, i32& rating) const;
  i32 FindTypeOfCategory(i32 category) const;
  i32 ChooseSpecialUnitType() const;
  void BuildTypeTable();
  void BuildKeyBuildingTable();
  i32 GetSlotRecord(i32 slot) const;
  i32 GetSlotOfRecord(i32 recordId) const;

  // Home (ai_home.cpp): the assembly point, else the first building of slots 5, 0, 1, 2,
  // else any building or unit, else the start point. 1 when something was found.
  i32 GetBasePosition(CMapPos& out);
  i32 CountBuildingsOfSlot(i32 slot);

  // Enemy (ai_enemy.cpp): drops an enemy that is gone and, while second-word bit 4 is set,
  // chooses the nearest human.
  void CheckEnemy();
  // Surveys, empty while the enemy is not present. Defences are the enemy's buildings of slots
  // 11, 12 and 13 (by the enemy's own table), each added once to its slot's array.
  i32 CollectEnemyDefencesNear(i32 x, i32 y, i32 r, CAIObjectRefArray* bySlot[3]);
  i32 CountEnemyDefencesNear(i32 x, i32 y, i32 r, i32& c11, i32& c12, i32& c13);
  // Armed hostile units in the square; the array's size after adding.
  i32 CollectEnemyUnitsNear(i32 x, i32 y, i32 r, CAIObjectRefArray& out);
  // Armed units without crew of anyone, each once.
  i32 CollectUnmannedUnitsNear(i32 x, i32 y, i32 r, CAIObjectRefArray& out);
  // The armed enemy units near the route's nodes and goal, each once, and the counts of the
  // enemy's defences near them.
  void SurveyRoute(i32 startX, i32 startY, i32 goalX, i32 goalY, CAIObjectRefArray& out,
                   i32& c11, i32& c12, i32& c13);
  // A passive object on the rings 1..n around the cell for a group to attack; the map holds
  // it (no reference for the caller); null when none.
  CGeneric* FindPassiveTargetNear(i32 x, i32 y, i32 rings);
  bool AreCellsConnected(i32 x1, i32 y1, i32 layer1, i32 x2, i32 y2, i32 layer2) override;

  // Cells (ai_sites.cpp): squares around (x, y) of half-width r; cells off the map or the
  // world are never read or written.
  i32 FindFreeCellNear(i32& x, i32& y, i32 r);
  i32 IsSiteClear(CMapObject& prototype, i32 x, i32 y, i32 rotation);
  void ReserveAroundObject(CMapObject& object, i32 x, i32 y);
  void ReserveSiteFootprint(CMapObject& prototype, i32 x, i32 y);
  void RebuildPlannedFootprints();
  void ReserveAroundOwnBuildings();
  i32 FindSiteInSquareRings(i32 slot, i32 x, i32 y, i32 rings, i32& outX, i32& outY,
                            i32 skipClearance);
  i32 FindSiteFacingEnemy(i32 slot, i32 x, i32 y, i32 inner, i32 outer, i32& outX, i32& outY,
                          i32 skipClearance);
  i32 FindSlotBuildingNear(i32 slot, i32 x, i32 y, i32 r, i32& outX, i32& outY);
  i32 CountSlotBuildingsNear(i32 slot, i32 x, i32 y, i32 r);
  i32 CountSlotSitesNear(i32 slot, i32 x, i32 y, i32 r);
  i32 HasSlotBuildingAt(i32 x, i32 y, i32 slot);
  i32 HasSlotSiteAt(i32 x, i32 y, i32 slot);

  // Routes (ai_routes.cpp), over the sector routes of layer 0.
  i32 GetRouteDistance(i32 x1, i32 y1, i32 x2, i32 y2);
  i32 GetFirstRouteStep(i32 x1, i32 y1, i32 x2, i32 y2, i32& outX, i32& outY);
  i32 GetFirstStepToEnemyBase(i32 x, i32 y, i32& outX, i32& outY);
  i32 GetDirectionToEnemy(i32 x, i32 y, i32& outX, i32& outY);
  void PlaceGatheringMarker(i32 x, i32 y, i32 maxRing);
  void RallyAtGatheringPosition(i32 halfWidth);
  // The enemy's computer player, while the enemy is present.
  CAIPlayer* GetEnemyAI() const;

  // Computer players of the world that are still in the game, in slot order; their count.
  static i32 ComputerPlayersOfWorld(CLevel* world, CAIPlayer* out[16]);
  // Classifications of the object's record with any of the mask's rating bits.
  bool HasClassificationFlags(CObjectBase* object, u32 mask) const;
  bool HasClassificationBits8To11(CObjectBase* object) const {
    return HasClassificationFlags(object, 0x0F00);
  }
  bool HasClassificationBits4To7(CObjectBase* object) const {
    return HasClassificationFlags(object, 0x00F0);
  }
  // The type-table entry of the record, null when it is not rated.
  const CAITypeInfo* FindTypeInfo(i32 recordId) const;
  // Hits the attacker's type needs against the target's; 0 when either is unrated or the
  // attacker cannot hurt it.
  i32 GetShotsToDestroy(CGeneric* attacker, CGeneric* target) const;
  // The first live own building whose record fills the slot.
  CBuilding* FirstBuildingOfSlot(i32 slot);
  bool PoolsHoldUnits(i32 firstCategory, i32 lastCategory) const;
  // The record is on order or in the request queue.
  bool IsPending(i32 recordId) const;

  // Strike targets (ai_strike_targets.cpp). The enemy's defences by the enemy's own table,
  // its units by this player's classification.
  i32 EnemyHasSlotBuildingNear(i32 slot, i32 x, i32 y, i32 r);
  i32 EnemyHasUnitCategoryNear(i32 category, i32 x, i32 y, i32 r);
  i32 FindStrikeTarget(i32 x, i32 y) const;
  // Some computer player of the world waits to fire at the cell.
  bool IsStrikeTargeted(i32 x, i32 y) const;
  i32 ChooseStrikeTarget(i32& outX, i32& outY);
  i32 ChooseUnitStrikeTarget(i32& outX, i32& outY);

  // Strikes (ai_strikes.cpp): planned at the head of the request queue, fired when it is
  // served. 1 planned or fired, else 0.
  i32 PlanSlot4Strike();
  i32 PlanSlot5Strike();
  i32 PlanSlot6Strike();
  static bool IsStrikeCode(i32 recordId);
  // Fires the head request of the code; a refused or unpaid strike stays at the head.
  i32 FireStrike(i32 code);
  i32 OnStrikeAnnounced(CGeneric* building, i32 x, i32 y) override;

  // Base defence (ai_base_defence.cpp).
  i32 DefendBase();
  // The idle units of the categories that answer the attacker's kind attack it.
  void AnswerAttacker(CGeneric* attacker);

  // Crews (ai_crews.cpp).
  i32 DirectCrewUnits();
  i32 ManEmptyObjects();
  i32 EvacuateSlotBuilding();

  // Force assembly (ai_force_assembly.cpp): the number of units taken into the group, -1 when
  // no usable force could be formed (what was taken stays in the group).
  i32 AssembleDefenceForce(CAIGroup& group, CAIObjectRefArray& enemies);
  i32 AssembleAttackForce(CAIGroup& group, CAIObjectRefArray& enemies, i32 s11, i32 s12, i32 s13);
  i32 AssembleCaptureForce(CAIGroup& group, CAIObjectRefArray& enemies, i32 manned, i32 s11,
                           i32 s12, i32 s13);
  // The pool entry leaves its pool; a unit joins the group and stops.
  void TakeFromPool(CAIGroup& group, CAIUnitPool& pool, i32 index);

  // Planners that send groups (ai_attack_planning.cpp, ai_intercept.cpp, ai_site_capture.cpp).
  i32 PlanAttack();
  i32 InterceptEnemyMoves();
  i32 PlanSiteCapture();
  // A new group of this player, its route check on or off; one reference for the caller.
  CAIGroup* NewGroup(bool checkRoute);
  // The group joins the list of its mode.
  void ListGroup(CAIGroup* group);
  // The group's first order: a move to the cell with the goal as payload; members under control.
  void SendGroup(CAIGroup* group, CGeneric* goal, i32 x, i32 y);
  // Some group of the four mode lists goes for the object.
  bool IsTargetOfAnyGroup(CObjectBase* object);

  // The lone soldier (ai_lone_soldier.cpp).
  i32 ManageLoneSoldier();
  i32 SendLoneSoldierIntoBuilding();
  i32 EvacuateLoneSoldier(i32 x, i32 y);
  // Purchases and the request queue (ai_purchases.cpp). BuyUnit: 2 never, 0 not now, 1 bought
  // or held back while three units of categories 14..22 are on order.
  i32 BuyUnit(i32 recordId, i32 x, i32 y);
  i32 QueueRequest(i32 recordId, i32 mode, i32 x, i32 y, i32 urgent);
  // Serves at most the head request; strike codes go to the strike handlers.
  i32 ServeRequestQueue();
  i32 CountPendingOfRecord(i32 recordId) const;
  i32 CountPendingCategories5To9() const;
  i32 CountPendingCrewCategories() const;
  // -1 when the record is not in the production list, else whether its buildings stand.
  i32 CanBuildSlot(i32 slot) const;
  i32 CanProduceUnit(i32 recordId) const;

  // Hooks (ai_hooks.cpp).
  void AddUnit(CGeneric* unit, i32 keep);
  void AddBuilding(CGeneric* building, i32 received);
  void RegisterBuilding(i32 x, i32 y, CGeneric* building);
  void PlaceBuilding(i32 x, i32 y, i32 recordId);
  void RemoveBuilding(CGeneric* building, i32 code);
  void RemoveUnit(CGeneric* unit, i32 code);
  void ForgetUnit(CGeneric* unit);
  void AnnounceElimination();
  // The footprint maps again, at most once per think.
  void RefreshFootprintMaps();

  // Construction plan (ai_construction_plan.cpp, ai_site_search.cpp).
  i32 AddToPlan(i32 x, i32 y, i32 rotation, i32 recordId);
  i32 PlanBuildingNear(i32 slot, i32 x, i32 y, i32 skipClearance);
  i32 PlanBuildingAt(i32 slot, i32 x, i32 y, i32 rotation);
  i32 FindBuildingSite(CGeneric* prototype, i32 x, i32 y, i32 rotation, i32& outX, i32& outY,
                       i32 skipClearance);
  i32 OrderConstruction(i32 x, i32 y, i32 rotation, i32 recordId);
  i32 StartPlannedConstruction();
  i32 CountPlannedOfSlot(i32 slot) const;

  // Base-building steps (ai_base_steps.cpp): 1 when the walk ended.
  i32 BuildBase();

  // Sites and production points (ai_site_owners.cpp, ai_site_defences.cpp).
  i32 CollectSites();
  i32 CountSiteOwners();
  i32 CollectProductionPoints();
  i32 SurveyProductionPoints();
  i32 MeasureSites();
  i32 FortifySites();

  // Census and picks (ai_census.cpp, ai_unit_picks.cpp).
  i32 TrackEnemyBuildings();
  CGeneric* ChooseNearestEnemyTarget(i32& outDistance);
  CGeneric* ChooseNearestEnemyTargetNoSite(i32& outDistance);
  void CountEnemyUnits(CAIEnemyStrength& strength);
  void CountEnemyOrders(CAIEnemyStrength& strength);
  i32 CountOrderedWithFlags(u32 mask) const;
  i32 PickUnitForMode1() const;
  i32 PickUnitForMode2() const;
  i32 PickUnitForMode3() const;
  // The enemy owns a building of one of the slots of its own table, or has one on order.
  bool EnemyHasSlotBuilding(i32 slotA, i32 slotB);

  // Taker and minelayer upkeep (ai_special_units.cpp).
  i32 MaintainSpecialUnits();

  // Groups (ai_group_lists.cpp). The group goes to the list of mode and leaves that of its
  // old mode; 1 when it was there, -1 otherwise (it stays in the new list).
  i32 SetGroupMode(CAIGroup* group, u32 mode);
  // Members go back to the pools of their categories; the list's reference goes, which may
  // destroy the group. The group's former index in its list, -1 when it was not listed.
  i32 DisbandGroup(CAIGroup* group);
  CAIGroupList& GroupList(u32 mode) { return groupLists[mode]; }

  // Natives' setters with their rules.
  void SetAttackPeriod(i32 ticks) {
    if (ticks > kMinAttackPeriod) attackPeriod = ticks;
  }
  void SetEnabledByScript(bool on);
  void EnableFeatures(u32 mask, bool on);
  void EnableFeatures2(u32 mask, bool on);
  void EnableFeatures3(u32 mask, bool on);
  static void SetPoint(CMapPosArray& list, i32 index, i32 x, i32 y, i32 layer);

  // Fields, in the order of their declaration in the data model.
  CMapPosArray strikeTargets;
  i32 loneSoldierTimer = 0;
  u32 reservedCellsCurrent = 0;
  u32 plannedCellsCurrent = 0;
  CMapPos homePosition;
  CMapPos gatheringPosition;
  i32 developmentLevel = 0;
  i32 plannerCounter = 0;
  i32 wordC = 100;
  i32 productionFrequency = 60;
  CAIBitMap reservedCells;
  CAIBitMap plannedFootprints;
  i32 scriptParameterE = 128;
  i32 forceSize = 128;
  i32 advancedProduction = 0;
  u32 firstStrikeCounter = 0;
  u32 secondStrikeCounter = 0;
  i32 replanRequest = 1;
  i32 wordD = 1;
  i32 ownSites = 0;
  i32 freeSites = 0;
  i32 enemySites = 0;
  i32 productionMode = 1;
  i32 ownProductionPoints = 0;
  i32 freeProductionPoints = 0;
  i32 enemyProductionPoints = 0;
  CMapPos productionPointTarget;
  i32 deliveryX = -1;
  i32 deliveryY = -1;
  i32 wordF = 0;
  CAIObjectRefArray siteList;
  CAIObjectRefArray productionPoints;
  CAIObjectRefArray specialBuildings;
  CAIBuildSiteArray constructionPlan;
  CAIBuildSiteArray startedConstructions;
  CAIQuadArray quadList;
  CAIRecordNumberArray orderedRecords;
  CAIUnitPool unitsByCategory[kAIPoolCount];
  i32 wordG = 0;
  i32 enemyPlayer = -1;
  CMapPosArray assemblePoints;
  CMapPosArray guardPoints;
  CMapPosArray quarterPoints;
  CMapPosArray avoidPoints;
  CAIGroupList groupLists[kAIGroupTypes];
  i32 scriptParameters[4] = {5, 5, 3, 3};  // A, B, C, D
  // featureWord (the face's) is the first feature word.
  u32 featureWord2 = 0xFFFFFFFF;
  u32 featureWord3 = 0xFFFFFFFF;
  u32 wordH = 0;
  CObjectRef<> loneSoldier;
  CAIRequestArray requestQueue;
  CAIObjectPairArray objectPairs;
  CAIObjectRefArray scriptObjects;
  u32 reservedWords[kAIReservedWords] = {};
  i32 attackPeriod = kMinAttackPeriod;
  CGrowArray<i32> scriptNumbers;
  i32 keyBuildings[kKeyBuildingSlots] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                         -1, -1, -1, -1, -1, -1, -1};
  CAITypeTable typeTable;
  CAITypeClassArray typeClasses;
  CAIObjectValueArray enemyBuildings;
  CAIObjectValueArray siteDistances;

  // The pool of the record's category; a category outside -1..23 is the unclassified pool.
  CAIUnitPool& PoolOfRecord(i32 recordId) {
    const i32 category = GetTypeCategory(recordId);
    return Pool(category >= -1 && category < kAIPoolCount - 1 ? category : -1);
  }
  // The pool of category c (-1..23).
  CAIUnitPool& Pool(i32 category) { return unitsByCategory[category + 1]; }
  const CAIUnitPool& Pool(i32 category) const { return unitsByCategory[category + 1]; }

 private:
  bool orderTraced = false;  // not saved: a loaded game traces its first order again
  // The owner word of the player's script instances: the player's script handle.
  static u32 ScriptOwnerOf(CPlayer* owner);
  void RunScriptStep();
  void RegisterExistingUnits();
  void ProductionPass(u32 tick);
  // The lone soldier while he is in play; forgotten otherwise.
  CGeneric* LiveLoneSoldier();
  bool IsStrikeProtected(i32 x, i32 y, i32 shelterRadius, i32 guardRadius);
  // The cells from the building toward home, 10 apart, at most 4, are unprotected.
  bool IsApproachFree(i32 x, i32 y);
  using StrikeTargetChooser = i32 (CAIPlayer::*)(i32& outX, i32& outY);
  i32 PlanStrike(i32 slot, i32 code, StrikeTargetChooser choose);
  void EvadeStrike(i32 x, i32 y);
  bool EvadeWithUnit(CGeneric* unit, i32 x, i32 y);
  void EvadeStrikeWithGroups(i32 x, i32 y);
  CGeneric* AcceptedAttackerOf(CGeneric& victim);
  CGeneric* FindAttackerNearHome();
  i32 SiteDistanceOf(CObjectBase* site) const;
  i32 RequestCrewDelivery();
  void CollectUnmannedKeyBuildings();
  void BuySpecialUnit();
  i32 ManVehiclesOnEnemyRoute();
  void SendGroupsAtVehicle(CGeneric* vehicle);
  // Force assembly's duels.
  const CAITypeInfo& TypeOf(CObjectBase* object) const;
  // The lone soldier's squad, which the duels and the capture builder leave alone.
  CObjectBase* ReservedSquad();
  i64 ScaledHitPoints(const CAITypeInfo& enemy) const;
  i32 OurHits(const CAITypeInfo& ours, const CAITypeInfo& enemy) const;
  i32 TheirHits(const CAITypeInfo& enemy, const CAITypeInfo& ours) const;
  const CAITypeInfo* TakeEnemyThatHurts(CAIObjectRefArray& enemies, const CAITypeInfo& ours);
  i32 DuelForce(CAIGroup& group, CAIObjectRefArray& enemies, const i32* categories, i32 count,
                bool needsAmmo);
  bool AnyEnemyOfCategory(const CAIObjectRefArray& enemies, i32 first, i32 last) const;
  void BuyCoverType();
  bool IsMetByDefence(i32 x, i32 y);
  void CaptureStart(i32& x, i32& y);
  i32 TryCapture(CGeneric* site, bool checkRoute, CObjectRef<CAIGroup>& group);

  CScriptInstance* scriptInstance = nullptr;  // owned
  // Runs one step of instance; instances replaced meanwhile go once no step runs.
  void RunInstance(CScriptInstance* instance);

  // Instances replaced while a script ran, which may still be running: owned.
  CGrowArray<CScriptInstance*, CUnsavedRecordTraits<CScriptInstance*>> retiredScripts;
  i32 scriptDepth = 0;
};

// Installs the factory through which every player gets its computer player.
void RegisterComputerPlayerServices();
