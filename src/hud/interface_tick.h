// The interface's share of a game tick: what it keeps of the money, clock and wind it shows.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

// The work of the selections, groups, panels and texts runs once every this many ticks.
inline constexpr i32 kInterfaceRefreshTicks = 16;
// The interface state's bit that leaves a paused game running after an order resumed it.
inline constexpr u32 kStateOrderKeepsRunning = 1u << 23;

// The last money text drawn (the money format filled with money and capacity).
const CWideString& ShownMoneyText();
