// The editor's procedural terrain: heights from octaves of gradient noise or from a random
// spectrum transformed back into a fractal surface, and the same spectral field varying the
// surface kinds laid by height. Every draw continues the editor's random state.
#pragma once

#include "gamedata/cell_maps.h"
#include "platform/types.h"

// The gradient noise tables, refilled by SeedGradientNoise; entry 256 + i repeats entry i.
inline constexpr i32 kNoiseTableSize = 514;
struct CNoiseGradient {
  float x = 0.0f;
  float y = 0.0f;
};
extern i32 g_NoisePermutation[kNoiseTableSize];
extern CNoiseGradient g_NoiseGradients[kNoiseTableSize];

// 767 draws: a gradient pair per entry, then the shuffle.
void SeedGradientNoise();
// Gradient noise with a lattice of 256 at (x, y).
float GradientNoise2(const float point[2]);

// The cells of the level rectangle rect (upper ends exclusive) get their heights through
// SetEditorAltitude; reset 1 starts from a flat 2048.
// Octaves of noise at 3, 6, 9, ... cycles across the rectangle, the amplitude shrinking by
// factor each octave; the lowest cell ends at exactly 2048.
void GenerateNoiseTerrain(const CCellRect& rect, float amplitude, float factor, i32 octaves, i32 reset);
// A fractal surface whose roughness follows shape, scaled into 768..6719 and at most
// altitude per unit of the spectral field.
void GenerateSpectralTerrain(const CCellRect& rect, float altitude, float shape, i32 reset);
// Sand 5 becomes 6 above the field's midpoint and grass 4 becomes 7 below it; one cell mark
// (surface bit 3) at most per 8 x 8 block, none in the last row or column.
void GenerateSurfaceVariation(const CCellRect& rect, float shape);

// The spectrum's length along an extent of the rectangle.
constexpr i32 SpectrumLength(i32 extent) { return extent > 64 ? 256 : 64; }
