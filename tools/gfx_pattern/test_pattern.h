// The graphics device's test pattern: textured, depth-tested, blended and fogged screen quads
// in one small frame, drawn by gfx_probe in a window and by the tests offscreen, and the
// back-buffer capture that turns a frame into RGB bytes.
#pragma once

#include <vector>

#include "platform/gfx_device.h"

namespace gfx_pattern {

inline constexpr u32 kPatternWidth = 128;
inline constexpr u32 kPatternHeight = 96;

// The 32-byte pre-transformed vertex of format 0x1C4.
struct ScreenVertex {
  float x = 0, y = 0, z = 0, rhw = 1;
  u32 diffuse = 0xFFFFFFFF;
  u32 specular = 0xFF000000;  // alpha 255: no fog
  float u = 0, v = 0;
};
static_assert(sizeof(ScreenVertex) == 32);

// Corners 0 (x0, y0), 1 (x1, y0), 2 (x0, y1), 3 (x1, y1) as two triangles.
bool DrawQuad(platform::gfx::IGfxDevice* device, float x0, float y0, float x1, float y1, float z, u32 diffuse,
              u32 specular = 0xFF000000);

// One frame of the pattern between BeginScene and EndScene, on a kPatternWidth x kPatternHeight
// back buffer with depth; false when a device call fails.
bool DrawTestPattern(platform::gfx::IGfxDevice* device);

// The whole X8R8G8B8 or A8R8G8B8 back buffer as RGB bytes, top row first.
bool CaptureRgb(platform::gfx::IGfxDevice* device, std::vector<u8>* rgb, u32* width, u32* height);

}  // namespace gfx_pattern
