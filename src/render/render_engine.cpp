// Placeholder renderer: the "device" is the main window itself; a frame notes a clear and
// presents it, which the headless back end counts and the SDL one shows.
#include "render/render_engine.h"

#include <atomic>

#include "core/call_log.h"

i32 renderStateWords[4] = {};

namespace {

platform::WindowHandle deviceWindow = 0;
std::atomic<u64> renderedFrames{0};
float screenWidth = 0.0f;
float screenHeight = 0.0f;

}  // namespace

bool LoadEngineResources(i32 deviceIndex, platform::WindowHandle mainWindow) {
  calllog::Record("LoadEngineResources");
  if (deviceIndex < 0 || !platform::IsWindow(mainWindow)) return false;
  platform::Rect client;
  if (!platform::GetClientRect(mainWindow, &client)) return false;
  deviceWindow = mainWindow;
  screenWidth = float(client.Width());
  screenHeight = float(client.Height());
  return true;
}

void ReleaseEngineResources(i32) {
  calllog::Record("ReleaseEngineResources");
  deviceWindow = 0;
  screenWidth = 0.0f;
  screenHeight = 0.0f;
}

bool AreEngineResourcesLoaded() { return deviceWindow != 0; }

void CreateOverlayFont() { calllog::Record("CreateOverlayFont"); }
void ReleaseOverlayTextures() { calllog::Record("ReleaseOverlayTextures"); }
void ReleaseAllTextures() { calllog::Record("ReleaseAllTextures"); }
void ReleaseEngineTextureTable() { calllog::Record("ReleaseEngineTextureTable"); }
void ReleaseCurrentSceneObject() { calllog::Record("ReleaseCurrentSceneObject"); }

CServiceSlot<IFrameEvents> frameEvents("frame events");

bool RenderFrame(i32) {
  calllog::Record("RenderFrame");
  if (deviceWindow == 0 || !platform::IsWindow(deviceWindow)) return false;
  renderStateWords[0] = -1;
  renderStateWords[1] = -2;
  renderStateWords[2] = -1;
  renderStateWords[3] = -2;
  frameEvents->OnSceneBegun();
  platform::LogDrawn(deviceWindow, "clear");
  platform::PresentWindow(deviceWindow);
  renderedFrames.fetch_add(1);
  return true;
}

u64 GetRenderedFrameCount() { return renderedFrames.load(); }

float GetScreenWidth() { return screenWidth; }
float GetScreenHeight() { return screenHeight; }
