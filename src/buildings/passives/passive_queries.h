// The buildings library's answers to the object model: which passives are bridges, which side
// a wall blocks, the passive flags of a record.
#pragma once

// Installs the buildings' services; called once from the start-up order.
void RegisterBuildingServices();
