// CTransport: the vehicle that carries soldiers as cargo, grouped by the squad they came
// from. Here the passenger side that squads board: the cargo list with its stream form and
// the boarding gate. Unloading and the delivery roles build on these fields.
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
};

CTransport* AsTransport(CGeneric* object);
