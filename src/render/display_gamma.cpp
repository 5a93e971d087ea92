// The options' display gamma.
#include "render/display_gamma.h"

#include "render/gamma_ramp.h"

float GammaR = 1.0f;
float GammaG = 1.0f;
float GammaB = 1.0f;
i32 FineTextureCapability = 0;

// Uses the values held at the moment of the call, so changing them needs another call.
void ApplyDisplayGamma() { RenderSetGamma(GammaR, GammaG, GammaB); }
