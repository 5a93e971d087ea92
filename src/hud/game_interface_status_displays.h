// The status displays' texts: the time of day and the wind in the status window's first two
// fields, the pause state in its third, the money in the bar's money field. The interface's
// own part (when each is rewritten) lives with CGameInterface; these build the texts.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

// The status window's fields and the bar's money field.
inline constexpr i32 kClockField = 8482;
inline constexpr i32 kWindField = 8483;
inline constexpr i32 kPauseField = 8484;
inline constexpr i32 kMoneyField = 8482;

// A day is 16384 ticks; the hour (0..24) and minute (0..59) of a tick count's time of day.
void ClockFromTick(u32 tickCounter, i32* hour, i32* minute);
// hour 0..24 with the AM and PM formats; 12 and above are PM, shown as 12 and hour - 12.
CWideString FormatClockText(i32 hour, i32 minute);
// The wind's direction in 1/256 of a turn (0 towards -y, 64 towards +x), by the shared table.
i32 WindDirection(i32 x, i32 y);
// "strength direction", the strength through its format.
CWideString FormatWindText(i32 strength, i32 x, i32 y);
// The pause line: empty when not paused; with hostPrefix the server's prefix first.
CWideString FormatPauseText(bool paused, bool hostPrefix);
// The money format filled with money and capacity.
CWideString FormatMoneyText(i32 money, i32 capacity);
// The bar's money field shows the text, unless the mission hands the field to the scripts.
void ShowMoneyText(const CWideString& text);
