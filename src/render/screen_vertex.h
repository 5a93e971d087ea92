// The pre-transformed vertex of every screen-space draw, the fixed stage set-up of textured
// and coloured triangles, and the frame's triangle counters.
#pragma once

#include "platform/gfx_device.h"
#include "platform/types.h"

inline constexpr u32 kScreenVertexFormat = platform::gfx::kFvfScreenVertex;
inline constexpr u32 kUnfoggedSpecular = 0xFF000000;

struct ScreenVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float rhw = 1.0f;
  u32 diffuse = 0;
  u32 specular = 0;
  float u = 0.0f;
  float v = 0.0f;
};
static_assert(sizeof(ScreenVertex) == 32);

// Read and reset every frame by the statistics.
extern u32 TrianglesSubmitted;
extern u32 TrianglesDrawn;

// Texture times diffuse in colour and alpha on stage 0; stages 1 and 2 off.
void SetTriangleState();
