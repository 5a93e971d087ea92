// What the players ask of objects whose classes sit above them or are still to come: the
// notice that an owner mark was cleared, the change of unit script, a building's function
// kind and whether it works, a store's money and capacity, a point's look, a transport's cargo,
// a supply building's request lists, radius and travelling supply units. Each body is the
// answer for an object that has none of it.
#pragma once

#include "core/base_objects.h"
#include "core/service.h"
#include "platform/types.h"

class CGeneric;
class CObjectOwner;
class COwnedObject;

class IPlayerObjectQueries {
 public:
  virtual ~IPlayerObjectQueries() = default;
  // Units pass it to their script as event 7.
  virtual void OnOwnerMarkCleared(COwnedObject& object) { (void)object; }
  virtual void ChangeScript(CGeneric& object, const CInt4& fileId) { (void)object, (void)fileId; }
  virtual i32 GetFunctionKind(CGeneric& building) { (void)building; return 0; }
  virtual i32 IsOperational(CGeneric& building) { (void)building; return 0; }
  // A storage building's own money, and the capacity its record gives it.
  virtual i32 GetStoredMoney(CGeneric& building) { (void)building; return 0; }
  virtual void SetStoredMoney(CGeneric& building, i32 amount) { (void)building, (void)amount; }
  virtual i32 GetStorageCapacity(CGeneric& building) { (void)building; return 0; }
  // A production point shows its owner's active look (active 1) or its inactive one.
  virtual void ShowPointLook(CGeneric& point, CObjectOwner& owner, i32 active) {
    (void)point, (void)owner, (void)active;
  }
  // The marker is seen by the player of this number only.
  virtual void SetMarkerOwner(CGeneric& marker, i32 playerNumber) { (void)marker, (void)playerNumber; }
  // A supply building queues the requester (tick -1: the current one) unless one of its lists
  // holds it already; the entry's index, -1 when it takes none.
  virtual i32 AddSupplyRequest(CGeneric& building, CGeneric* requester, i32 tick, i32 flag) {
    (void)building, (void)requester, (void)tick, (void)flag;
    return -1;
  }
  virtual bool HasSupplyRequest(CGeneric& building, const CGeneric* requester) {
    (void)building, (void)requester;
    return false;
  }
  // In cells.
  virtual i32 GetSupplyRadius(CGeneric& building) { (void)building; return 0; }
  // A supply unit of the building's player on a trip whose current requester lies within
  // 0xBFF fine units of this one; null.
  virtual CGeneric* FindTravellingSupplyUnit(CGeneric& building, CGeneric* requester) {
    (void)building, (void)requester;
    return nullptr;
  }
  // The building looks again at which of its requests it can serve.
  virtual void RecheckWaitingRequests(CGeneric& building) { (void)building; }
  // The objects a transport carries, from index 0 until null.
  virtual CGeneric* GetCargoObject(CGeneric& transport, i32 index) {
    (void)transport, (void)index;
    return nullptr;
  }
};
extern CServiceSlot<IPlayerObjectQueries> playerObjectQueries;
