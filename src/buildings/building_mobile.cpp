// Not built yet: the mobile form of a building and the end of a sale; the bodies are stand-ins.
#include "buildings/building.h"

void CBuilding::FinishSale() {}

void CBuilding::PackToMobile() {}

void CBuilding::CreateMobileUnit() { Remove(0, nullptr); }
