// Placeholder front-end screens: none is open yet, so closing is a record.
#include "frontend/front_end_state.h"

#include "core/call_log.h"

std::atomic<u32> frontEndState{0};

void CloseStatisticsScreen(i32) { calllog::Record("CloseStatisticsScreen"); }
void CloseMissionScreen(i32) { calllog::Record("CloseMissionScreen"); }
void CloseCutscene(i32, i32) { calllog::Record("CloseCutscene"); }
