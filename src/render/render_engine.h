// The renderer's start and stop and the frame, as the shell calls them. A frame begins the
// device's scene, tells the shell, and ends and presents it.
#pragma once

#include "core/service.h"
#include "platform/types.h"
#include "platform/window.h"

// Set to -1, -2, -1, -2 by the shell before the frame loop; the frame resets them.
extern i32 renderStateWords[4];
// Advanced before every frame's begin; texture images compare it with their last bind.
extern u32 RenderFrameNumber;

// The engine set-up on displayDeviceList[deviceIndex] for the window, traced; 0 on failure.
u32 StartRenderEngine(i32 deviceIndex, platform::WindowHandle mainWindow);
// The set-up undone; flag not 0 gives the window back its windowed form.
void StopRenderEngine(i32 flag);

// Until the engine's resources are served, start and stop alone.
class IRenderEngine {
 public:
  virtual ~IRenderEngine() = default;
  // The engine started on displayDeviceList[deviceIndex] for the window; false on failure.
  virtual bool LoadEngineResources(i32 deviceIndex, platform::WindowHandle mainWindow);
  // The set-up undone; flag not 0 gives the window back its windowed form.
  virtual void ReleaseEngineResources(i32 flag);
  virtual void CreateOverlayFont();
  virtual void ReleaseOverlayTextures();
  virtual void ReleaseAllTextures();
  virtual void ReleaseEngineTextureTable();
  virtual void ReleaseCurrentSceneObject();
  // Draws one frame on the main thread; false when the scene could not be begun.
  virtual bool RenderFrame(i32 flag);
};
extern CServiceSlot<IRenderEngine> renderEngine;

// What drawing a frame tells the shell above.
class IFrameEvents {
 public:
  virtual ~IFrameEvents() = default;
  // Every frame whose scene could be begun, before it is drawn (the shell switches from
  // start-up to the front end at the first).
  virtual void OnSceneBegun() {}
  // While frames are captured the logic thread runs one tick per frame instead of catching up.
  virtual void SetCatchUpDisabled(bool disabled) { (void)disabled; }
};
extern CServiceSlot<IFrameEvents> frameEvents;

// After a frame's scene began: the vertex batch flushed, pass hook 1, the per-frame counters
// and state words reset, and the first frame's clear traced.
void NoteSceneBegun();
// After a frame was presented: counted by GetRenderedFrameCount.
void NoteFramePresented();

bool AreEngineResourcesLoaded();
// False for a graphics system whose back buffer never reaches a screen (the null device).
bool DeviceShowsFrames();
u64 GetRenderedFrameCount();
// The size of the surface drawn on, in pixels; 0 before the device exists.
float GetScreenWidth();
float GetScreenHeight();
