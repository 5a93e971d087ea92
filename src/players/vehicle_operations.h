// What the deliveries ask of the vehicles they make: transports that carry a building kit or
// fetch an object, the carrier that brings a bought squad (the aircraft that drops one asks the
// aircraft, bomber_runs.h).
// Each body is what happens while no vehicle serves it: nothing.
#pragma once

#include "core/service.h"
#include "platform/types.h"

class CGeneric;

class IVehicleOperations {
 public:
  virtual ~IVehicleOperations() = default;
  // The transport carries the kit of the record for the site and direction.
  virtual void LoadBuildingKit(CGeneric& transport, i32 recordId, i32 x, i32 y, i32 layer,
                               u8 direction) {
    (void)transport, (void)recordId, (void)x, (void)y, (void)layer, (void)direction;
  }
  virtual void MarkAsDeliveryCarrier(CGeneric& carrier) { (void)carrier; }
  // The squad's human boards the carrier; force skips the boarding gate.
  virtual void Load(CGeneric& carrier, CGeneric& squad, CGeneric& human, i32 force) {
    (void)carrier, (void)squad, (void)human, (void)force;
  }
  // The emptied squad is no longer cargo of the carrier.
  virtual void RemoveCargoObject(CGeneric& carrier, CGeneric& squad) { (void)carrier, (void)squad; }
  virtual void SetCollectObject(CGeneric& transport, CGeneric& object) {
    (void)transport, (void)object;
  }
  // The transport carries a kit to a site whose footprint covers the cell.
  virtual bool ReservesCell(CGeneric& transport, i32 x, i32 y, i32 layer) {
    (void)transport, (void)x, (void)y, (void)layer;
    return false;
  }
  // The transport's passengers by experience level into the statistics of their owners'
  // players in its world.
  virtual void CountPassengersByLevel(CGeneric& transport) { (void)transport; }
};
extern CServiceSlot<IVehicleOperations> vehicleOperations;
