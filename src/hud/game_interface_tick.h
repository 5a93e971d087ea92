// The interface's share of a game tick: what it keeps of the money, clock and wind it shows.
#pragma once

#include "core/strings.h"
#include "hud/interface_manager.h"
#include "platform/types.h"

// The work of the selections, groups, panels and texts runs once every this many ticks.
inline constexpr i32 kInterfaceRefreshTicks = 16;
// While the mission script locks the input, an order given while paused leaves the game running.
inline constexpr u32 kStateOrderKeepsRunning = kStateInputLocked;

// The last money text drawn (the money format filled with money and capacity).
const CWideString& ShownMoneyText();
