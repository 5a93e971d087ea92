// What the players' deliveries ask of transports: the kit carrier, the bought squad's
// carrier, the fetching carrier and the drop sites they hold. A higher library that flies
// deliveries serves the aircraft's part by deriving from this one.
#pragma once

#include "players/vehicle_operations.h"

class CTransportOperations : public IVehicleOperations {
 public:
  void LoadBuildingKit(CGeneric& transport, i32 recordId, i32 x, i32 y, i32 layer, u8 direction) override;
  void MarkAsDeliveryCarrier(CGeneric& carrier) override;
  void Load(CGeneric& carrier, CGeneric& squad, CGeneric& human, i32 force) override;
  void RemoveCargoObject(CGeneric& carrier, CGeneric& squad) override;
  void SetCollectObject(CGeneric& transport, CGeneric& object) override;
  bool ReservesCell(CGeneric& transport, i32 x, i32 y, i32 layer) override;
  void CountPassengersByLevel(CGeneric& transport) override;
};

// Installs the transports' answers into the players' slot.
void RegisterTransportOperations();
