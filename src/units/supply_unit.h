// CSupplyUnit: the unit that carries a depot's deliveries. It holds its depot, the point it
// loads at and its route: the requesters it carries goods for, in serving order, with what
// each receives. Commands 18 (load at the centre) and 19 (serve the current requester) run
// the states 24-32: turn, wait at the centre, unfold, supply for 30 ticks, hand over, fold.
// Invariants: routeIndex and servedIndex are -1 or index the route; supplyCenter is null or
// a building; every requester handed back keeps the tick it was first raised at.
#pragma once

#include "buildings/building_supply_units.h"
#include "core/grow_array.h"
#include "objects/command_ids.h"
#include "units/unit.h"

class CBuilding;

// Supply-unit record words after the capacity: the reach in cells and the pose frames.
inline constexpr i32 kValueSupplyReach = 111;
inline constexpr i32 kValueSupplyUnfoldFrame = 113;
inline constexpr i32 kValueSupplyFrame = 114;
inline constexpr i32 kValueSupplyFoldFrame = 115;


// The work states.
inline constexpr i32 kSupplyTurn = 24;
inline constexpr i32 kSupplyTurning = 25;
inline constexpr i32 kSupplyStopTurning = 26;
inline constexpr i32 kSupplyWaitAtCenter = 27;
inline constexpr i32 kSupplyUnfold = 28;
inline constexpr i32 kSupplySupplying = 29;
inline constexpr i32 kSupplyFoldThenIdle = 30;
inline constexpr i32 kSupplyFoldThenTurn = 31;
inline constexpr i32 kSupplyEnd = 32;

// What the work states serve.
inline constexpr u8 kSupplyForNothing = 0;
inline constexpr u8 kSupplyForLoading = 1;
inline constexpr u8 kSupplyForServing = 2;

// The ticks a requester is supplied for, and the wait between looks at a switched-off centre.
inline constexpr i32 kSupplyServeTicks = 30;
inline constexpr i32 kSupplyCenterWaitTicks = 40;

// Route entries own their requester reference and their items.
struct CSupplyRouteTraits {
  // A null reference, two words and an empty item array.
  static constexpr u32 kMinStreamBytes = 4 + 8 + 8;
  static void Construct(CSupplyRouteEntry* entry) { new (entry) CSupplyRouteEntry; }
  static void Destroy(CSupplyRouteEntry* entry) { entry->~CSupplyRouteEntry(); }
  // Requester reference, u32 priority, u32 request tick, the items with records by name.
  static void Load(CStream& stream, CSupplyRouteEntry& entry);
  static void Save(CStream& stream, const CSupplyRouteEntry& entry);
};
using CSupplyRouteArray = CGrowArray<CSupplyRouteEntry, CSupplyRouteTraits>;

class CSupplyUnit : public CUnit {
 public:
  CSupplyUnit();
  ~CSupplyUnit() override;

  u32 GetClassId() const override { return kClassSupplyUnit; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  // Drops the depot and the route without handing anything back.
  void ReleaseLinks(i32 reason) override;
  void ReleaseLinksToWorld(CLevel* world) override;
  // Any reason but 1 hands the route back to the player first.
  void Remove(i32 reason, CObjectOwner* killer) override;
  void ChangePlayer(CObjectOwner* newPlayer, i32 reason) override;
  // Losing the driver hands the route back and winds the work states down.
  void OnDriverLost() override;
  i32 Behave() override;
  i32 BehaveWithoutDriver() override;
  void ContinueCommand() override;
  void StopCommand() override;
  i32 IsCommandAvailable(i32 command) override;

  // What the depot calls (the depots' supply-unit slot).
  // Re-queues every requester still on the route, refunds every item still carried to the
  // depot, empties the route; the record's cargo capacity.
  i32 UnloadRoute();
  // 0 and nothing taken when the amount does not fit and force is 0. remaining becomes the
  // capacity less routeLoad.
  i32 AddRouteEntry(const CSupplyRouteEntry& entry, i32 amount, i32& remaining, i32 force);
  // Sorts the route by nearest next stop from the unit; the first requester becomes current.
  void StartRoute();
  // The requester of the current entry; null without one.
  CGeneric* GetCurrentRequester() const;
  i32 GetCapacity() const { return i32(RecordValue(*this, kValueSupplyCapacity)); }

  // What the player asks: an entry at routeIndex or later is for the object; event 12.
  bool ServesRequester(const CGeneric* object) const;
  i32 AnswersSupplyEvent() { return AnswerScriptEvent12(); }

  // 1 when the building is now the centre (also when it already was); 0 for null and for
  // anything but a supply building of the unit's player.
  i32 SetSupplyCenter(CGeneric* building);
  // 1 when entry i's requester can be served from where the unit stands; flying kinds also
  // get the height to hover at.
  i32 IsRequesterInReach(i32 i, u16& hover);
  // The first later entry whose requester is within reach without moving; -1.
  i32 FindNextRequesterInReach(i32 i);
  // Hands entry i's items over; what does not fit stays in the entry. The requester is let go.
  void DeliverToRequester(i32 i);

  // The script methods (natives 241-263), in table order.
  CGeneric* FindNearestSupplyCenter();
  void MakeRequesterWait();
  i32 IsCurrentRequesterInReach();
  i32 GetRequesterApproachLevel();
  i32 GetRequesterApproachY();
  i32 GetRequesterApproachX();
  i32 NextRequester();
  i32 IsCurrentRequesterLost();
  i32 IsCurrentRequesterReady();
  i32 GetSupplyCenterOrderLevel(CGeneric* center);
  i32 GetSupplyCenterOrderY(CGeneric* center);
  i32 GetSupplyCenterOrderX(CGeneric* center);
  i32 GetLoadingPointLevel() { return loadingPoint.Layer(); }
  i32 GetLoadingPointY() { return loadingPoint.CellY(); }
  i32 GetLoadingPointX();
  CGeneric* GetSupplyCenter() { return supplyCenter.Get(); }
  i32 HasRequesters();
  i32 IsServingRequesters();
  i32 IsGoingToSupplyCenter();
  void StartSupplying() { SetCommand(kCommandSupplyServing); }
  void StartLoading() { SetCommand(kCommandSupplyLoading); }

  CRefPtr<CGeneric> supplyCenter;
  CMapPos loadingPoint;
  u8 loadingDirection = 0;
  u16 reservedWord = 0;
  CSupplyRouteArray route;
  i32 routeIndex = -1;
  i32 routeLoad = 0;
  u8 destinationKind = kSupplyForNothing;
  i32 supplyTicks = 0;
  i32 animTicks = 0;
  i8 animStep = 0;
  u16 hoverHeight = 0;
  i32 servedIndex = -1;

 private:
  void SortRoute();
  bool IsValidIndex(i32 i) const { return i >= 0 && i < route.GetSize(); }
  CGeneric* RequesterAt(i32 i) const { return IsValidIndex(i) ? route[i].requester.Get() : nullptr; }
  // Every requester back to the player with its tick; the route emptied.
  void RequeueRoute();
  void DropRoute();
  void WindDown();
  void SetUpFold();
  void StepAnimation();
  void BeginTurn();
  void EndTurn();
  void WaitAtCenter();
  // The fold's tick: then idle, or (state 31) turn to work again.
  void Fold();
  void EndWork();
  void Supply();
  void HandleLoadingCommand();
  void HandleServingCommand();
  // Command 18 or 19 away from its place: fold first when unfolded, else idle.
  void LeaveWork();
  i32 GetRecordReach() const { return i32(RecordValue(*this, kValueSupplyReach)); }
};

CSupplyUnit* AsSupplyUnit(CGeneric* object);
// Object flag bits 1 (active) and 2 (on the map).
bool IsActiveOnMap(const CGeneric* object);
// Serves the depots' supply-unit slot and installs the supply unit's natives.
void RegisterSupplyUnitServices();
// Zeroes the approach point the script methods share, at game start and after a load.
void ResetSupplyApproachPoint();
