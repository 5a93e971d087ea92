// The command pairs of the cursor kinds and the click feedback kinds the game view's mouse
// records for the cursor.
#pragma once

#include "platform/types.h"

// Rows of the command-pair table: cursor kinds 0..37.
inline constexpr u32 kCommandPairRows = 38;
// The command a click of that cursor kind gives on a cell or an object; 2 none, 62 the
// pending command.
u32 CommandPairOf(u32 kind, bool object);

// Click feedback kinds: a selection, a move or enter order, an attack, any other order.
inline constexpr u32 kFeedbackSelect = 32;
inline constexpr u32 kFeedbackMove = 33;
inline constexpr u32 kFeedbackAttack = 34;
inline constexpr u32 kFeedbackOrder = 35;

// The interface's clock (UI timer ticks) the click feedback is stamped with.
u32 ClickFeedbackClock();
