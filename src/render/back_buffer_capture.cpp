/*
 * Copies a rectangle between the back buffer and an array of 32-bit pixels, in either direction,
 * by locking the surface and walking it row by row. Both entry points turn their inclusive bounds
 * into an exclusive rectangle and hold a CLockedBackBuffer during the copy, so its destructor
 * unlocks whichever way they return. Capture decodes with OutputPixel, and the write encodes
 * through ConvertSourcePixel. Without a lock neither copies anything.
 */
#include "render/back_buffer_capture.h"

#include <cstring>

#include "render/driver_texture.h"
#include "render/render_device.h"

using namespace platform::gfx;

namespace {

// Fields narrower than 8 bits move to the top of their byte and the low bits stay zero, so R5G6B5
// 0xFFFF gives 0x00F8FCF8, not full white.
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

// The locked rectangle of the back buffer, the same way the capture and the write take it.
class CLockedBackBuffer {
 public:
  CLockedBackBuffer(const GfxRect& rect, bool readOnly) {
    if (renderDevice == nullptr) return;
    LastRenderResult = renderDevice->GetBackBuffer(0, 0, &surface);
    if (LastRenderResult != kGfxOk || surface == nullptr) return;
    surface->GetDesc(&desc);
    // A reading lock starts with the most flags and falls back to fewer until one is accepted; a
    // writing lock passes 0 each time.
    const u32 tries[3] = {readOnly ? u32(kLockReadOnly | kLockNoDirtyUpdate) : 0u, readOnly ? u32(kLockReadOnly) : 0u, 0u};
    for (u32 flags : tries) {
      if (surface->LockRect(&locked, &rect, flags) == kGfxOk) {
        held = true;
        break;
      }
    }
  }
  ~CLockedBackBuffer() {
    // The lock has to end before the surface reference is given up. A surface whose lock failed is
    // still released.
    if (held) surface->UnlockRect();
    if (surface) surface->Release();
  }
  CLockedBackBuffer(const CLockedBackBuffer&) = delete;
  CLockedBackBuffer& operator=(const CLockedBackBuffer&) = delete;

  bool IsHeld() const { return held; }
  u32 Format() const { return desc.format; }
  u32 PixelBytes() const { return GetFormatBitsPerPixel(desc.format) / 8; }
  // Steps by pitch, because a row can be longer than its pixels.
  u8* Row(i32 row) const { return static_cast<u8*>(locked.bits) + static_cast<ptrdiff_t>(row) * locked.pitch; }

 private:
  IGfxSurface* surface = nullptr;
  GfxSurfaceDesc desc;
  GfxLockedRect locked;
  bool held = false;
};

}  // namespace

void RenderCaptureBackBuffer(i32 left, i32 top, i32 right, i32 bottom, u32* out) {
  if (right < left || bottom < top) return;
  const CLockedBackBuffer buffer(GfxRect{left, top, right + 1, bottom + 1}, true);
  if (!buffer.IsHeld()) return;
  const u32 bytes = buffer.PixelBytes();
  for (i32 row = 0; row <= bottom - top; ++row) {
    const u8* line = buffer.Row(row);
    for (i32 column = 0; column <= right - left; ++column) *out++ = OutputPixel(line + column * bytes, buffer.Format());
  }
}

void RenderWriteBackBuffer(i32 left, i32 top, i32 right, i32 bottom, const u32* pixels) {
  if (right < left || bottom < top || pixels == nullptr) return;
  const CLockedBackBuffer buffer(GfxRect{left, top, right + 1, bottom + 1}, false);
  if (!buffer.IsHeld()) return;
  const u32 bytes = buffer.PixelBytes();
  for (i32 row = 0; row <= bottom - top; ++row) {
    u8* line = buffer.Row(row);
    for (i32 column = 0; column <= right - left; ++column) {
      const u32 device = ConvertSourcePixel(buffer.Format(), *pixels++);
      // Takes the low bytes of the device word, 2 of them for a 16-bit format, which relies on
      // little-endian order.
      std::memcpy(line + column * bytes, &device, bytes);
    }
  }
}
