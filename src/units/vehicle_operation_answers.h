// Serves the players' vehicle slot from the units: what a transport counts for the
// statistics. The deliveries' operations are still answered by the slot's defaults.
#pragma once

void RegisterVehicleOperationAnswers();
