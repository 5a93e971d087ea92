// What the players ask of objects whose classes sit above them: the
// notice that an owner mark was cleared, the change of unit script, a building's function
// kind and whether it works, a store's money and capacity, a point's look and capture, a
// transport's cargo, a supply building's request lists, radius and travelling supply units,
// building footprints, the free place and placement of a delivered unit. Each body is the
// answer for an object that has none of it.
#pragma once

#include "core/base_objects.h"
#include "core/service.h"
#include "platform/types.h"

class CGeneric;
class CObjectOwner;
class COwnedObject;
class CLevelMaps;

// A building's cells at one direction: the occupied and corner masks of its 6 x 6 grid and
// the grid cell of its anchor.
struct CFootprint {
  u64 occupiedMask = 0;
  u64 secondMask = 0;
  i32 anchorX = 0;
  i32 anchorY = 0;
};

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
  // One visit of the money rotation: stores (storing) up to wanted within the capacity, or
  // takes up to wanted of what the building holds; the amount moved, and in hasRoom whether
  // more would have gone. The body does it with the three calls above.
  virtual i32 MoveStoredMoney(CGeneric& building, i32 wanted, bool storing, bool& hasRoom);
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
  // A research of the building's player was added; the body has a supply building look at
  // its requests again.
  virtual void TellResearchAdded(CGeneric& building, i32 research);
  // The objects a transport carries, from index 0 until null.
  virtual CGeneric* GetCargoObject(CGeneric& transport, i32 index) {
    (void)transport, (void)index;
    return nullptr;
  }
  // The point passes to the player without talk events; nothing when it is the player's.
  virtual void CapturePoint(CGeneric& point, CObjectOwner& player) { (void)point, (void)player; }
  virtual CFootprint GetFootprint(CGeneric& building, i32 x, i32 y, u8 direction) {
    (void)building, (void)x, (void)y, (void)direction;
    return {};
  }
  // A second footprint of occupied mask 0 never overlaps.
  virtual bool FootprintsOverlap(i32 x1, i32 y1, i32 layer1, const CFootprint& first, i32 x2,
                                 i32 y2, i32 layer2, const CFootprint& second) {
    (void)x1, (void)y1, (void)layer1, (void)first, (void)x2, (void)y2, (void)layer2, (void)second;
    return false;
  }
  // The nearest cell of the world less its border where the unit may stand; false, nothing
  // written, when there is none or the object is no unit.
  virtual bool FindFreeUnitPlace(const CLevelMaps& world, CGeneric& unit, i32 layer, i32 x,
                                 i32 y, i32& outX, i32& outY) {
    (void)world, (void)unit, (void)layer, (void)x, (void)y, (void)outX, (void)outY;
    return false;
  }
  // The cells the latest FindFreeUnitPlace tested, so that a script pays for its search.
  virtual i32 FreePlaceCellsTested() { return 0; }
  // Puts a made unit on the map; listCode 2 and talk 1 for a delivered unit, 0 for vehicles.
  virtual i32 PlaceUnit(CGeneric& unit, i32 x, i32 y, i32 layer, u8 facing, i32 listCode,
                        i32 talk);
};
extern CServiceSlot<IPlayerObjectQueries> playerObjectQueries;
