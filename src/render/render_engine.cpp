// The renderer's start and stop over the engine set-up, and the least frame: begin, the
// shell's scene event, end and present.
#include "render/render_engine.h"

#include <atomic>

#include "core/trace_log.h"
#include "render/back_buffer_capture.h"
#include "render/display_device_list.h"
#include "render/debug_text.h"
#include "render/engine_setup.h"
#include "render/frame_capture.h"
#include "render/frame_statistics.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/shader_effects.h"
#include "render/texture_cache.h"
#include "render/texture_calibration.h"
#include "render/texture_residency.h"

i32 renderStateWords[4] = {};
u32 RenderFrameNumber = 0;

namespace {

// Atomic, so another thread may read the count while the main thread adds to it.
std::atomic<u64> renderedFrames{0};
// Cleared by each successful StartRenderEngine, so a restarted renderer traces its first clear
// again.
bool firstClearTraced = false;

const char* GfxKindName() {
  return platform::gfx::ChosenGfxKind() == platform::gfx::GfxKind::Gl ? "gl" : "null";
}

// The first frame's clear as the device holds it, for the start-up trace.
void TraceFirstClear() {
  // Set before the capture, so the trace is tried once per start whatever the capture does. If
  // nothing is written to pixel, the trace shows 0x000000.
  firstClearTraced = true;
  u32 pixel = 0;
  RenderDriver.RenderCaptureBackBuffer(0, 0, 0, 0, &pixel);
  WriteTraceLog("First frame cleared to 0x%06X\n", pixel);
}

}  // namespace

CServiceSlot<IRenderEngine> renderEngine("render engine");
CServiceSlot<IFrameEvents> frameEvents("frame events");

u32 StartRenderEngine(i32 deviceIndex, platform::WindowHandle mainWindow) {
  if (InitRenderEngine(deviceIndex, mainWindow) == 0) return 0;
  firstClearTraced = false;
  WriteTraceLog("Graphics device: %s, %ux%u, %s\n", GfxKindName(), deviceScreen.width, deviceScreen.height,
                deviceScreen.fullScreen ? "full screen" : "windowed");
  return 1;
}

void StopRenderEngine(i32 flag) { ShutDownRenderEngine(u32(flag)); }

bool IRenderEngine::LoadEngineResources(i32 deviceIndex, platform::WindowHandle mainWindow) {
  return StartRenderEngine(deviceIndex, mainWindow) != 0;
}

void IRenderEngine::ReleaseEngineResources(i32 flag) { StopRenderEngine(flag); }

void IRenderEngine::CreateOverlayFont() { InitDebugText(); }
void IRenderEngine::ReleaseOverlayTextures() { ReleaseDebugTextFont(); }
void IRenderEngine::ReleaseAllTextures() { ReleaseUnusedKeptTextures(); }
// The :: is needed: without it the method would find its own name and call itself without end.
void IRenderEngine::ReleaseEngineTextureTable() { ::ReleaseEngineTextureTable(); }
void IRenderEngine::ReleaseCurrentSceneObject() {}

// Must follow a successful RenderBeginFrame and come before any drawing, because the first-frame
// trace reads back a pixel that should still hold the clear colour. The capture slot is called
// without a null test, so the table must be filled.
void NoteSceneBegun() {
  if (RenderDriver.RenderFlushVertexBatch) RenderDriver.RenderFlushVertexBatch();
  SelectPassHook(1);
  UpdateFrameStatistics();
  BoundTexelCount = 0;
  renderStateWords[0] = -1;
  renderStateWords[1] = -2;
  renderStateWords[2] = -1;
  renderStateWords[3] = -2;
  if (!firstClearTraced) TraceFirstClear();
}

void NoteFramePresented() { renderedFrames.fetch_add(1); }

// RenderFrameNumber advances before the begin and so also counts skipped frames, while
// NoteFramePresented is reached only after a successful begin. With three calls of which the
// second fails to begin, the number grows by 3 and the presented count by 2.
bool IRenderEngine::RenderFrame(i32) {
  if (activeRendererType == 0) return false;
  ++RenderFrameNumber;
  CalibrateTextureOffsets();
  const CColor clear{0.0f, 0.0f, 0.0f, 255.0f};
  if (RenderDriver.RenderBeginFrame(&clear, 1) == 0) return false;
  // Restarted once the scene is open, so the figure printed below covers this frame alone.
  ShaderEffectChangeCount = 0;
  frameEvents->OnSceneBegun();
  NoteSceneBegun();
  if (RenderDriver.RenderFlushVertexBatch) RenderDriver.RenderFlushVertexBatch();
  DebugTextPrintAt(30, 35, "NumEffectChanges=%d", i32(ShaderEffectChangeCount));
  DrawDebugText();
  RenderDriver.RenderEndFrame(1);
  RenderDriver.RenderClearBatchCache();
  CaptureAviFrame();
  NoteFramePresented();
  return true;
}

bool AreEngineResourcesLoaded() { return activeRendererType != 0; }

// Answers true while there is no graphics system at all; only an existing one can say otherwise.
bool DeviceShowsFrames() { return gfxSystem == nullptr || gfxSystem->ShowsBackBuffer(); }

u64 GetRenderedFrameCount() { return renderedFrames.load(); }

float GetScreenWidth() { return screenMetrics.widthF; }
float GetScreenHeight() { return screenMetrics.heightF; }
