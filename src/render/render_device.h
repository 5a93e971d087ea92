// The one graphics device the renderer draws through, the result of its latest call, and the
// flags its capability pass leaves for the drawing code. Main thread only.
#pragma once

#include "platform/gfx_device.h"
#include "platform/types.h"

extern platform::gfx::IGfxDevice* renderDevice;  // null while no device exists
extern platform::gfx::GfxResult LastRenderResult;
// 1 when the device computes fog per vertex.
extern u32 vertexFogAvailable;

// The triangle draws map a vertex depth z to z * scale + offset.
struct CDepthMapping {
  float nearDepth = 0.0f;
  float farDepth = 1.0f;
  float scale = 1.0f;
  float offset = 0.0f;
};
extern CDepthMapping depthMapping;
