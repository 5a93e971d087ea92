// The sixteen side colours players are drawn and named in, indexed by a player's side colour.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

inline constexpr i32 kSideColourCount = 16;

// ARGB; an index outside 0..15 gives white.
u32 SideColour(i32 index);

// text wrapped in the colour tag of an ARGB colour: "<0x%X>" + text + "<*>".
CWideString ColourTagged(u32 argb, const CWideString& text);
// text wrapped in the tag of side colour index; only its low four bits count, so a colour
// from a script or a peer never reads past the table.
void ColorizePlayerName(CWideString& text, i32 sideColour);
