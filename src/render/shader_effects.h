// The shader effect slots as the device's life sees them: every compiled effect goes with the
// device and comes back after it. No effect is loaded yet, so both find nothing to do.
#pragma once

void ReleaseAllShaderEffects();
void RestoreShaderEffects();
