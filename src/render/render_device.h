// The one graphics device the renderer draws through: its creation on the chosen display
// device and mode, the capability pass, the frame's begin and end with the recovery after a
// lost device, the texture slots and the release of everything. Main thread only. After the
// release the table's slots stay filled and answer failure without touching anything.
#pragma once

#include "platform/gfx_device.h"
#include "platform/types.h"
#include "platform/window.h"
#include "render/color_values.h"
#include "render/texture_image.h"

class CDisplayDevice;
class CDisplayMode;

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

// What the capability pass and the vertex-processing choice found.
struct CDeviceCapabilities {
  u32 additiveBlendAvailable = 0;  // set by the engine set-up, cleared without DestBlend ONE
  u32 alwaysDepthAvailable = 1;
  u32 dotProduct3Available = 0;
  u32 hardwareCursorAvailable = 0;
  u32 hardwareTransformAndLight = 0;
  u32 pureDevice = 0;
  u32 pixelShaderVersion = 0;
  u32 vertexShaderVersion = 0;
  u32 maxVertexBlendMatrices = 0;
};
extern CDeviceCapabilities deviceCaps;

// The device's size and the values derived from it for the drawing code.
struct CDeviceScreen {
  u32 width = 0;
  u32 height = 0;
  u32 fullScreen = 0;
  float negativeHalfWidth = 0.0f;
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;
};
extern CDeviceScreen deviceScreen;

// The terrain renderer's render path flags, from the vertex processing chosen.
extern u32 terrainPathFlags[3];

// 1 when the device exists afterwards; on 0 everything is released again.
u32 CreateRenderDevice(const CDisplayDevice* device, platform::WindowHandle focusWindow);
u32 InitDirect3DDevice(u32 adapter, u32 deviceType, const CDisplayMode* mode, platform::WindowHandle focusWindow,
                       u32 fullScreen);
platform::gfx::GfxResult CreateDeviceForCaps(u32 adapter, platform::WindowHandle focusWindow,
                                             platform::gfx::GfxPresentParameters* parameters);
// At creation and after every reset; 0 when the capabilities cannot be read, after which
// the device is gone.
u32 ApplyDeviceCaps();
void RenderSetViewport(const i32 rect[4], float minZ, float maxZ);
// May be called without a device; the table keeps its slots.
void RenderReleaseDevice(u32 restoreWindow);

// 0 when the frame must be skipped: no device, lost, failed reset or failed scene begin.
u32 RenderBeginFrame(const CColor* clearColour, u32 clear);
// 1 when the scene ended (and was presented when asked).
u32 RenderEndFrame(u32 present);
// Only a null texture unbinds stage 0.
void RenderUnbindTexture(void* texture);
void RenderBindTexture(CTextureImage* image, u32 stage);
void RenderReleaseTexture(CTextureImage* image);
// Has no effect: no draw is deferred.
void RenderFlushVertexBatch();
