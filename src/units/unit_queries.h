// The object model's questions about units, answered by the units: their lean, flight levels,
// landing and the cells they claim.
#pragma once

// Installs the answers into the object model's unit-query slot.
void RegisterUnitServices();
