// The slot of the statistics tables' service.
#include "frontend/statistics.h"

CServiceSlot<IStatisticsTables> statisticsTables("statistics tables");
