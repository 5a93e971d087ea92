// The renderer's start and stop over the engine set-up, and the least frame: begin, the
// shell's scene event, end and present.
#include "render/render_engine.h"

#include <atomic>

#include "core/trace_log.h"
#include "render/back_buffer_capture.h"
#include "render/engine_setup.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/texture_calibration.h"

i32 renderStateWords[4] = {};
u32 RenderFrameNumber = 0;

namespace {

std::atomic<u64> renderedFrames{0};
bool firstClearTraced = false;

const char* GfxKindName() {
  return platform::gfx::ChosenGfxKind() == platform::gfx::GfxKind::Gl ? "gl" : "null";
}

// The first frame's clear as the device holds it, for the start-up trace.
void TraceFirstClear() {
  firstClearTraced = true;
  u32 pixel = 0;
  RenderDriver.RenderCaptureBackBuffer(0, 0, 0, 0, &pixel);
  WriteTraceLog("First frame cleared to 0x%06X\n", pixel);
}

}  // namespace

CServiceSlot<IRenderEngine> renderEngine("render engine");
CServiceSlot<IFrameEvents> frameEvents("frame events");

// The camera settings and the banner texture of the start wait for the camera and the
// texture images.
bool IRenderEngine::LoadEngineResources(i32 deviceIndex, platform::WindowHandle mainWindow) {
  if (InitRenderEngine(deviceIndex, mainWindow) == 0) return false;
  firstClearTraced = false;
  WriteTraceLog("Graphics device: %s, %ux%u, %s\n", GfxKindName(), deviceScreen.width, deviceScreen.height,
                deviceScreen.fullScreen ? "full screen" : "windowed");
  return true;
}

void IRenderEngine::ReleaseEngineResources(i32 flag) { ShutDownRenderEngine(u32(flag)); }

void IRenderEngine::CreateOverlayFont() {}
void IRenderEngine::ReleaseOverlayTextures() {}
void IRenderEngine::ReleaseAllTextures() {}
void IRenderEngine::ReleaseEngineTextureTable() { ::ReleaseEngineTextureTable(); }
void IRenderEngine::ReleaseCurrentSceneObject() {}

bool IRenderEngine::RenderFrame(i32) {
  if (activeRendererType == 0) return false;
  ++RenderFrameNumber;
  CalibrateTextureOffsets();
  const CColor clear{0.0f, 0.0f, 0.0f, 255.0f};
  if (RenderDriver.RenderBeginFrame(&clear, 1) == 0) return false;
  if (RenderDriver.RenderFlushVertexBatch) RenderDriver.RenderFlushVertexBatch();
  SelectPassHook(1);
  renderStateWords[0] = -1;
  renderStateWords[1] = -2;
  renderStateWords[2] = -1;
  renderStateWords[3] = -2;
  frameEvents->OnSceneBegun();
  if (!firstClearTraced) TraceFirstClear();
  if (RenderDriver.RenderFlushVertexBatch) RenderDriver.RenderFlushVertexBatch();
  RenderDriver.RenderEndFrame(1);
  RenderDriver.RenderClearBatchCache();
  renderedFrames.fetch_add(1);
  return true;
}

bool AreEngineResourcesLoaded() { return activeRendererType != 0; }

u64 GetRenderedFrameCount() { return renderedFrames.load(); }

float GetScreenWidth() { return screenMetrics.widthF; }
float GetScreenHeight() { return screenMetrics.heightF; }
