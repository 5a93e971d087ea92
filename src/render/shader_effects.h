// The shader effect slots as the device's life sees them: every compiled effect goes with the
// device and comes back after it. No effect is loaded yet, so both find nothing to do.
#pragma once

#include "platform/types.h"

// Selections that changed the current effect; the frame sets it to 0 at its start.
extern u32 ShaderEffectChangeCount;

void ReleaseAllShaderEffects();
void RestoreShaderEffects();
