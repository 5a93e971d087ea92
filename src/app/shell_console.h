// The shell's console entries (tick rate, frame pacing, quit) and the ordered registration of
// every module's entries at start-up.
#pragma once

#include "platform/types.h"

class CConsoleEntry;

// The count registered.
i32 RegisterShellConsoleEntries();
// The tick rate and frame pacing entries (apply again, tick rate, maximum and minimum frame
// rate) and the quit entry, which the debug commands register in their place among theirs.
void InitLoopRateEntries(CConsoleEntry entries[4]);
void InitQuitEntry(CConsoleEntry& entry);
i32 RegisterQuitAfterFramesEntry();
// Every module's entries, in a fixed order; the count registered.
i32 RegisterAllConsoleEntries();
