// A GL device of the back end on an offscreen back buffer for the platform tests, read back
// through the back-buffer lock; REQUIRE_GL skips a test without GL outside CI and fails it in CI.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx_device.h"

namespace testing_support {

inline bool InCi() {
  const char* ci = getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

// A GL device on an offscreen back buffer of the given size and format.
struct GlFixture {
  GlFixture(u32 width, u32 height, u32 format = platform::gfx::kFormatX8R8G8B8, bool depth = true) {
    using namespace platform::gfx;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    system = CreateGlGfxSystem();
    if (system == nullptr) {
      reason = GlUnavailableReason();
      return;
    }
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    parameters.backBufferFormat = format;
    parameters.enableAutoDepthStencil = depth;
    parameters.autoDepthStencilFormat = kFormatD24S8;
    parameters.flags = kPresentFlagLockableBackBuffer;
    if (system->CreateDevice(0, kDeviceHal, 0, kCreateHardwareVertexProcessing, &parameters, &device) != kGfxOk) {
      reason = GlUnavailableReason();
      device = nullptr;
    }
  }
  ~GlFixture() {
    if (device != nullptr) device->Release();
    if (system != nullptr) system->Release();
  }
  // The screen-quad set-up of the sprites: texture times diffuse, no culling, no depth.
  void SpriteStates() {
    using namespace platform::gfx;
    device->SetVertexShader(kFvfScreenVertex);
    device->SetRenderState(kRsCullMode, kCullNone);
    device->SetRenderState(kRsZEnable, kZFalse);
    device->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    device->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
    device->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
  }
  // A managed 2x2 A8R8G8B8 texture of the texels (rows top first), or null.
  platform::gfx::IGfxTexture* Texture2x2(const u32 texels[4]) {
    using namespace platform::gfx;
    IGfxTexture* texture = nullptr;
    GfxLockedRect locked;
    if (device->CreateTexture(2, 2, 1, 0, kFormatA8R8G8B8, kPoolManaged, &texture) != kGfxOk) return nullptr;
    if (texture->LockRect(0, &locked, nullptr, 0) == kGfxOk) {
      std::memcpy(locked.bits, texels, 8);
      std::memcpy(static_cast<u8*>(locked.bits) + locked.pitch, texels + 2, 8);
      texture->UnlockRect(0);
    }
    return texture;
  }
  // The back buffer's pixels as stored, top row first (bytes per pixel 2 or 4).
  std::vector<u32> Pixels() {
    using namespace platform::gfx;
    std::vector<u32> pixels;
    IGfxSurface* back = nullptr;
    GfxSurfaceDesc desc;
    GfxLockedRect locked;
    if (device->GetBackBuffer(0, 0, &back) != kGfxOk) return pixels;
    if (back->GetDesc(&desc) == kGfxOk && back->LockRect(&locked, nullptr, kLockReadOnly) == kGfxOk) {
      const u32 bytes = GetFormatBitsPerPixel(desc.format) / 8;
      for (u32 y = 0; y < desc.height; ++y) {
        for (u32 x = 0; x < desc.width; ++x) {
          u32 pixel = 0;
          std::memcpy(&pixel, static_cast<const u8*>(locked.bits) + y * locked.pitch + x * bytes, bytes);
          pixels.push_back(pixel);
        }
      }
      back->UnlockRect();
    }
    back->Release();
    return pixels;
  }
  platform::gfx::GfxPresentParameters parameters;  // as the device was made, for a Reset
  platform::gfx::IGfxSystem* system = nullptr;
  platform::gfx::IGfxDevice* device = nullptr;
  std::string reason;
};

#define REQUIRE_GL(fixture)                                                                     \
  if ((fixture).device == nullptr) {                                                           \
    if (testing_support::InCi()) FAIL() << "no GL device in CI: " << (fixture).reason;          \
    GTEST_SKIP() << "no GL device (" << (fixture).reason << ")";                               \
  }

}  // namespace testing_support
