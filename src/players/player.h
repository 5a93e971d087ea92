// CPlayer: a player's state in one world. Its slot (CGlobalPlayer) creates, binds and deletes
// it; objects see it as their CObjectOwner.
#pragma once

#include <span>

#include "core/base_objects.h"
#include "gamedata/class_ids.h"
#include "core/object_ref_array.h"
#include "objects/command_ids.h"
#include "objects/player_record.h"
#include "core/sorted_array.h"
#include "objects/object_owner.h"
#include "platform/types.h"
#include "players/computer_player.h"
#include "core/object_list.h"
#include "players/player_containers_lists.h"
#include "players/player_containers_counts.h"
#include "players/player_containers_jobs.h"
#include "players/player_containers_queues.h"
#include "players/player_containers_strikes.h"
#include "players/player_containers_types.h"
#include "players/building_numbers.h"
#include "players/production_queues.h"
#include "players/prototypes.h"
#include "players/purchase_orders.h"
#include "players/player_interface.h"
#include "players/player_talk_events.h"
#include "players/supply_hand_off.h"

class CGlobalPlayer;
class CLevel;
class COrder;
class CGeneric;
class CRecordEntry;

inline constexpr i32 kDefaultLimit = 50000;
// A script can ask for any count; the strike list takes no more than this at once.
inline constexpr i32 kMostStrikeProjectiles = 65535;

// A budget: it takes part only while enabled.
struct CPlayerLimit {
  u32 enabled = 0;
  i32 limit = kDefaultLimit;
  i32 count = 0;

  i32 FreeRoom() const { return count < limit ? limit - count : 0; }
};

// A map sign shown with a report; kind -1: none. time in ticks.
struct CTalkSign {
  i32 kind = -1;
  i32 time = 0;
};

// Index of the lowest set bit of mask, 0 when none is set.
i32 PlayerNumberFromBit(u16 mask);
// Layer 0: cell kind 0..7; layer 1: its floor bit; either without a blocking occupation (4).
// Cells off the maps and other layers never are.
bool IsAssemblyCell(i32 x, i32 y, i32 layer);

class CPlayer : public CObjectOwner {
 public:
  CPlayer();
  ~CPlayer() override;
  CPlayer(const CPlayer&) = delete;
  CPlayer& operator=(const CPlayer&) = delete;

  u32 GetClassId() const override { return kClassPlayer; }
  // A failing member sets stream state 2 and the rest is still read or written; 1 always.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  // Binds the player to its slot: masks, computer player, disabled spy commands. Null owner:
  // only the commands.
  void Init(CGlobalPlayer* owner);
  // Stores world, its index in the world table (-1 when it is not there) and flag.
  void SetWorld(CLevel* newWorld, u8 flag);
  i32 GetWorldIndex() const override { return worldIndex; }
  void SetInterface(CPlayerInterface* shown) {
    gameInterface = shown;
    if (shown) shown->OnNamedBy(this);
  }
  CPlayerInterface* GetInterface() const { return gameInterface; }
  // Where unit notices go: the shown interface, else, for a slot that speaks, the first of
  // its world players' interfaces; null for nobody.
  CPlayerInterface* UnitNoticeInterface();
  // The world player whose interface speaks for this one: itself when it shows one, else, for a
  // local slot, the first of its world players that does; null for none.
  CPlayer* InterfaceHolder();
  // The shown interface records an attack alert with the tick.
  void SignalAttack() override;
  bool HasInterface() const override { return gameInterface != nullptr; }
  void DropFromLocalSelection(CGeneric* object) override {
    if (gameInterface) gameInterface->DropFromSelection(object);
  }
  CComputerPlayer* GetAIPlayer() const { return aiPlayer.Get(); }
  // 0 without a computer player.
  i32 NotifyAIBuildingPlaced(i32 x, i32 y, i32 layer, i32 direction, i32 recordId, i32 placed) {
    return aiPlayer ? aiPlayer->OnBuildingPlaced(x, y, layer, direction, recordId, placed) : 0;
  }
  // Once the whole save is read: tick-list objects register again on the map; rotation
  // positions past the storage buildings point at the bank.
  void RestoreAfterLoad();
  // Whether an ally slot has a player in this world whose computer player takes part.
  bool HasAllyInWorld() const;

  // Drops every object reference; the objects of the tick list lose their player.
  void ReleaseLinks();
  // Drops what ties the player to world, which is about to be removed.
  void ReleaseLinksToWorld(CLevel* removed);

  // One game tick in this world; 0 when the player has no slot.
  i32 Tick(u32 tickFlags);
  // The player ticks object until its Tick answers 0.
  void AddToTickList(CGeneric* object);

  // Masks and values of the slot, for the object model.
  u16 GetAllyMask() const override;
  u16 GetNeutralMask() const override;
  u16 GetEnemyMask() const override;
  // Money (player_money.cpp): income and spending are spread over the bank and the storage
  // buildings in equal shares, in rotation. Each answers the amount actually stored or taken;
  // what no store has room for is lost, negative amounts move nothing.
  i32 AddMoney(i32 amount, i32 bankFirst) override;
  i32 SpendMoney(i32 amount, i32 bankFirst);
  // Empties every store, then stores amount anew.
  i32 SetMoney(i32 amount);
  i32 GetMoney() const { return money; }
  // The bank's and the storage buildings' capacity together.
  i32 GetMoneyCapacity() const { return capacityTotal; }
  // What the bank holds past the new capacity is stored anew (bank not first); what finds
  // no room is lost. What was stored of the excess.
  i32 SetBankCapacity(i32 capacity);
  // Credits the recycling value of one of the player's objects, bank first.
  i32 RecycleObject(CGeneric& object);
  i32 RecycleValue(CGeneric& object);
  // A building of function 3 or 4 brings its money and capacity; leaving takes them along.
  void JoinStorage(CGeneric& building);
  void LeaveStorage(i32 index);
  // Counts of the building's type, and its place among the storage buildings.
  void AddBuildingCount(CGeneric& building);
  void RemoveBuildingCount(CGeneric& building);
  u32 GetPlayerKind() const override;
  bool IsLocal() const override;
  // The slot played on this machine speaks: its objects take their voice packs, as its world
  // players take the race's talk pack. Only the local user hears a unit's voice.
  bool VoicesEnabled() const override;
  i32 GetColourIndex() const override;
  i32 GetRace() const override;
  // The current versions come from the slot's technology; -1 without a slot.
  i32 GetUpdatedRecord(i32 recordId) const override;
  i32 GetUpdatedObjectRecord(i32 recordId) const override;

  // Limits: the getters and setters touch the limit only.
  void SetMilitaryUnitsLimit(i32 value) { militaryUnitsLimit.limit = value; }
  i32 GetMilitaryUnitsLimit() const { return militaryUnitsLimit.limit; }
  void SetCivilUnitsLimit(i32 value) { civilUnitsLimit.limit = value; }
  i32 GetCivilUnitsLimit() const { return civilUnitsLimit.limit; }
  void SetMilitaryBuildingsLimit(i32 value) { militaryBuildingsLimit.limit = value; }
  i32 GetMilitaryBuildingsLimit() const { return militaryBuildingsLimit.limit; }
  void SetCivilBuildingsLimit(i32 value) { civilBuildingsLimit.limit = value; }
  i32 GetCivilBuildingsLimit() const { return civilBuildingsLimit.limit; }
  bool IsMilitaryBuildingsLimitEnabled() const { return militaryBuildingsLimit.enabled != 0; }
  bool IsCivilBuildingsLimitEnabled() const { return civilBuildingsLimit.enabled != 0; }
  void AddMilitaryBuildings(i32 amount);
  void AddCivilBuildings(i32 amount);
  // The amount granted: amount, or 0 when an enabled budget has no room for it.
  i32 ReserveMilitaryBuildings(i32 amount);
  i32 ReserveCivilBuildings(i32 amount);
  void ReleaseMilitaryBuildings(i32 amount);
  void ReleaseCivilBuildings(i32 amount);
  // Counts of the record's type, when the type has a limit entry.
  void AddTypeCount(i32 recordId);
  void RemoveTypeCount(i32 recordId);
  void RemoveTypeCountOf(CGeneric& object);
  // Unit values (player_unit_values.cpp): the record price plus, per weapon slot, the weapon's
  // price and that of the weapon in its first slot; 0 for objects that do not count. Armed
  // units, miners and basic units are military, all others civil.
  static i32 GetObjectValue(CGeneric& object);
  static i32 GetMilitaryValue(CGeneric& object);
  static i32 GetCivilValue(CGeneric& object);
  // sign +1 adds the unit's values to the enabled unit limits, -1 takes them away.
  void CountUnitValue(CGeneric& unit, i32 sign);
  void ReleaseUnitValue(CGeneric& object);
  // The enabled unit limits and the type's count limit have room for the unit.
  bool HasRoomForUnit(CGeneric& unit);

  // Moves and group turns, each unit of the slot given its own move (move_orders.cpp,
  // group_orders.cpp). Entries that are not active objects are passed over.
  i32 ExecuteMoveOrder(COrder* order, const CObjectRefArray& objects);
  i32 MoveKeepFormation(COrder* order, const CObjectRefArray& objects);
  i32 MoveInSquare(COrder* order, const CObjectRefArray& objects);
  i32 MoveInLine(COrder* order, const CObjectRefArray& objects);
  // form 1 turns the group clockwise, 0 the other way; 0 when the list holds no unit.
  i32 ExecuteGroupOrder(COrder* order, const CObjectRefArray& objects, i32 form);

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
  // Orders 288 to 292 and 295 as the purchase slot hands them on; the others do nothing.
  void ExecuteEconomyOrder(const COrder& order);
  void GiveUnitsToPlayer(i32 playerNumber, CObjectRefArray& objects);
  void GiveMoneyToPlayer(i32 playerNumber, i32 amount);
  void ChangeUnitsScript(const CInt4& fileId, CObjectRefArray& objects);

  // The unit and building registers.
  void AddUnit(CGeneric* unit, i32 reason, i32 argument) override;
  void RemoveUnit(CGeneric* unit, i32 reason, i32 argument) override;
  void AddBuilding(CGeneric* building, i32 reason) override;
  // Every live building hears of the research (supply buildings look at their requests
  // again), then the interface, when the player has one.
  void OnResearchAdded(i32 research, i32 flag);
  void RemoveBuilding(CGeneric* building, i32 reason, i32 argument) override;
  void AddKindSevenBuilding(CGeneric* building);
  void RemoveKindSevenBuilding(CGeneric* building);
  void AddTrain(CGeneric* train);
  void RemoveTrain(CGeneric* train, i32 reason, i32 argument);
  // Statistics the player's objects raise, by the victim's player number.
  void CountUnitDestroyed(i32 victimPlayer) override;
  void CountBuildingDestroyed(i32 victimPlayer) override;
  void CountHumansKilled(i32 victimPlayer, i32 count) override;
  void CountHumanLost(i32 experienceLevel) override;
  void CountCrewPlaced(i32 count) override;

  // Object jobs (object_jobs.cpp): the drops of aircraft, by job id.
  i32 AddJobObject(CGeneric* owner, CGeneric* object, i32 jobId, i32 parameter) override;
  bool HasJob(i32 jobId) override { return FindObjectJob(jobId) != nullptr; }
  CGeneric* GetJobSuccessor(CGeneric* object, i32 jobId) override;
  bool IsJobSettled(i32 jobId) override;
  void TickObjectJobs();
  CObjectJob* FindObjectJob(i32 jobId);
  // Never null; the list inside may be.
  CObjectList* GetBuildings() { return &buildings; }
  // The player owns a building of the record's group (its type count is 1 or more).
  bool HasBuildingOfType(i32 recordId) const;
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

  // Supply requests (player_supply_requests.cpp): where a requester is queued, or the
  // waiting list while no working supply building is there. flag 0 or 1 travels with it.
  i32 RequestSupply(CGeneric* requester, i32 flag) override;
  // The supply building a requester is best queued at; null when none works.
  CGeneric* FindSupplyBuilding(CGeneric* requester, CGeneric* excluded);
  // A supply building stops serving: its requests move on with their tick and flag.
  void RequestSupplyForBuilding(CGeneric* building, std::span<const CSupplyHandOff> requests);
  // A supply unit gives a requester back: queued again with flag 0 and its first tick.
  void RegisterSupplyUnit(CGeneric* unit, CGeneric* requester, u32 tick);
  // A new supply building takes every active waiting requester.
  void QueueWaitingRequests(CGeneric& building);

  // Command availability and the build radius.
  void EnableCommand(i32 commandId, i32 enable);
  i32 IsCommandDisabled(i32 commandId) const;
  i32 IsCommandEnabled(i32 commandId) const { return !IsCommandDisabled(commandId); }
  i32 IsWithinBuildRadius(i32 x, i32 y, i32 layer) const;
  i32 IsResearchInvented(const char* name) const;
  // Production points, the assembly point, sight and talk at a place
  // (player_production_points.cpp). The first point gained becomes the active one; losing
  // the active one makes the nearest remaining point active, one on another layer counting
  // 100 farther.
  void AddProductionPoint(i32 x, i32 y, i32 layer, i32 talk) override;
  void RemoveProductionPoint(i32 x, i32 y, i32 layer, i32 talk) override;
  bool HasActiveProductionPoint() const { return activeProductionPoint != -1; }
  bool GetActiveProductionPoint(i32& x, i32& y, i32& layer) const override;
  // Order 293: one of the player's points becomes the active one; any other cell does nothing.
  void SetActiveProductionPoint(i32 x, i32 y, i32 layer);
  bool GetAssemblyPoint(i32& x, i32& y, i32& layer) const override;
  // The assembly point and its marker (player_assembly_point.cpp), both only with a marker
  // record in the race data. The default goes on the first free ground cell of the square
  // rings r = 0..19 around the start point, first building, first unit or world centre, once.
  void PlaceDefaultAssemblyPoint();
  // The world cell of the player's start point; false when its world defines none.
  bool StartCell(i32& x, i32& y) const;
  // Order 294: only to an acceptable cell (IsAssemblyCell); the old marker is removed.
  void SetAssemblyPoint(i32 x, i32 y, i32 layer);
  // Every required building of the record (up to three, -1 for none) has a type count of 1
  // or more; always true while requiresBuildings is 0. Unknown records have none.
  bool HasRequiredBuildings(i32 recordId) const;
  bool HasRequiredBuildingsOfRecord(const u32* record) const;
  // The same read through the entry: a record too short for the ids names none.
  bool HasRequiredBuildingsOfEntry(const CRecordEntry& record) const;
  // Script native: the world's production point of that number passes to this player
  // without talk events; nothing for an unknown number or a point already held.
  void CaptureProductionPoint(i32 number);

  // Purchases (player_purchases.cpp). The checks read the record when none is handed in.
  bool CanBuyUnit(i32 recordId, const CRecordEntry* record = nullptr) const;
  bool CanBuyBuilding(i32 recordId, const CRecordEntry* record = nullptr) const;
  // Orders 288, 289, 291: paid at once, queued in the type's production queue. Orders 290
  // and 292 take back the type's newest purchase with a refund. 1 done, 0 refused; a refusal
  // changes nothing.
  i32 BuyUnit(i32 recordId);
  i32 BuyUnitForTarget(i32 recordId, i32 x, i32 y, i32 layer);
  i32 BuyBuilding(i32 recordId, i32 x, i32 y, i32 layer, u8 direction);
  i32 CancelUnitPurchase(i32 recordId);
  i32 CancelBuildingPurchase(i32 recordId);
  // A footprint at the site collides with a bought building in production or on its way.
  bool IsSiteTaken(i32 x, i32 y, i32 layer, u64 occupiedMask, u64 secondMask, i32 xOffset,
                   i32 yOffset) const;
  // The cell (or the first free one within 9 cells of a built-over one) is connected to the
  // active production point.
  bool CanReachFromProductionPoint(i32 x, i32 y, i32 layer);

  // Production (player_production.cpp): every queue advances one tick, in ascending type
  // key; the starts of a queue's orders are spaced by an eighth of its production ticks. A
  // completed purchase that no delivery can make is paid back.
  void TickProduction();
  const CProductionQueueArray& GetPendingOrders() const { return productionQueues; }
  const CPurchaseOrderArray& GetDeliveries() const { return deliveries; }
  // The production lists of the slot's technology; 0 or nothing without one.
  i32 AddProductionUnit(i32 recordId, i32 position);
  i32 RemoveProductionUnit(i32 recordId);
  void RemoveAllProductionUnits();
  i32 AddProductionBuilding(i32 recordId, i32 position);
  i32 RemoveProductionBuilding(i32 recordId);
  void RemoveAllProductionBuildings();

  // Deliveries (player_deliveries.cpp): a kit by transport to its site, a unit from the
  // active production point to the assembly point (a squad in a carrier), a unit by air.
  // Each stops without the vehicle, the points or a free place it needs: 0, else 1.
  i32 DeliverBuilding(const CPurchaseOrder& order);
  i32 DeliverUnit(const CPurchaseOrder& order);
  i32 DeliverByAir(const CPurchaseOrder& order, i32 originX, i32 originY, i32 carrierRecordId,
                    i32 dropFlag);
  // Player-wide ammunition passes (player_ammo_passes.cpp): the flag to every building and
  // then every unit; a forced refill of every unit and then every building.
  void SetUnlimitedAmmo(i32 flag);
  void ReloadAllAmmo();
  // Statistics (player_statistics.cpp): the record completed at mission end with the living
  // crews (added, not reset), the sums, the score and the owner's identity.
  CPlayerRecord& FillStatistics();
  void CountCrewByLevel();
  i32 ComputeScore() const;
  // Strikes (player_strikes.cpp) at a target cell or a fine position: bombers, projectiles
  // scheduled to fall over the next ticks, or a squad dropped by air; 1 launched, 0 refused.
  // A warning event 0..18 is announced before anything can refuse.
  i32 LaunchStrike(i32 x, i32 y, i32 carrier, i32 strike, i32 count, i32 a, i32 b, i32 c, i32 pay,
                   i32 warning);
  i32 LaunchStrikeWithoutCarrier(i32 x, i32 y, i32 strike, i32 count, i32 a, i32 b, i32 c, i32 pay,
                                 i32 warning);
  i32 LaunchStrikeFrom(const CMapPos& source, const CMapPos& target, i32 carrier, i32 strike,
                       i32 count, i32 a, i32 b, i32 c, i32 pay, i32 warning);
  // count bombs in all (at most kMostStrikeProjectiles), a the formation width in cells, b
  // passed on to every bomber.
  i32 LaunchBomberStrike(const CMapPos& source, const CMapPos& target, i32 carrier, i32 bomb,
                         i32 count, i32 a, i32 b, i32 pay);
  // count projectiles (at most kMostStrikeProjectiles) within a cells of the target, each
  // falling within b ticks; c the approach in cells of flight type 5.
  i32 ScheduleProjectileStrike(const CMapPos& source, const CMapPos& target, i32 record, i32 count,
                               i32 a, i32 b, i32 c, i32 pay);
  // Callable strikes (player_strike_supplies.cpp), found by the id AddStrike hands out (-1
  // refused: no strike record, or no charges on an entry removed when used up). A call on
  // layer 0 with a charge left launches without pay and uses a charge when it succeeds.
  i32 AddStrike(i32 strike, i32 carrier, i32 count, i32 a, i32 b, i32 c, i32 removeWhenUsedUp,
                const char* captionKey, i32 warning, i32 charges);
  void AddStrikeCharges(i32 id, i32 n);
  i32 GetStrikeCharges(i32 id) const;
  void SetStrikeCharges(i32 id, i32 n);
  void RemoveStrike(i32 id);
  i32 FindStrike(i32 id) const;
  void CallStrike(i32 id, i32 x, i32 y, i32 layer);
  // The other slots with objects in the 3 x 3 blocks around the cell that they can see there
  // hear the event at the cell; slots in number order, events outside 0..18 do nothing.
  void WarnPlayersNearStrike(i32 event, i32 x, i32 y, i32 layer);
  // The first delivery of that record, site and direction leaves the list.
  i32 RemoveDeliveryEntry(i32 recordId, i32 x, i32 y, i32 layer, u8 direction, i32 quiet);
  // A transport fetches the object; it waits while no production point is active.
  void DeliverObject(CGeneric* object);
  // A failed fetch: at most three fetches in all.
  CGeneric* RetryDelivery(CGeneric* object, CGeneric* transport, i32 retry);
  void TickWaitingDeliveries();
  bool IsCellReservedByTransport(i32 x, i32 y, i32 layer);
  // Prototypes (player_prototypes.cpp): one template object per record, with its footprints.
  // -1 for record -1 or a record no object is made of.
  i32 FindOrCreatePrototype(i32 recordId);
  CGeneric* GetPrototypeObject(i32 recordId);

  // Standing orders (player_standing_orders.cpp): commands 13 and 54, per object type, that
  // a delivered object starts at once; only when the record's unit script offers them.
  const CStandingOrderSetArray& GetStandingOrders() const { return standingOrders; }
  // Order 295: value 0 removes the pair; 1 when the command was taken, else 0.
  i32 SetStandingOrder(i32 recordId, u32 command, u32 value);
  bool CommandTakesStandingOrder(i32 recordId, u32 command);
  void ApplyStandingOrders(CGeneric& object);

  u16 GetVisionMask() const override;
  void RevealLevel(i32 layer) override;
  // Talk events and voices (player_talk.cpp). A player without interface hands an event to
  // its slot's first player that has one, when the slot speaks and the world's building
  // sounds are on; events outside 0..18 do nothing.
  void PlayTalkEvent(i32 event, i32 deferrable) override;
  void PlayTalkEventAt(i32 event, const CMapPos& at, i32 deferrable) override;
  // Step of the tick: counts the deferred events down and speaks those due.
  void PlayQueuedTalkEvents();
  void PlayObjectVoice(CGeneric* object, CRefCounted* pack, i32 entry, i32 soundArg) override;
  void PlayObjectVoiceAt(CGeneric* object, CRefCounted* pack, i32 entry, const CMapPos& at,
                         i32 soundArg) override;

  // A building's spy action: the slot spies on the player, this player's money pays.
  void SpyOnPlayer(i32 playerNumber);

  CGlobalPlayer* globalPlayer = nullptr;
  CLevel* world = nullptr;
  i32 worldIndex = -1;
  CPlayerInterface* gameInterface = nullptr;  // not owned
  u16 playerBit = 0;
  i32 playerNumber = 0;
  // friendMask: CObjectOwner's, kept equal to the slot's friends.
  u16 spiedByMask = 0;
  u8 worldFlag = 0;
  CObjectList buildings = nullptr;
  CObjectList kindSevenBuildings = nullptr;
  CObjectList tickList = nullptr;
  CObjectList units = nullptr;
  CObjectList supplyUnits = nullptr;
  CObjectList buildRobots = nullptr;
  CObjectList trains = nullptr;
  CBuildingNumberChain buildingNumbers;
  CPlayerTalkEvents talkEvents;
  CRefPtr<CRefCounted> talkSoundPack;  // not saved: found again from the race
  u32 lastTalkTick = 0;
  CQueuedTalkEventArray queuedTalkEvents;
  CObjectRefArray waitingSupplyRequests;
  u32 ordersPending = 0;
  CQueuedOrderArray orderQueue;
  CRefPtr<CComputerPlayer> aiPlayer;
  u32 statisticsEnabled = 1;
  // statistics: CObjectOwner's record.
  i32 buildingPickCounter = 0;
  CSortedIntArray disabledCommands;
  i32 buildRadius = 512;
  CActiveStrikeArray strikes;
  CStrikeSupplyArray strikeSupplies;
  i32 strikeSupplyCounter = 0;
  i32 money = 0;
  i32 bankCapacity = 0;
  i32 bankStored = 0;
  i32 capacityTotal = 0;
  i32 nextStorage = -1;
  i32 nextSpendStorage = -1;
  CPlayerLimit militaryUnitsLimit;
  CPlayerLimit civilUnitsLimit;
  CPlayerLimit militaryBuildingsLimit;
  CPlayerLimit civilBuildingsLimit;
  CTypeCountLimitArray typeCountLimits;
  CBuildingTypeCountMap buildingTypeCounts;
  CObjectRefArray storageBuildings;
  CMapPosArray productionPoints;
  i32 activeProductionPoint = -1;
  CMapPos assemblyPoint{0, 0, 0xFFFF};
  i32 purchaseCounter = 0;
  CProductionQueueArray productionQueues;
  CPrototypeArray prototypes;
  CPurchaseOrderArray deliveries;
  CObjectJobArray objectJobs;
  i32 objectJobCounter = 0;
  CStandingOrderSetArray standingOrders;
  CScriptCommandInfoArray standingOrderCommands;
  u32 requiresBuildings = 1;
  i32 unitsRecyclePercent = 50;
  i32 buildingsRecyclePercent = 50;
  CObjectRefArray objectsAwaitingDelivery;

 private:
  void ShowActiveLook(i32 active);
  i32 Purchase(u16 orderId, i32 recordId, const CMapPos& site, u8 direction);
  i32 CancelPurchase(i32 recordId, i32 statistic);
  void RefundPurchase(const CPurchaseOrder& order);
  i32 RaceRecordValue(i32 index) const;
  bool ActiveProductionCell(CMapPos& cell) const;
  // The object of the record made for the player with the nearest free place to the point;
  // null, nothing left behind, when either is missing.
  CGeneric* MakeVehicleAtPoint(i32 recordId, const CMapPos& point, i32& placeX, i32& placeY);
  i32 AssemblyMarkerRecord() const;
  void PlaceAssemblyMarker(i32 marker);
  bool AssemblyOrigin(i32& x, i32& y);
  i32 RotateMoney(i32 amount, i32& position, bool storing);
  // Stores (or takes) up to `wanted` at one slot, -1 the bank, reading and writing the store
  // once; what was moved. `hasRoom` says whether the slot could have taken more.
  i64 MoveAtStore(i32 slot, i64 wanted, bool storing, bool& hasRoom);
  CGeneric* StorageBuildingAt(i32 slot);
  void ClampStoreRotation();
  void FireStrike(const CActiveStrike& strike);
  void AdvanceStrikes();
  // The count the money buys at the record's price, paid and counted under statistic;
  // 0 (with talk event 1) when nothing is affordable.
  i32 PayForStrike(i32 record, i32 count, i32 statistic);
  void WarnOfStrike(i32 warning, const CMapPos& target);
  void TickObjects(u32 tickFlags);
  void DetachTickListObjects();
  // The race's talk sound pack for a slot that speaks, else none.
  void TakeTalkSoundPack();
  CPlayer* TalkListener();
  void HearTalkEvent(i32 event, i32 deferrable);
  void HearTalkEventAt(i32 event, const CMapPos& at, i32 deferrable);
  bool MaySpeak(i32 event) const;
  // Queues the event while the last report is under three seconds old; false when it may go.
  bool DeferTalkEvent(i32 event, const CMapPos& at, i32 deferrable);
  void MarkTalkPosition(const CTalkSign& sign, const CMapPos& at);
  void SpeakTalkEvent(i32 event);
  CTalkSign EventSign(i32 event) const;
  bool MayVoice(CGeneric* object, CRefCounted* pack, i32 entry);
};
