// The console's summary of a running game: its objects by record and owner with their hull
// hit points, what each side paid for its purchases, its money and purchases in flight, and the
// fighting since the game started or was loaded.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

// The summary's lines ("objects ..." per record and owner, then the totals); empty text
// without a world.
CNarrowString FormatGameSummary();

// Writes the summary to the trace log; 1, or 0 without a world.
i32 WriteGameSummary();
