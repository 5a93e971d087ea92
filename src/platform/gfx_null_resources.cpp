// The null graphics resources' bodies that need the device: their accounting in its pools and
// budget, the surfaces of texture levels and the back buffer's locks.
#include "platform/gfx_null_resources.h"

#include "platform/gfx_null_device.h"

namespace platform::gfx::null_gfx {

// Gives resources their accounting and the back buffer its locking. A resource takes a serial, a
// device reference and a place in its pool when built, and hands back the pool place, the bytes
// and the reference, in that order, when destroyed. RectStart serves textures and the back buffer
// alike: it turns a rectangle into a byte pointer, a null rectangle meaning the whole surface, and
// its null answer makes the lock fail. Back-buffer locks keep their state on the device.
u8* RectStart(std::vector<u8>& bytes, u32 format, u32 width, u32 height, const GfxRect* rect) {
  const u32 pitch = SurfacePitch(format, width);
  if (!RectInside(rect, width, height)) return nullptr;
  if (rect == nullptr) return bytes.data();
  // With a pitch of 40 bytes and 32 bits a pixel, top 3 and left 2 start at 3 * 40 + 2 * 4 = 128.
  return bytes.data() + static_cast<size_t>(rect->top) * pitch + rect->left * (GetFormatBitsPerPixel(format) / 8);
}

// Runs before the base destructor, while device_ is still held.
NullTexture::~NullTexture() { device_->Forget(this); }

GfxResult NullTexture::GetSurfaceLevel(u32 level, IGfxSurface** surface) {
  // Refused has already logged the call, so the result is returned without a second Note.
  if (System().Refused("GetSurfaceLevel")) return kGfxInvalidCall;
  if (level >= levels_.size() || surface == nullptr) return System().Note("GetSurfaceLevel", kGfxInvalidCall, Serial(), level);
  *surface = new NullTextureSurface(this, level);
  return System().Note("GetSurfaceLevel", kGfxOk, Serial(), level);
}

// The bytes are remembered but not charged here: they must already have been granted by
// NullSystem::Allocate, or the Free in the destructor would take off more than was added.
NullResource::NullResource(NullDevice* device, u32 pool, u64 bytes)
    : device_(device), pool_(pool), bytes_(bytes), serial_(device->System().NextSerial()) {
  device_->AddRef();
  device_->Track(pool_, 1);
}

NullResource::~NullResource() {
  device_->Track(pool_, -1);
  device_->System().Free(bytes_);
  // Must come last: it may drop the final reference to the device, and the two calls above still
  // need the device and its system.
  device_->Release();
}

NullSystem& NullResource::System() const { return device_->System(); }

GfxResult NullBackBuffer::LockRect(GfxLockedRect* locked, const GfxRect* rect, u32 flags) {
  NullSystem& system = device_->System();
  if (system.Refused("LockRect")) return kGfxInvalidCall;
  const GfxPresentParameters& parameters = device_->Parameters();
  if (locked == nullptr || device_->backBufferLocked || (parameters.flags & kPresentFlagLockableBackBuffer) == 0) {
    return system.Note("LockRect", kGfxInvalidCall, 0, 0, flags);
  }
  u8* start = RectStart(device_->BackBufferBytes(), parameters.backBufferFormat, parameters.backBufferWidth,
                        parameters.backBufferHeight, rect);
  if (start == nullptr) return system.Note("LockRect", kGfxInvalidCall, 0, 0, flags);
  // Set after the rectangle has been accepted, so a failed lock leaves the back buffer free to be
  // locked again.
  device_->backBufferLocked = true;
  locked->bits = start;
  // The pitch is that of a full row even when a small rectangle is locked, since the rows stay
  // where they are in the whole surface.
  locked->pitch = static_cast<i32>(SurfacePitch(parameters.backBufferFormat, parameters.backBufferWidth));
  return system.Note("LockRect", kGfxOk, 0, 0, flags);
}

std::vector<u8>& NullBackBuffer::PixelBytes() { return device_->BackBufferBytes(); }

GfxSurfaceDesc NullBackBuffer::PixelDesc() {
  GfxSurfaceDesc desc;
  GetDesc(&desc);
  return desc;
}

GfxResult NullBackBuffer::UnlockRect() {
  NullSystem& system = device_->System();
  if (system.Refused("UnlockRect")) return kGfxInvalidCall;
  if (!device_->backBufferLocked) return system.Note("UnlockRect", kGfxInvalidCall);
  device_->backBufferLocked = false;
  return system.Note("UnlockRect", kGfxOk);
}

}  // namespace platform::gfx::null_gfx
