// Placeholder renderer: the "device" is the main window itself; a frame notes a clear and
// presents it, which the headless back end counts and the SDL one shows.
#include "render/render_engine.h"

#include <atomic>

i32 renderStateWords[4] = {};

namespace {

platform::WindowHandle deviceWindow = 0;
std::atomic<u64> renderedFrames{0};
float screenWidth = 0.0f;
float screenHeight = 0.0f;

}  // namespace

CServiceSlot<IRenderEngine> renderEngine("render engine");
CServiceSlot<IFrameEvents> frameEvents("frame events");

bool IRenderEngine::LoadEngineResources(i32 deviceIndex, platform::WindowHandle mainWindow) {
  if (deviceIndex < 0 || !platform::IsWindow(mainWindow)) return false;
  platform::Rect client;
  if (!platform::GetClientRect(mainWindow, &client)) return false;
  deviceWindow = mainWindow;
  screenWidth = float(client.Width());
  screenHeight = float(client.Height());
  return true;
}

void IRenderEngine::ReleaseEngineResources(i32) {
  deviceWindow = 0;
  screenWidth = 0.0f;
  screenHeight = 0.0f;
}

void IRenderEngine::CreateOverlayFont() {}
void IRenderEngine::ReleaseOverlayTextures() {}
void IRenderEngine::ReleaseAllTextures() {}
void IRenderEngine::ReleaseEngineTextureTable() {}
void IRenderEngine::ReleaseCurrentSceneObject() {}

bool IRenderEngine::RenderFrame(i32) {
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

bool AreEngineResourcesLoaded() { return deviceWindow != 0; }

u64 GetRenderedFrameCount() { return renderedFrames.load(); }

float GetScreenWidth() { return screenWidth; }
float GetScreenHeight() { return screenHeight; }
