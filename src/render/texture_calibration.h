// The measuring of the texture-adjust offsets on the running device, at the first frame
// unless they were set by hand ("ManualAdjust") or kept from an earlier start on this device
// (measured_texture_adjust.h): a 32 x 32 test picture drawn in 81 offset variants for each
// filter mode, read back from the back buffer and compared with its texels; each mode keeps
// its best variant. Called at the start of every frame; nothing once done. Main thread only.
#pragma once

#include "platform/types.h"

// The pause after each of the two drawings (1000 ms each in the game); tests put their own.
extern void (*textureCalibrationWait)(u32 milliseconds);

// The three candidates of each kind, by index 0..2: pixels, and texture-coordinate units of
// a 32-texel texture.
inline constexpr float kCalibrationXyCandidates[3] = {0.5f, -0.5f, 0.0f};
inline constexpr float kCalibrationUvCandidates[3] = {0.0156402587890625f, -0.0156097412109375f, 0.0f};
inline constexpr u32 kCalibrationVariantCount = 81;
inline constexpr u32 kCalibrationSide = 32;
// The grid needs this much screen; a smaller one keeps the values it has.
inline constexpr u32 kCalibrationMinWidth = 635;
inline constexpr u32 kCalibrationMinHeight = 435;

// The 12-bit number of variant n (0..80): XY left, XY right, UV left, UV right in three bits
// each, the first changing fastest.
u32 CalibrationVariantNumber(u32 n);
// Texel (row, column) of the test pattern.
u32 CalibrationPatternTexel(u32 row, u32 column);
// Top-left corner of sprite k (0..161) of the grid.
void CalibrationSpriteCorner(u32 k, i32* x, i32* y);

void CalibrateTextureOffsets();
