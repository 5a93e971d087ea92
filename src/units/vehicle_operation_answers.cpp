// The players' vehicle operations that the units answer.
#include "units/vehicle_operation_answers.h"

#include "players/vehicle_operations.h"
#include "units/transport.h"

namespace {

class CVehicleOperationAnswers final : public IVehicleOperations {
 public:
  // Neither the purchase nor the loss counter: only the humans by level.
  void CountPassengersByLevel(CGeneric& vehicle) override {
    if (CTransport* transport = AsTransport(&vehicle)) transport->AddPassengerStatistics(0, 0);
  }
};

CVehicleOperationAnswers theVehicleOperationAnswers;

}  // namespace

void RegisterVehicleOperationAnswers() { vehicleOperations.Install(&theVehicleOperationAnswers); }
