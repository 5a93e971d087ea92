// The null graphics back end's entry points: its default fixture, its system and the devices
// the system creates. The back end records each call with its result, keeps no state beyond what
// locks need (real bytes) and what its refusals check (scene, locks, live default-pool
// resources, the memory budget), and plays the fixture's faults.
#include "platform/gfx_null.h"

#include <algorithm>

#include "platform/gfx_null_device.h"
#include "platform/gfx_null_system.h"

namespace platform::gfx {
namespace null_gfx {

GfxResult NullSystem::CreateDevice(u32 adapter, u32 deviceType, WindowHandle focusWindow, u32 behaviorFlags,
                                   GfxPresentParameters* parameters, IGfxDevice** device) {
  if (Refused("CreateDevice")) return kGfxInvalidCall;
  if (adapter >= fixture_.adapters.size() || parameters == nullptr || device == nullptr) {
    return Note("CreateDevice", kGfxInvalidCall, adapter, deviceType, behaviorFlags);
  }
  if (deviceType != kDeviceHal || fixture_.failCreateDevice) {
    return Note("CreateDevice", kGfxNotAvailable, adapter, deviceType, behaviorFlags);
  }
  const auto& formats = fixture_.backBufferFormats;
  if (std::find(formats.begin(), formats.end(), parameters->backBufferFormat) == formats.end()) {
    return Note("CreateDevice", kGfxInvalidCall, adapter, deviceType, behaviorFlags, parameters->backBufferFormat);
  }
  (void)focusWindow;
  *device = new NullDevice(this, adapter, *parameters);
  return Note("CreateDevice", kGfxOk, adapter, deviceType, behaviorFlags, parameters->backBufferFormat);
}

}  // namespace null_gfx

NullGfxFixture DefaultNullFixture() {
  NullGfxFixture fixture;
  fixture.adapters = AdaptersFromDisplays(EnumerateDisplayDevices());
  for (u32 format = kFormatR8G8B8; format <= kFormatX4R4G4B4; ++format) {
    if (StandardBackBufferFormat(format)) fixture.backBufferFormats.push_back(format);
    if (StandardFormatAnswer(0, kResourceTexture, format) == kGfxOk) {
      fixture.formats.push_back({0, kResourceTexture, format});
      fixture.formats.push_back({0, kResourceCubeTexture, format});
    }
  }
  for (u32 format : {kFormatD16, kFormatD24X8, kFormatD24S8}) {
    fixture.formats.push_back({kUsageDepthStencil, kResourceSurface, format});
  }
  for (u32 format : {kFormatX8R8G8B8, kFormatA8R8G8B8}) {
    fixture.formats.push_back({kUsageRenderTarget, kResourceTexture, format});
  }
  fixture.caps = StandardCaps(false);
  return fixture;
}

IGfxSystem* CreateNullGfxSystem(const NullGfxFixture& fixture) { return new null_gfx::NullSystem(fixture); }

}  // namespace platform::gfx
