// Flat screen-space rectangles and small indexed meshes in pixels, drawn at once with the
// texture the caller bound. Caller colours hold red in the low byte and alpha in the high one.
#pragma once

#include "platform/types.h"

// Positions and radii in fractions of the back buffer; entries 0, 1 and 3 are point lights,
// entry 2 gives the constant colour.
struct ScreenLight {
  float x = 0.0f;
  float y = 0.0f;
  float radius = 0.0f;
  float colour[3] = {};
};
extern ScreenLight screenLights[4];

inline constexpr u32 kMaxIndexedScreenVertices = 32;

void RenderDrawSprite(float x0, float x1, float y0, float y1, float tu0, float tu1, float tv0, float tv1, u32 colour,
                      float z);
// The same rectangle, each corner lit by the screen lights; 0xFFFFFFFF draws white corners.
void RenderDrawQuad(float x0, float x1, float y0, float y1, float tu0, float tu1, float tv0, float tv1, u32 colour,
                    float z);
// White vertices at one depth; more than 32 vertices draws nothing.
void RenderDrawIndexedTriangles(const float* xy, const float* uv, u32 vertexCount, u32 triangleCount,
                                const u16* indices, float z);
// The colour of one quad corner at pixel (x, y) on a width x height back buffer.
u32 LitCornerColour(u32 deviceColour, float x, float y, float width, float height);
