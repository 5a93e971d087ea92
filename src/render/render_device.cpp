// The device over the graphics device layer: formats from fixed fallback lists, the vertex
// processing from the hardware capabilities, the capability pass and the frame with its loss
// recovery.
#include "render/render_device.h"

#include "render/batch_cache.h"
#include "render/display_device_list.h"
#include "render/engine_settings.h"
#include "render/engine_console.h"
#include "render/gamma_ramp.h"
#include "render/hardware_bones.h"
#include "render/main_window_shape.h"
#include "render/render_driver.h"
#include "render/render_state_slots.h"
#include "render/shader_effects.h"
#include "render/transparency_queue.h"
#include "render/texture_cache.h"
#include "render/texture_formats.h"
#include "render/water_resources.h"

using namespace platform::gfx;

// Null whenever no device is held. The functions below that draw or set state test it first, so
// they can be called before creation or after a failure.
IGfxDevice* renderDevice = nullptr;
GfxResult LastRenderResult = kGfxOk;
u32 vertexFogAvailable = 0;
CDepthMapping depthMapping;
CDeviceCapabilities deviceCaps;
CDeviceScreen deviceScreen;
u32 terrainPathFlags[3] = {0, 0, 1};  // the water simulation is on until a device says otherwise

namespace {

// Each list is in order of preference and the first accepted format wins: a 16-bit mode gets
// R5G6B5 if the device takes it and moves on to 32-bit formats only after the other two 16-bit
// ones listed before them.
constexpr u32 kBackBuffers16[] = {kFormatR5G6B5, kFormatX1R5G5B5, kFormatX4R4G4B4,
                                  kFormatX8R8G8B8, kFormatR8G8B8, kFormatR3G3B2};
constexpr u32 kBackBuffersOther[] = {kFormatX8R8G8B8, kFormatR8G8B8, kFormatA8R8G8B8, kFormatR5G6B5,
                                     kFormatX1R5G5B5, kFormatA1R5G5B5, kFormatX4R4G4B4, kFormatA4R4G4B4,
                                     kFormatR3G3B2, kFormatA8R3G3B2};
// Both depth lists must keep exactly seven entries, since FirstDepthFormat walks either through a
// plain pointer with a fixed count.
constexpr u32 kDepths16[] = {kFormatD16, kFormatD15S1, kFormatD16Lockable, kFormatD32,
                             kFormatD24S8, kFormatD24X8, kFormatD24X4S4};
constexpr u32 kDepthsOther[] = {kFormatD32, kFormatD24X8, kFormatD24X4S4, kFormatD24S8,
                                kFormatD16, kFormatD15S1, kFormatD16Lockable};

u32 chosenAdapter = 0;
u32 chosenDeviceType = kDeviceHal;
u32 backBufferFormat = kFormatUnknown;
u32 depthFormat = kFormatUnknown;
// Copied before CreateDevice, which gets a writable pointer to its own set, so that a later Reset
// starts from the values chosen here.
GfxPresentParameters keptParameters;
platform::WindowHandle presentWindow = 0;

// Released at exit when still held, once.
struct DeviceExitRelease {
  ~DeviceExitRelease() {
    if (renderDevice) renderDevice->Release();
    renderDevice = nullptr;
  }
} deviceExitRelease;

void ReleaseDeviceAndSystem() {
  // The device goes before the system object that created it.
  if (renderDevice) renderDevice->Release();
  renderDevice = nullptr;
  ReleaseDirect3D();
}

// What every failure of the creation and of the capability pass leaves: nothing.
u32 ReleaseEverything() {
  // Device resources are let go while the device still exists. The 0 at the end lets a failing
  // caller release and report in a single return statement.
  ReleaseAllDeviceTextures();
  ReleaseAllShaderEffects();
  TransparencyQueue.ReleaseBuckets();
  ReleaseDeviceAndSystem();
  mainWindowShape->MakeMainWindowWindowed();
  ReleaseBatchCache();
  return 0;
}

template <size_t N>
u32 FirstBackBuffer(const u32 (&formats)[N]) {
  for (u32 format : formats) {
    // The same format is asked for display and back buffer, since a full-screen mode uses one for
    // both.
    if (gfxSystem->CheckDeviceType(chosenAdapter, chosenDeviceType, format, format, false) == kGfxOk) return format;
  }
  return kFormatUnknown;
}

u32 FirstDepthFormat(u32 bitDepth, u32 adapterFormat) {
  const u32* formats = bitDepth == 16 ? kDepths16 : kDepthsOther;
  for (u32 i = 0; i < 7; ++i) {
    if (gfxSystem->CheckDeviceFormat(chosenAdapter, chosenDeviceType, adapterFormat, kUsageDepthStencil,
                                     kResourceSurface, formats[i]) == kGfxOk) {
      return formats[i];
    }
  }
  return kFormatUnknown;
}

// The present parameters for the mode, or false when no format fits.
bool ChoosePresentParameters(const CDisplayMode& mode, platform::WindowHandle window, u32 fullScreen,
                             GfxPresentParameters* parameters) {
  *parameters = GfxPresentParameters();
  // Full screen takes its size and refresh rate from the mode and searches for a back buffer
  // format. A window takes the desktop's format and has its client area resized instead. The depth
  // list follows the mode's bit depth in both cases: a 32-bit mode in a window on a 16-bit desktop
  // still tries D32 first.
  if (fullScreen) {
    mainWindowShape->ResizeMainWindowClient(i32(mode.width), i32(mode.height));
    backBufferFormat = mode.bitDepth == 16 ? FirstBackBuffer(kBackBuffers16) : FirstBackBuffer(kBackBuffersOther);
    if (backBufferFormat == kFormatUnknown) return false;
    depthFormat = FirstDepthFormat(mode.bitDepth, backBufferFormat);
    if (depthFormat == kFormatUnknown) return false;
    parameters->backBufferWidth = mode.width;
    parameters->backBufferHeight = mode.height;
    parameters->backBufferCount = 0;
    parameters->windowed = false;
    parameters->fullScreenRefreshRate = mode.refreshRate;
    mainWindowShape->RemoveMainWindowCaption();
  } else {
    GfxDisplayMode desktop;
    gfxSystem->GetAdapterDisplayMode(chosenAdapter, &desktop);
    backBufferFormat = desktop.format;
    depthFormat = FirstDepthFormat(mode.bitDepth, backBufferFormat);
    if (depthFormat == kFormatUnknown) return false;
    mainWindowShape->ResizeMainWindowClient(i32(mode.width), i32(mode.height));
    parameters->backBufferCount = 1;
    parameters->windowed = true;
  }
  parameters->backBufferFormat = backBufferFormat;
  parameters->multiSampleType = 0;
  parameters->swapEffect = kSwapDiscard;
  parameters->deviceWindow = window;
  parameters->enableAutoDepthStencil = true;
  parameters->autoDepthStencilFormat = depthFormat;
  parameters->flags = kPresentFlagLockableBackBuffer;
  return true;
}

// Run from ApplyDeviceCaps, hence after each creation and also after each Reset, which returns the
// device's states to their defaults.
void SetStates() {
  for (u32 stage = 0; stage < 3; ++stage) {
    renderDevice->SetTextureStageState(stage, kTssMinFilter, kFilterLinear);
    renderDevice->SetTextureStageState(stage, kTssMagFilter, kFilterLinear);
    renderDevice->SetTextureStageState(stage, kTssMipFilter, kFilterLinear);
  }
  renderDevice->SetRenderState(kRsCullMode, kCullClockwise);
  renderDevice->SetRenderState(kRsZFunc, kCmpLessEqual);
  renderDevice->SetRenderState(kRsFogEnable, 1);
  renderDevice->SetRenderState(kRsFogColor, 0x00FFFFFF);
  renderDevice->SetRenderState(kRsDitherEnable, 1);
  renderDevice->SetRenderState(kRsSpecularEnable, 1);
  renderDevice->SetRenderState(kRsLighting, 0);
}

}  // namespace

u32 CreateRenderDevice(const CDisplayDevice* device, platform::WindowHandle focusWindow) {
  mainWindowShape->SetMainWindowPosition(0, 0);
  platform::ShowWindow(focusWindow, platform::kShowNormal);
  mainWindowShape->PumpMessages();
  if (device != nullptr) {
    const u32 created =
        InitDirect3DDevice(device->adapter, device->deviceType, device->chosenMode.Get(), focusWindow, device->fullScreen);
    if (created != 0) return created;
  }
  // Reached without a device entry or after a failed set-up. Most failures inside
  // InitDirect3DDevice have released everything already, so the release steps must bear being run
  // twice.
  return ReleaseEverything();
}

u32 InitDirect3DDevice(u32 adapter, u32 deviceType, const CDisplayMode* mode, platform::WindowHandle focusWindow,
                       u32 fullScreen) {
  chosenAdapter = adapter;
  chosenDeviceType = deviceType;
  if (gfxSystem == nullptr) gfxSystem = gfxSystemFactory();
  // Without a system object or a mode nothing has been built yet, so this returns without the
  // release.
  if (gfxSystem == nullptr || mode == nullptr) return 0;
  GfxPresentParameters parameters;
  if (!ChoosePresentParameters(*mode, focusWindow, fullScreen, &parameters)) return ReleaseEverything();
  keptParameters = parameters;
  presentWindow = focusWindow;
  LastRenderResult = CreateDeviceForCaps(adapter, focusWindow, &parameters);
  if (LastRenderResult != kGfxOk) return ReleaseEverything();
  // Fills the table before ApplyDeviceCaps replaces single entries by capability; a later fill
  // could undo those choices. The screen size is set before it too, because the viewport, the half
  // sizes and the gamma choice are taken from it.
  FillRenderDriver();
  deviceScreen.width = mode->width;
  deviceScreen.height = mode->height;
  deviceScreen.fullScreen = fullScreen;
  // ApplyDeviceCaps has released everything itself when it answers 0.
  if (ApplyDeviceCaps() == 0) return 0;
  deviceCreationValues[0] = 0.8f;
  deviceCreationValues[1] = 0.8f;
  RestoreShaderEffects();
  CheckHardwareBones(deviceCaps.maxVertexBlendMatrices);
  RenderDriver.RenderFlushVertexBatch = ::RenderFlushVertexBatch;
  return 1;
}

GfxResult CreateDeviceForCaps(u32 adapter, platform::WindowHandle focusWindow, GfxPresentParameters* parameters) {
  GfxCaps caps;
  gfxSystem->GetDeviceCaps(adapter, kDeviceHal, &caps);
  deviceCaps.hardwareTransformAndLight = (caps.devCaps & kDevCapsHwTransformAndLight) ? 1 : 0;
  deviceCaps.pureDevice = (caps.devCaps & kDevCapsPureDevice) ? 1 : 0;
  deviceCaps.pixelShaderVersion = caps.pixelShaderVersion;
  deviceCaps.vertexShaderVersion = caps.vertexShaderVersion;
  deviceCaps.maxVertexBlendMatrices = caps.maxVertexBlendMatrices;
  // Three outcomes. Without hardware transform, vertices are processed in software, which also
  // runs vertex shaders, so the paths stay as for capable hardware. With it but shaders below 1.1,
  // processing is mixed and all three path flags flip. From 1.1 on it is hardware, and pure where
  // offered: a device with version 1.0 that offers pure still gets mixed.
  u32 flags = kCreateHardwareVertexProcessing | kCreateMultithreaded;
  u32 paths[3] = {1, 0, 1};
  if (!deviceCaps.hardwareTransformAndLight) {
    flags = kCreateSoftwareVertexProcessing | kCreateMultithreaded;
  } else if (caps.vertexShaderVersion < VertexShaderVersion(1, 1)) {
    flags = kCreateMixedVertexProcessing | kCreateMultithreaded;
    paths[0] = 0;
    paths[1] = 1;
    paths[2] = 0;
  } else if (deviceCaps.pureDevice) {
    flags |= kCreatePureDevice;
  }
  for (int i = 0; i < 3; ++i) terrainPathFlags[i] = paths[i];
  // The old device is released before its successor is made, and the pointer is null during the
  // call, so a failure leaves no released device behind.
  if (renderDevice) renderDevice->Release();
  renderDevice = nullptr;
  return gfxSystem->CreateDevice(adapter, kDeviceHal, focusWindow, flags, parameters, &renderDevice);
}

u32 ApplyDeviceCaps() {
  GfxCaps caps;
  LastRenderResult = gfxSystem != nullptr ? gfxSystem->GetDeviceCaps(chosenAdapter, chosenDeviceType, &caps)
                                          : kGfxInvalidCall;
  if (LastRenderResult != kGfxOk || renderDevice == nullptr) return ReleaseEverything();
  // Relies on backBufferFormat, which ChoosePresentParameters set before the device was created.
  ChooseTextureFormats(chosenAdapter, chosenDeviceType, backBufferFormat);
  deviceCaps.hardwareCursorAvailable = 1;
  // The table entry is redirected, so callers that ask for additive blending get alpha blending
  // without testing for it themselves.
  if ((caps.destBlendCaps & 0x2) == 0) {
    RenderDriver.RenderSetAdditiveBlend = ::RenderSetAlphaBlend;
    deviceCaps.additiveBlendAvailable = 0;
  }
  if ((caps.zCmpCaps & 0x80) == 0) deviceCaps.alwaysDepthAvailable = 0;
  vertexFogAvailable = (caps.rasterCaps & kRasterCapsFogVertex) ? 1 : 0;
  if (caps.textureOpCaps & kTextureOpCapsDotProduct3) deviceCaps.dotProduct3Available = 1;
  RenderDriver.RenderSetCursorPosition = ::RenderSetCursorPosition;
  ColorFullValue = 255.0f;
  SetStates();
  // The rectangle holds edges, not sizes; starting at 0, 0 makes the two the same.
  const i32 viewport[4] = {0, 0, i32(deviceScreen.width), i32(deviceScreen.height)};
  RenderSetViewport(viewport, 0.0f, 1.0f);
  // The shift halves whole pixels, so an odd size rounds down: a width of 1365 gives 682 and -682.
  deviceScreen.negativeHalfWidth = -float(deviceScreen.width >> 1);
  deviceScreen.halfWidth = float(deviceScreen.width >> 1);
  deviceScreen.halfHeight = float(deviceScreen.height >> 1);
  // The tracing function stands in first, so the entry can be called at any time. The real one
  // replaces it only full screen on a device with a gamma ramp, and the choice is made anew at
  // each pass.
  RenderDriver.RenderSetGamma = DebugTrace;
  gammaRampAvailable = 0;
  if ((caps.caps2 & kCaps2FullScreenGamma) && deviceScreen.fullScreen) {
    gammaRampAvailable = 1;
    RenderDriver.RenderSetGamma = ::RenderSetGamma;
  }
  InitBatchCache(i32(caps.maxPrimitiveCount));
  return 1;
}

void RenderSetViewport(const i32 rect[4], float minZ, float maxZ) {
  if (renderDevice == nullptr) return;
  GfxViewport viewport;
  // Turns edges into origin and size: {10, 20, 650, 500} becomes x 10, y 20, width 640, height
  // 480. The right and bottom edges must not lie before the left and top ones, since the
  // differences are unsigned.
  viewport.x = u32(rect[0]);
  viewport.y = u32(rect[1]);
  viewport.width = u32(rect[2] - rect[0]);
  viewport.height = u32(rect[3] - rect[1]);
  viewport.minZ = minZ;
  viewport.maxZ = maxZ;
  LastRenderResult = renderDevice->SetViewport(&viewport);
}

void RenderReleaseDevice(u32 restoreWindow) {
  // Same order as after a failure, resources before the device, but the window is restored only on
  // request.
  ReleaseAllDeviceTextures();
  ReleaseAllShaderEffects();
  TransparencyQueue.ReleaseBuckets();
  ReleaseDeviceAndSystem();
  if (restoreWindow) {
    mainWindowShape->MakeMainWindowWindowed();
    ReleaseDirect3D();
  }
  ReleaseBatchCache();
}

u32 RenderBeginFrame(const CColor* clearColour, u32 clear) {
  if (renderDevice == nullptr) return 0;
  LastRenderResult = renderDevice->TestCooperativeLevel();
  // A lost device cannot be reset yet, so the frame is skipped; the caller tries again with the
  // next one. A 0 from this function means that no frame was opened for drawing.
  if (LastRenderResult == kGfxDeviceLost) return 0;
  if (LastRenderResult == kGfxDeviceNotReset) {
    // Direct3D refuses a Reset while resources in its default pool are held, so textures, water
    // and effects go first. Afterwards the capability pass sets the states again, and only then
    // are effects and water rebuilt.
    ReleaseAllDeviceTextures();
    if (waterResources->Exists()) waterResources->ReleaseDriverResources();
    ReleaseAllShaderEffects();
    // Reset may write to its parameters, so it gets a copy and the kept set stays fit for the next
    // loss.
    GfxPresentParameters parameters = keptParameters;
    LastRenderResult = renderDevice->Reset(&parameters);
    if (LastRenderResult != kGfxOk) return 0;
    if (ApplyDeviceCaps() == 0) return 0;
    RestoreShaderEffects();
    if (waterResources->Exists()) waterResources->CreateDriverResources(256, 256, 15);
  }
  RenderSetDepthRange(0.0f, 1.0f);
  LastRenderResult = renderDevice->BeginScene();
  if (LastRenderResult != kGfxOk) return 0;
  // The colour is read only when clearing, so it may be null otherwise. Depth is cleared to 1.0,
  // the far end of the range, so that the less-or-equal test lets the first surface through
  // anywhere.
  if (clear) {
    GfxRect rect;
    rect.right = i32(deviceScreen.width);
    rect.bottom = i32(deviceScreen.height);
    LastRenderResult = renderDevice->Clear(1, &rect, kClearTarget | kClearZBuffer, PackColorArgb(*clearColour), 1.0f, 0);
  }
  // Takes a vertex format code in place of a shader. Its result is recorded but does not fail the
  // frame, as the scene is already open.
  LastRenderResult = renderDevice->SetVertexShader(kFvfScreenVertex);
  return 1;
}

u32 RenderEndFrame(u32 present) {
  if (renderDevice == nullptr) return 0;
  LastRenderResult = renderDevice->EndScene();
  // Presents only a scene that ended well. A device lost during Present gives 0 here and is dealt
  // with by the next RenderBeginFrame.
  if (LastRenderResult == kGfxOk && present) {
    LastRenderResult = renderDevice->Present(nullptr, nullptr, presentWindow, nullptr);
  }
  return LastRenderResult == kGfxOk ? 1 : 0;
}

void RenderUnbindTexture(void* texture) {
  // Null is the request to clear stage 0; any other argument changes nothing.
  if (texture == nullptr && renderDevice != nullptr) renderDevice->SetTexture(0, nullptr);
}

void RenderBindTexture(CTextureImage* image, u32 stage) {
  if (renderDevice == nullptr) return;
  renderDevice->SetTexture(stage, image->deviceTexture);
  // An opaque image only turns blending off and leaves the stage's alpha set-up as it was.
  // Otherwise texture alpha is multiplied by vertex alpha: 0.5 and 0.5 give 0.25, so a quarter of
  // the source is mixed with three quarters of what is already drawn.
  if ((image->flags & kTextureImageAlphaFlags) == 0) {
    renderDevice->SetRenderState(kRsAlphaBlendEnable, 0);
    return;
  }
  renderDevice->SetRenderState(kRsAlphaBlendEnable, 1);
  renderDevice->SetTextureStageState(stage, kTssAlphaOp, kTopModulate);
  renderDevice->SetTextureStageState(stage, kTssAlphaArg1, kTaTexture);
  renderDevice->SetTextureStageState(stage, kTssAlphaArg2, kTaDiffuse);
  renderDevice->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  renderDevice->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
}

void RenderReleaseTexture(CTextureImage* image) {
  // Gives up the image's reference but not the image itself. The pointer is cleared, so a second
  // call releases nothing.
  if (image->deviceTexture) image->deviceTexture->Release();
  image->deviceTexture = nullptr;
  image->residentQuality = 0;
}

// Does nothing, but InitDirect3DDevice puts it into RenderDriver so that calls through the table
// have a target.
void RenderFlushVertexBatch() {}
