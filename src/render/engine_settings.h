// What the engine set-up keeps beside the device: the texture-adjust offsets by filter mode,
// gamma, the processor-extension switch and the scene light that the set-up presets and the
// console colour commands change. Main thread only.
#pragma once

#include "platform/types.h"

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

struct CSceneLight {
  float ambient[3] = {};
  float ambientCopy[3] = {};  // read by the renderers that keep their own
  float diffuse[3] = {};
  float direction[3] = {};
};
extern CSceneLight sceneLight;

// The set-up's start values: ambient 0.25 grey, diffuse 0.5 grey, direction (0.707, 0.707, 1.7).
void PresetSceneLight();

// The set-up's registry part: "Processor"/"Katmai", "Graphics"/"GammaCorrection" (gamma 1.0
// each; the ramp is reset only when the value is not 0) and, when "Graphics\Textures"/
// "ManualAdjust" is not 0, the eight stored offsets in 256ths, which end the calibration.
void ReadEngineSetupSettings();

// "%f,%f,%f" into the diffuse colour, or both ambient copies; 1, or 0 and nothing changed.
i32 ConsoleSetDiffuseColor(const char* text);
i32 ConsoleSetAmbientColor(const char* text);
// Three numbers set the gamma values and, when the device has a ramp, the ramp.
void ConsoleSetGamma(const char* text);
