#include "render/back_buffer_capture.h"

#include <cstring>

#include "render/render_device.h"

using namespace platform::gfx;

namespace {

u32 OutputPixel(const u8* source, u32 format) {
  u32 p = 0;
  switch (format) {
    case kFormatR5G6B5:
      std::memcpy(&p, source, 2);
      return (p & 0x1F) << 19 | (p & 0x7E0) << 5 | (p & 0xF800) >> 8;
    case kFormatX1R5G5B5:
    case kFormatA1R5G5B5:
      std::memcpy(&p, source, 2);
      return (p & 0x1F) << 19 | (p & 0x3E0) << 6 | (p & 0x7C00) >> 7;
    case kFormatX4R4G4B4:
    case kFormatA4R4G4B4:
      std::memcpy(&p, source, 2);
      return (p & 0xF) << 20 | (p & 0xF0) << 8 | (p & 0xF00) >> 4;
    case kFormatR3G3B2:
      p = source[0];
      return (p & 0x3) << 22 | (p & 0x1C) << 11 | (p & 0xE0);
    case kFormatA8R3G3B2:
      std::memcpy(&p, source, 2);
      return (p & 0x3) << 22 | (p & 0x1C) << 11 | (p & 0xE0);
    default:  // 24 and 32 bits: blue, green, red (and alpha) in memory
      return u32(source[2]) | u32(source[1]) << 8 | u32(source[0]) << 16;
  }
}

}  // namespace

void RenderCaptureBackBuffer(i32 left, i32 top, i32 right, i32 bottom, u32* out) {
  if (renderDevice == nullptr || right < left || bottom < top) return;
  IGfxSurface* surface = nullptr;
  LastRenderResult = renderDevice->GetBackBuffer(0, 0, &surface);
  if (LastRenderResult != kGfxOk || surface == nullptr) return;
  GfxSurfaceDesc desc;
  surface->GetDesc(&desc);
  const GfxRect rect{left, top, right + 1, bottom + 1};
  GfxLockedRect locked;
  bool held = false;
  for (u32 flags : {u32(kLockReadOnly | kLockNoDirtyUpdate), u32(kLockReadOnly), 0u}) {
    if (surface->LockRect(&locked, &rect, flags) == kGfxOk) {
      held = true;
      break;
    }
  }
  if (held) {
    const u32 bytes = GetFormatBitsPerPixel(desc.format) / 8;
    for (i32 row = 0; row <= bottom - top; ++row) {
      const u8* line = static_cast<const u8*>(locked.bits) + static_cast<ptrdiff_t>(row) * locked.pitch;
      for (i32 column = 0; column <= right - left; ++column) *out++ = OutputPixel(line + column * bytes, desc.format);
    }
    surface->UnlockRect();
  }
  surface->Release();
}
