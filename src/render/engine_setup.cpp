/*
 * Brings the renderer up on one listed display device and takes it down again. InitRenderEngine
 * ends any active renderer, resets the start-up state, copies the chosen mode into screenMetrics
 * and creates the device. The texture table, the gamma step and the texture offsets follow when
 * the device exists. activeRendererType ties both directions together: it is set after a
 * successful creation, and the teardown reads it to decide whether a device has to be released.
 */
#include "render/engine_setup.h"

#include "render/display_device_list.h"
#include "render/engine_console.h"
#include "render/engine_settings.h"
#include "render/frame_time_ring.h"
#include "render/measured_texture_adjust.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/render_state.h"
#include "render/texture_cache.h"

i32 activeRendererType = 0;
CScreenMetrics screenMetrics;
CGrowArray<CEngineTextureEntry, CUnsavedRecordTraits<CEngineTextureEntry>> EngineTextureTable;

namespace {

constexpr i32 kDirect3DRenderer = 3;

void ReleaseEntry(CEngineTextureEntry& entry) {
  if (entry.texture) entry.texture->Release();
  entry.texture = nullptr;
}

// The table's entries beyond the new size give up their textures before they go.
void SizeEngineTextureTable(i32 size) {
  for (i32 i = size; i < EngineTextureTable.GetSize(); ++i) ReleaseEntry(EngineTextureTable[i]);
  EngineTextureTable.SetSize(size);
}

void SetScreenMetrics(const CDisplayDevice& device, const CDisplayMode& mode) {
  screenMetrics.fullScreen = device.fullScreen;
  screenMetrics.width = mode.width;
  screenMetrics.height = mode.height;
  screenMetrics.widthF = float(mode.width);
  screenMetrics.heightF = float(mode.height);
  // The shift drops an odd pixel: a width of 1025 gives 512.0, not 512.5. Both sides must be at
  // least 2, as the inverses below divide by these halves.
  screenMetrics.halfWidth = float(mode.width >> 1);
  screenMetrics.halfHeight = float(mode.height >> 1);
  screenMetrics.inverseHalfWidth = 1.0f / screenMetrics.halfWidth;
  screenMetrics.inverseHalfHeight = 1.0f / screenMetrics.halfHeight;
}

// When it is active: the table's and every cached texture's driver textures, then the device.
void TearDownRenderer(u32 restoreWindow) {
  // Textures go first, while the device that holds their driver side still exists. After a failed
  // set-up the type is 0 and the device release is skipped.
  ReleaseEngineTextureTable();
  ReleaseAllDeviceTextures();
  if (activeRendererType == kDirect3DRenderer) RenderReleaseDevice(restoreWindow);
  activeRendererType = 0;
}

}  // namespace

u32 InitRenderEngine(i32 deviceIndex, platform::WindowHandle window) {
  // This comes before the index is checked, so a call with a bad index still ends the previous
  // renderer and then returns 0.
  if (activeRendererType != 0) TearDownRenderer(1);
  ClearFrameTimeRing();
  engineSetupSwitch = 1;
  ReadProcessorSwitch();
  deviceCaps.additiveBlendAvailable = 1;
  // An index the list does not hold, or a device without a mode, has nothing to set up on.
  if (deviceIndex < 0 || deviceIndex >= displayDeviceList.GetSize()) return 0;
  const CDisplayDevice* device = displayDeviceList[deviceIndex].Get();
  if (device == nullptr || !device->chosenMode) return 0;
  SetScreenMetrics(*device, *device->chosenMode.Get());
  if (device->rendererType != u32(kDirect3DRenderer)) return 0;
  const u32 created = CreateRenderDevice(device, window);
  if (created != 0) {
    SizeEngineTextureTable(kEngineTextureTableSize);
    RenderDriver.RenderCapacityHint(50000, 150000);
    activeRendererType = kDirect3DRenderer;
    ApplyGammaCorrection();
    ReadManualTextureAdjust();
    measuredAdjustDevice = device->name;
    if (textureCalibrationPending) RecallMeasuredTextureAdjust();
  }
  // Reached whether or not the device was created; the caller learns the outcome from the returned
  // value.
  RenderDriver.currentPassHook = RenderDriver.RenderPassHookA;
  PresetSceneLight();
  return created;
}

void ShutDownRenderEngine(u32 restoreWindow) { TearDownRenderer(restoreWindow); }

void ReleaseEngineTextureTable() {
  for (i32 i = 0; i < EngineTextureTable.GetSize(); ++i) ReleaseEntry(EngineTextureTable[i]);
}
