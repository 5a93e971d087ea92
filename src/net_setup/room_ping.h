// The ping field of a room's slot: its colour, faded from the language table's low-latency
// colour at 0 ms to its big-latency colour from 100 ms on, and the tooltip that shows it.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

inline constexpr u32 kPingFadeMs = 100;

// The translation of the key read as a colour tag "<0xAARRGGBB>"; 0 when it is none.
u32 ReadPingColour(const char* key);
// Each byte (big × (100 - w) + low × w) / 100 with w = 100 - ms, never below 0.
u32 BlendPingColour(u32 low, u32 big, u32 ms);
// The translation of "translatePingDescription_s" with a tab stop, a line break, the colour
// tag and the milliseconds in place of its "%s" (the table's text is never a printf format).
CWideString PingTooltip(u32 ms, u32 colour);
