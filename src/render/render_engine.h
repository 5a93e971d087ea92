// The renderer's start-up and release steps and the frame: the least the shell needs until
// the renderer arrives. A frame clears and presents the main window.
#pragma once

#include "core/service.h"
#include "platform/types.h"
#include "platform/window.h"

// Set to -1, -2, -1, -2 by the shell before the frame loop; the frame resets them.
extern i32 renderStateWords[4];

// The bodies keep the device window and the frame count that the queries below answer.
class IRenderEngine {
 public:
  virtual ~IRenderEngine() = default;
  // Creates the display device for the window and loads the start-up resources; false on
  // failure.
  virtual bool LoadEngineResources(i32 deviceIndex, platform::WindowHandle mainWindow);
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
};
extern CServiceSlot<IFrameEvents> frameEvents;

bool AreEngineResourcesLoaded();
u64 GetRenderedFrameCount();
// The size of the surface drawn on, in pixels; 0 before the device exists.
float GetScreenWidth();
float GetScreenHeight();
