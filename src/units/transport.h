// CTransport: the vehicle that carries soldiers as cargo, grouped by the squad they came
// from: the cargo list with its stream form, the boarding gate, unloading onto the exit cell,
// passengers shielding the crew and sharing the transport's owner, statistics and fate.
// Invariants: passengerCount is the sum of the groups' humans; a group holds at most nine;
// humans of different squads never share a group.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/object_ref_array.h"
#include "platform/types.h"
#include "units/unit.h"

class CObjectHuman;

inline constexpr i32 kTransportValuePassengerKinds = 111;
inline constexpr i32 kTransportValueCapacity = 112;
inline constexpr i32 kCargoGroupSize = 9;
inline constexpr i32 kTransportStateUnloading = 47;
inline constexpr i32 kTransportStateAbandoned = 61;
inline constexpr u16 kCommandUnloadPassengers = 27;
inline constexpr i32 kCommandExitPassengers = 50;
inline constexpr i32 kCommandExitSinglePassengers = 51;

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
  void ApplySavedAmmo(const SavedUnitRecord& record) override;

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
  void ContinueCommand() override;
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
  bool PassesGate(COwnedObject* squad, i32 force);
  bool TakesKind(CObjectHuman* human);
  void ClearCarrierLinks();
  void UnloadStep(bool keepGoing, bool refresh);
  void SettleAfterUnloading();
  void CountPassengerLoss(CObjectOwner* owner, CObjectHuman* human);
};

CTransport* AsTransport(CGeneric* object);
