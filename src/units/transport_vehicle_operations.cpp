// The players' deliveries reach the transports they made through here.
#include "units/transport_vehicle_operations.h"

#include "objects/object_parts.h"
#include "units/transport.h"

namespace {

// Passes the players' delivery requests on to transports. The callers know only generic objects,
// so each method casts first and does nothing, or answers false, when the object is not a
// transport. This single instance serves all transports and is reached through the players' slot
// once RegisterTransportOperations has installed it.
CTransportOperations theTransportOperations;

}  // namespace

void CTransportOperations::LoadBuildingKit(CGeneric& transport, i32 recordId, i32 x, i32 y, i32 layer,
                                           u8 direction) {
  if (CTransport* carrier = AsTransport(&transport)) carrier->SetUpBuildingDelivery(recordId, x, y, layer, direction);
}

void CTransportOperations::MarkAsDeliveryCarrier(CGeneric& carrier) {
  if (CTransport* transport = AsTransport(&carrier)) transport->MarkPurchaseCarrier();
}

void CTransportOperations::Load(CGeneric& carrier, CGeneric& squad, CGeneric& human, i32 force) {
  CTransport* transport = AsTransport(&carrier);
  COwnedObject* owned = AsOwnedObject(&squad);
  CObjectHuman* passenger = AsHuman(&human);
  // All three casts must succeed; one argument of the wrong kind drops the whole request.
  if (transport && owned && passenger) transport->Load(owned, passenger, force);
}

void CTransportOperations::RemoveCargoObject(CGeneric& carrier, CGeneric& squad) {
  CTransport* transport = AsTransport(&carrier);
  COwnedObject* owned = AsOwnedObject(&squad);
  if (transport && owned) transport->RemoveCargoObject(owned);
}

void CTransportOperations::SetCollectObject(CGeneric& transport, CGeneric& object) {
  // Only a building is fetched.
  if (CTransport* carrier = AsTransport(&transport); carrier && IsOfClass(object.GetClassId(), kClassBuilding))
    carrier->SetUpObjectDelivery(&object);
}

bool CTransportOperations::ReservesCell(CGeneric& transport, i32 x, i32 y, i32 layer) {
  CTransport* carrier = AsTransport(&transport);
  // An object that is no transport holds no site, so the cell counts as unreserved.
  return carrier && carrier->IsDropSiteCell(x, y, layer);
}

// Neither the purchase nor the loss counter: only the humans by level.
void CTransportOperations::CountPassengersByLevel(CGeneric& transport) {
  if (CTransport* carrier = AsTransport(&transport)) carrier->AddPassengerStatistics(0, 0);
}

// The slot receives a pointer, which stays valid because the instance has static lifetime.
void RegisterTransportOperations() { vehicleOperations.Install(&theTransportOperations); }
