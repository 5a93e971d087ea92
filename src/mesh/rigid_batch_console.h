// The rigid batch module's console entries: the transparency switch, the technique switches of
// the two per-pixel effects, and four values kept for the console that nothing reads.
#pragma once

#include "platform/types.h"

// Make effect 1 (or 3) current and switch it to its next technique, wrapping; 1.
i32 SelectNextTechnique1();
i32 SelectNextTechnique3();

// The seven entries in order, stopping at the first refused, then the second word on its own;
// the count registered.
i32 RegisterRigidBatchConsoleEntries();
