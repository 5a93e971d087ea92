// The renderer's device on the null graphics system: a one-adapter fixture the test may change
// before creating, one listed display device per AddDevice, and the recorded calls by name.
// The destructor releases the device and puts back every value the creation writes. The
// texture offsets stay as the test sets them: frames do not measure them (as with
// "ManualAdjust") unless the test raises the pending flag itself.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx_null.h"
#include "render/display_device_list.h"
#include "render/engine_settings.h"
#include "render/hardware_bones.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "support/gfx_adapters.h"

namespace testing_support {

class NullRenderDevice {
 public:
  NullRenderDevice() {
    using namespace platform::gfx;
    fixture.adapters = {NamedAdapter("Null Adapter", {{640, 480, 60, kFormatR5G6B5}, {1024, 768, 60, kFormatX8R8G8B8}},
                                     {1024, 768, 60, kFormatX8R8G8B8})};
    fixture.backBufferFormats = {kFormatX8R8G8B8, kFormatR5G6B5};
    fixture.formats = {{kUsageDepthStencil, kResourceSurface, kFormatD16},
                       {kUsageDepthStencil, kResourceSurface, kFormatD24X8},
                       {0, kResourceTexture, kFormatA8R8G8B8},
                       {0, kResourceTexture, kFormatX8R8G8B8},
                       {0, kResourceTexture, kFormatR5G6B5}};
    fixture.caps = StandardCaps(true);
    fixture.log = &log;
    savedCalibration = textureCalibrationPending;
    textureCalibrationPending = 0;
    outer = current;
    current = this;
    previousFactory = gfxSystemFactory;
    gfxSystemFactory = [] { return CreateNullGfxSystem(current->fixture); };
  }
  ~NullRenderDevice() {
    RenderReleaseDevice(0);
    displayDeviceList.RemoveAll();
    gfxSystemFactory = previousFactory;
    current = outer;
    RenderDriver = CRenderDriver();
    deviceCaps = CDeviceCapabilities();
    deviceScreen = CDeviceScreen();
    depthMapping = CDepthMapping();
    HardwareBlend = CHardwareBlend();
    vertexFogAvailable = 0;
    gammaRampAvailable = 0;
    ColorFullValue = 0.0f;
    LastRenderResult = platform::gfx::kGfxOk;
    textureCalibrationPending = savedCalibration;
  }
  NullRenderDevice(const NullRenderDevice&) = delete;
  NullRenderDevice& operator=(const NullRenderDevice&) = delete;

  // Appends a device of the first adapter with one mode, chosen.
  CDisplayDevice* AddDevice(u32 width, u32 height, u32 bitDepth, u32 fullScreen,
                            u32 deviceType = platform::gfx::kDeviceHal) {
    CRefPtr<CDisplayDevice> device;
    device.Attach(new CDisplayDevice);
    device->name = "Null Adapter";
    device->deviceType = deviceType;
    device->fullScreen = fullScreen;
    CDisplayMode* mode = new CDisplayMode;
    mode->width = width;
    mode->height = height;
    mode->bitDepth = bitDepth;
    mode->refreshRate = 60;
    device->modes.Attach(mode);
    device->chosenMode = device->modes;
    displayDeviceList.Add(device);
    return device.Get();
  }
  u32 Create(u32 width = 1024, u32 height = 768, u32 bitDepth = 32, u32 fullScreen = 0) {
    return CreateRenderDevice(AddDevice(width, height, bitDepth, fullScreen), 0);
  }
  // The names of the calls recorded since the last look.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const platform::gfx::GfxCall& call : log) names.emplace_back(call.name);
    log.clear();
    return names;
  }
  // The calls of one name since the last look, their first three arguments each.
  std::vector<std::vector<u32>> Calls(const char* name) {
    std::vector<std::vector<u32>> calls;
    for (const platform::gfx::GfxCall& call : log) {
      if (std::string(call.name) == name) calls.push_back({call.args[0], call.args[1], call.args[2]});
    }
    log.clear();
    return calls;
  }

  platform::gfx::NullGfxFixture fixture;
  platform::gfx::GfxCallLog log;

 private:
  static inline NullRenderDevice* current = nullptr;
  NullRenderDevice* outer = nullptr;  // a device of an enclosing scope, current again afterwards
  GfxSystemFactory previousFactory = nullptr;
  u32 savedCalibration = 0;
};

}  // namespace testing_support
