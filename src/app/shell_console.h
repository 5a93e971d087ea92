// The shell's console entries (tick rate, frame pacing, quit) and the ordered registration of
// every module's entries at start-up.
#pragma once

#include <span>

#include "core/console_variables.h"
#include "platform/types.h"

// The count registered.
i32 RegisterShellConsoleEntries();
// The tick rate and frame pacing entries (apply again, tick rate, maximum and minimum frame
// rate) and the quit entry, which the debug commands register in their place among theirs.
std::span<const CConsoleVariableRow> LoopRateRows();
std::span<const CConsoleVariableRow> QuitRows();
i32 RegisterQuitAfterFramesEntry();
// Every module's entries, in a fixed order; the count registered.
i32 RegisterAllConsoleEntries();
