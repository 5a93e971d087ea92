// The immediate interface commands' shared rules: the mission's interface mask, which takes
// interface elements away, and session control, under which saving is refused and the pause,
// the speed and the map signs go to the session instead of acting locally.
#pragma once

#include "hud/campaign_interface_mask.h"
#include "objects/command_ids.h"
#include "platform/types.h"

// The interface's interaction state while the placing of an object or a point is shown.
inline constexpr u8 kPlacingState = 4;

// The session's hosting bit: only the host changes the game speed of a network game.
inline constexpr u32 kSessionHostingFlag = 1u << 2;

// A network session is open, or a session record replays without control taken over.
bool IsSessionControlled();

// The bar's two switches as the keys and the bar share them: the value flipped on the local
// interface (commands rebuilt, a shown tooltip made anew) and the bar's check made to match.
void ToggleAdvancedMode();
// A script's bar mode: stored as it is, the switch checked for a mode other than 0.
void SetScriptBarMode(i32 mode);
void SetCursorTooltipModeAndSwitch(u32 value);
