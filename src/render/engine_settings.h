// What the engine set-up keeps beside the device: the texture-adjust offsets by filter mode,
// gamma and the processor-extension switch, and the console commands that change gamma and
// the scene light. Main thread only.
#pragma once

#include "platform/types.h"
#include "render/render_state.h"

// Index 0: point filtering; 1: linear filtering.
struct CTextureAdjust {
  float xyLeft[2] = {};
  float xyRight[2] = {};
  float uvLeft[2] = {};
  float uvRight[2] = {};
};
extern CTextureAdjust textureAdjust;
// Until the offsets were stored by hand or measured once.
extern u32 textureCalibrationPending;

extern float gammaValues[3];
// The device offers a gamma ramp (full screen with ramp support).
extern u32 gammaRampAvailable;
extern i32 processorExtensionSwitch;

// The set-up's registry steps, in the order it takes them: "Processor"/"Katmai";
// "Graphics"/"GammaCorrection" (gamma 1.0 each; the device ramp is reset to it only when the
// value is not 0 and the device has a ramp); and, when "Graphics\Textures"/"ManualAdjust" is
// not 0, the eight stored offsets in 256ths, which end the calibration.
void ReadProcessorSwitch();
void ApplyGammaCorrection();
void ReadManualTextureAdjust();

// "%f,%f,%f" into the diffuse colour, or both ambient copies; 1, or 0 and nothing changed.
i32 ConsoleSetDiffuseColor(const char* text);
i32 ConsoleSetAmbientColor(const char* text);
// Three numbers set the gamma values and, when the device has a ramp, the ramp.
void ConsoleSetGamma(const char* text);
