// The level model's search pass counter: every make-way negotiation takes a new pass, and a
// unit stamped with the current pass was already evaluated in it.
#pragma once

#include "platform/types.h"

// Advances the counter by 2 and answers it; never answers 0, the stamp of nobody. `wrapped`
// is set when the counter came round, so the holders of stamps must clear them.
u16 NextSearchPass(bool* wrapped);
u16 CurrentSearchPass();
// Back to the start, at every game start and load.
void ResetSearchPass();
