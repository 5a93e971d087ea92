// The line a native prints when a script calls it wrongly: it names the native and the object
// it was called on, and never stops the script.
#pragma once

#include "core/types.h"

namespace sandbox {
class Machine;
}

// "\nError in script -> (%08X)->%s()" with the object (0 for none) and the native's name.
void ReportScriptError(sandbox::Machine& machine, const char* name, u32 object);
