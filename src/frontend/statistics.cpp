// Emptying the statistics tables.
#include "frontend/statistics.h"

#include "core/call_log.h"

void CStatistics::Reset() {
  calllog::Record("CStatistics::Reset");
  tabCount = 0;
}
