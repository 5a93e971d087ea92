// The shell's console entries (tick rate, frame pacing, quit) and the ordered registration of
// every module's entries at start-up.
#pragma once

#include "platform/types.h"

// The count registered.
i32 RegisterShellConsoleEntries();
// Every module's entries, in a fixed order; the count registered.
i32 RegisterAllConsoleEntries();
