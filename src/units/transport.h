// CTransport: the vehicle that carries soldiers as cargo, grouped by the squad they came
// from: the cargo list with its stream form, the boarding gate, unloading onto the exit cell,
// passengers shielding the crew and sharing the transport's owner, statistics and fate. As a
// delivery carrier it brings bought squads, sets a bought building down at a site it keeps
// reserved (states 48-54) and lifts a fetched building off the map (55-60).
// Invariants: passengerCount is the sum of the groups' humans; a group holds at most nine;
// humans of different squads never share a group.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/object_ref_array.h"
#include "objects/command_ids.h"
#include "platform/types.h"
#include "units/unit.h"

class CBuilding;
class CObjectHuman;

inline constexpr i32 kTransportValuePassengerKinds = 111;
inline constexpr i32 kTransportValueCapacity = 112;
inline constexpr i32 kCargoGroupSize = 9;
inline constexpr i32 kTransportStateUnloading = 47;
inline constexpr i32 kTransportStateAbandoned = 61;
inline constexpr i32 kTransportValueApproachAngle = 113;
inline constexpr i32 kTransportValueCarryAngle = 114;
inline constexpr i32 kTransportValueReleaseFrame = 115;
inline constexpr i32 kTransportHookPoint = 21;
inline constexpr i32 kTransportHookSeat = 3;  // the seat a carried building hangs in
inline constexpr i32 kTransportLastCell = 255;  // sites name cells 0..255 on each axis
// The carrier's states while it sets a building down and while it lifts one off.
enum : i32 {
  kStateDropTurning = 48,
  kStateDropTurnEnding = 49,
  kStateSiteCheck = 50,
  kStateLowering = 51,
  kStateTurningDown = 52,
  kStateSettingDown = 53,
  kStateRaising = 54,
  kStatePickUpTurning = 55,
  kStatePickUpTurnEnding = 56,
  kStateReaching = 57,
  kStateLifting = 58,
  kStateTurningUp = 59,
  kStateLiftRaising = 60,
};
// The states an abort ends: a drop while it turns or works at the site, a pick-up likewise;
// the turns' ending states have nothing left to abort.
constexpr bool IsDropState(i32 state) {
  return state == kStateDropTurning || (state >= kStateSiteCheck && state <= kStateRaising);
}
constexpr bool IsPickUpState(i32 state) {
  return state == kStatePickUpTurning || (state >= kStateReaching && state <= kStateLiftRaising);
}

// The humans of one squad aboard, and the squad they form again when they leave.
struct CCargoGroup {
  CCargoGroup() = default;
  CCargoGroup(const CCargoGroup&) = delete;
  CCargoGroup& operator=(const CCargoGroup&) = delete;
  bool Load(CStream& stream);
  bool Save(CStream& stream);

  i32 squadRecord = -1;
  CObjectRefArray humans;
  i32 ownerSlot = 0;
  CRefPtr<CGeneric> sourceSquad;
};

using CCargoGroupArray = COwnedPtrArray<CCargoGroup>;

class CTransport : public CUnit {
 public:
  CTransport();
  ~CTransport() override;

  u32 GetClassId() const override { return kClassTransport; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  // Passengers hold their transport: the cargo goes first, so neither keeps the other alive.
  void Uninitialize() override;
  void ReleaseLinks(i32 reason) override;
  void ReleaseLinksToWorld(CLevel* world) override;

  bool IsFull();
  // The gate for the squad as a whole: a driver, room, no delivery role unless forced, the
  // same owner and a passenger kind the squad's members have.
  bool CanTakeSquad(COwnedObject* squad, i32 force);
  // The squad's living members of a passenger kind, in seat order, as long as room is left.
  i32 CountSquadMembersItCanTake(COwnedObject* squad);
  bool CanTakeHuman(COwnedObject* squad, CObjectHuman* human, i32 force);
  // Moves the human out of the squad's seats into the squad's group; false when refused.
  bool Load(COwnedObject* squad, CObjectHuman* human, i32 force);
  // The group boarded from the squad forgets it; nothing else changes.
  void RemoveCargoObject(COwnedObject* squad);
  CCargoGroupArray& GetCargo() { return cargo; }
  // A saved transport carries its cargo groups: the humans' records and values, the group's
  // squad record and owner slot; restoring makes the humans anew, aboard.
  void FillSavedUnit(SavedUnitRecord& record) override;
  void ApplySavedUnit(const SavedUnitRecord& record) override;

  // Passengers (transport_passengers.cpp).
  // Crew entries of the record without a seat ride as one group; dropped when none of them
  // names the squad kind they would leave as.
  void CreateParts(i32 flag) override;
  // In state 2 and manned: unloading starts now; unmanned there: nothing; else command 27.
  void UnloadPassengers(i32 single);
  // The exit cell of the passengers: the mesh's exit point, else a free neighbour, the side
  // behind preferred; false when there is none this tick.
  bool FindPassengerExit(CMapPos* cell);
  // Group index leaves onto the cell as a new squad (single: its first human only, who joins
  // a squad of the owner beside the transport when one takes it). 1 when someone left.
  i32 UnloadGroup(i32 index, const CMapPos& cell, i32 single);
  // The owner of a group: the player of its slot in the transport's world, else the
  // transport's own player.
  CObjectOwner* OwnerOfSlot(i32 slot);
  // The player of the slot in the transport's world, or null; a slot outside 0..15 is the
  // transport's own player's.
  CObjectOwner* SlotPlayer(i32 slot);
  void AddPassengerStatistics(i32 countPurchase, i32 countLost);
  i64 GetPassengersPrice();
  i32 IsAlive() override;
  i32 Behave() override;
  i32 BehaveWithoutDriver() override;
  // Passengers take the damage first, group by group; what is left hits the crew.
  i32 DamageCrew(i32 damage, i32 ignoreArmour, i32 removeDead, i32 ordered, i32* firstSeat,
                 i32* killed) override;
  u16 GetCrewHitPoints() override;
  // Anybody aboard, crew or passengers.
  bool HasCrew() override;
  i32 IsCommandAvailable(i32 command) override;
  // Reason 1 moves the groups of the old owner (all of them when it was slot 14).
  void ChangePlayer(CObjectOwner* newPlayer, i32 reason) override;
  void NotifyDestroyed(i32 how, CObjectOwner* killer) override;

  // Delivery roles and the script methods (transport_script.cpp). Sites and cells outside
  // the world answer 0 and start nothing.
  // The building on the hook (crew seat 3), or null.
  CGeneric* GetCarriedBuilding();
  // The building the reports and the site's footprint speak of: a packed form's content,
  // else the carried building itself.
  CBuilding* GetReportedBuilding();
  // Makes the bought building (or the form it travels in) and hangs it on the hook for the
  // site; false when the record makes no building.
  bool SetUpBuildingDelivery(i32 recordId, i32 x, i32 y, i32 level, u8 direction);
  // Whether the carried building, set down at t facing direction, would touch cell p, which
  // must be free or the transport's own.
  bool CanDropBuildingFrom(i32 px, i32 py, i32 plevel, i32 tx, i32 ty, i32 tlevel, u8 direction);
  // Each outcome is told once per carrier.
  void ReportBuildingDelivery(i32 delivered);
  void ReportObjectDelivery(i32 retry);
  void MarkPurchaseCarrier() { isPurchaseCarrier = 1; }
  void SetUpObjectDelivery(CGeneric* object) {
    isObjectCarrier = 1;
    deliveredObject.Reset(object);
  }
  void AbandonObjectDelivery(CGeneric* object);
  i32 CanPickUpBuildingHere(CGeneric* building);
  i32 GetPickUpPositionLevel() { return lastPickUpPosition.z; }
  i32 GetPickUpPositionY() { return lastPickUpPosition.y; }
  i32 GetPickUpPositionX() { return lastPickUpPosition.x; }
  i32 FindPickUpPosition(CGeneric* building);
  void AbandonBuildingDelivery(i32 x, i32 y, i32 level, i32 direction);
  i32 CanDropBuildingHere(i32 x, i32 y, i32 level, i32 direction);
  i32 GetDropPositionLevel() { return lastDropPosition.z; }
  i32 GetDropPositionY() { return lastDropPosition.y; }
  i32 GetDropPositionX() { return lastDropPosition.x; }
  i32 FindDropPosition(i32 x, i32 y, i32 level, i32 direction);
  i32 GetNumberOfPassengers() { return passengerCount; }
  i32 IsPickingUpBuilding();
  i32 IsDroppingBuilding();
  i32 IsUnloadingPassengers();
  void PickUpBuilding(CGeneric* building);
  void DropBuilding(i32 x, i32 y, i32 level, i32 direction);
  // Reserves (occupancy kind 3) or frees the carried building's footprint at the drop site.
  void MarkDropSite(i32 set);
  // Whether the site is free now and reserved; lasting is set for what will not move away.
  bool ClearDropSite(bool* lasting);
  // Where an object standing at (x, y) on the site is sent: five cells on, away from the site
  // cell, clamped into the world.
  static CMapPos AsideCell(const CMapPos& site, i32 x, i32 y, i32 level);
  // Whether the cell belongs to the reserved drop site; the building placement test asks.
  bool IsDropSiteCell(i32 x, i32 y, i32 level, CMapObject* building = nullptr);
  // A loaded carrier in the middle of a drop holds its site again.
  void RegisterSlot() override;
  // Held commands 27-29 start in state 0 and 47-61; a foreign command there aborts.
  void ContinueCommand() override;
  void StopCommand() override;
  // The driver's loss abandons what the carrier does.
  void OnDriverLost() override;
  // Tells the outcomes, frees the site and lets the passengers go before the unit leaves.
  void Remove(i32 reason, CObjectOwner* killer) override;
  // A carrier recycled on request refunds what it carries; others refund as units do.
  i32 RemoveOnRequest() override;
  void RefundPassengers();
  void RefundCarriedBuilding();
  // The fetched object's recycle value to its player, computed in 64 bits; answers it.
  u64 RefundCarriedObject();
  // The last drop and pick-up positions any transport found; not saved, so each game start
  // and load clears them.
  static CMapPos lastDropPosition;
  static CMapPos lastPickUpPosition;
  static void ResetSearchResults();

  bool IsDeliveryCarrier() const { return isPurchaseCarrier || isBuildingCarrier || isObjectCarrier; }

  CCargoGroupArray cargo;
  i32 passengerCount = 0;
  u32 isPurchaseCarrier = 0;
  u32 isBuildingCarrier = 0;
  CMapPos dropSite{0, 0, 0};  // cell coordinates
  u8 dropDirection = 0;
  u32 siteReserved = 0;
  u8 carryDirection = 0;
  u32 deliveryReported = 0;
  u32 isObjectCarrier = 0;
  CRefPtr<CGeneric> deliveredObject;
  u32 unloadSingle = 0;

 private:
  // Calls visit(CGeneric&) for every passenger still there, group by group.
  template <typename Visit>
  void ForEachPassenger(Visit visit) {
    for (CCargoGroup* group : cargo)
      if (group)
        for (CObjectRef<>& entry : group->humans)
          if (CGeneric* passenger = AsGenericOrNull(entry.Get())) visit(*passenger);
  }
  bool PassesGate(COwnedObject* squad, i32 force);
  bool TakesKind(CObjectHuman* human);
  void ClearCarrierLinks();
  void UnloadStep(bool keepGoing, bool refresh);
  void SettleAfterUnloading();
  void CountPassengerLoss(CObjectOwner* owner, CObjectHuman* human);
  void StartHeldCommand();
  void Abort();
  void ReleaseDropSite();
  void Finish();
  i32 BehaveCarrier();

  // The drop and pick-up steps (transport_drop_steps.cpp).
  void CheckDropSiteCell(i32 x, i32 y, i32 level, bool* blocked, bool* lasting);
  void MoveAside(CGeneric* object);
  void CheckSite();
  void SetDown();
  void Lift();
  // One step of the carried building toward carryDirection; true once it faces it.
  bool TurnCarried();
  u8 CarryDirectionDown();
  u8 CarryDirectionUp();
  // The animation's length F (at least 1), the release frame R and the hook's angle.
  i32 FrameCount();
  i32 ReleaseFrame();
  u8 HookAngle();
  // The second frame counter of the animation.
  u16& Frame() { return extraValues[0]; }
};

CTransport* AsTransport(CGeneric* object);
