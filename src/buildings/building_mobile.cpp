// The mobile form of a building and the end of a sale.
#include "buildings/building.h"

void CBuilding::FinishSale() {}

void CBuilding::PackToMobile() {}
