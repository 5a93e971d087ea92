// The game frame: every view of the running game with its sky, terrain, objects and
// transparent passes, then the interface, the debug text, the software cursor and the
// overlays, presented once; the frame time ring that adapts the terrain's view distance; and
// the dialog frame that draws the interface over the frozen last image. Main thread only,
// inside the frame semaphore.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "platform/window.h"

class CGeneric;
class CMesh;

// What the frame calls beside the render driver's slots, in one table so that a test can log
// the order; DefaultFrameSteps gives the real passes.
struct CFrameSteps {
  void (*setViewport)(const i32 rect[4], float minZ, float maxZ) = nullptr;
  void (*updateEnvironment)() = nullptr;
  CMesh* (*loadMesh)(const char* name, i32 variant) = nullptr;
  void (*prepareTerrainView)() = nullptr;
  void (*collectVisibleObjects)(i32 editorView, i32 layer) = nullptr;
  void (*drawTerrainPass)(u32 flags) = nullptr;
  void (*drawEffectLayers)(i32 first, i32 last) = nullptr;
  void (*drawVisibleObjects)(CRefPtr<CGeneric>* picked) = nullptr;
  void (*drawQueuedTerrainBatches)() = nullptr;
  void (*clearQueuedTerrainBatches)() = nullptr;
  void (*drawTerrainView)() = nullptr;
  void (*setCullMode)(u32 mode) = nullptr;
  void (*drawObjectLights)() = nullptr;
  void (*drawTransparencyList)() = nullptr;
  void (*clearTransparencyList)() = nullptr;
  void (*drawGroundShadows)() = nullptr;
  void (*drawScreenShadows)() = nullptr;
  void (*drawQueuedLitBatches)() = nullptr;
  void (*clearQueuedLitBatches)() = nullptr;
  void (*drawTransparentObjects)() = nullptr;
  void (*drawSelectionMarkers)(CGeneric* picked) = nullptr;
  void (*drawRainDrops)() = nullptr;
  void (*drawSnowflakes)() = nullptr;
  void (*drawInterface)() = nullptr;
  void (*adjustViewDistance)(float delta) = nullptr;
};
CFrameSteps DefaultFrameSteps();
extern CFrameSteps FrameSteps;

// The window whose focus lets frames draw; a frame while another window is active draws
// nothing and records no time.
void SetFrameWindow(platform::WindowHandle window);

// Read at a frame's start and end; tests put a clock of their own here.
extern u64 (*FrameClock)();

// Frame times in seconds; FrameTimeWrite names the next entry written, FrameTimeRead the
// oldest of the three the adaptation compares.
extern float FrameTimes[4];
extern u32 FrameTimeWrite;
extern u32 FrameTimeRead;

// Set by the effect pass while a frame is drawn; the main camera's shake in the next frame.
extern i32 CameraShakeRequest;

// The view drawn last, over the whole screen; no view is drawn while it names none.
extern i32 MainViewIndex;

// False when the scene could not be begun or the window was in the background.
bool RenderFrame(i32 flag);

// What the dialog frame shows on the window stack.
class IFrameDialog {
 public:
  virtual ~IFrameDialog() = default;
  virtual void Show() = 0;
};

// enable 0 leaves the dialog frame. Otherwise the first call since leaving draws two full
// frames without the cursor first; then the dialog, if any, is shown and the dialog frame drawn.
void RenderFrameWithDialog(i32 enable, IFrameDialog* dialog);
