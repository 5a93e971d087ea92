// The device's gamma ramp from three gamma values, 1.0 meaning unchanged. The capability
// step hands it out only on a full-screen device that offers a ramp.
#pragma once

void RenderSetGamma(float red, float green, float blue);
