// The mission goal natives (register, state, enabled value), the mission button natives and
// the briefing pages. Goals, pages and buttons live in the mission script host and are saved
// with it.
#pragma once

#include "platform/types.h"

class CMissionScriptHost;

// Goal indices above this are refused with the native's error line: a script must not make
// the host allocate for a goal no goals page could list.
inline constexpr i32 kMaxGoalIndex = 4095;
inline constexpr i32 kMaxBriefingPages = 1024;

// Makes the list at least goal + 1 long; false (and nothing grown) outside 0..kMaxGoalIndex.
bool GrowGoalsTo(CMissionScriptHost& host, i32 goal);

bool InstallGoalNatives();
void UninstallGoalNatives();
