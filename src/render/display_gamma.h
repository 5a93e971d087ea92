// The display gamma the options set, applied to the device's gamma ramp when one exists, and
// the device capability that allows the finest mesh textures.
#pragma once

#include "platform/types.h"

extern float GammaR;  // 1.0 each: unchanged
extern float GammaG;
extern float GammaB;
// Set by the capability step of a device that can hold the finest mesh textures.
extern i32 FineTextureCapability;

// The ramp from (GammaR, GammaG, GammaB); nothing without a device.
void ApplyDisplayGamma();
