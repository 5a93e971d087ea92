// Inside the null graphics back end: the device's resources. Textures, cube textures and
// buffers keep real bytes for their locks; surfaces reach a texture level's or the back
// buffer's bytes directly.
#pragma once

#include <vector>

#include "platform/gfx_null_system.h"

namespace platform::gfx::null_gfx {

// Holds the bytes behind every lock and enforces the locking rules. A successful lock marks its
// level, face or buffer as taken and returns a pointer straight into the stored vector; a second
// lock, or an unlock without one, is refused and logged. Calls that check the thread do so before
// they look at their arguments. Surfaces own no pixels: they forward to a texture level or to the
// device, which also reaches them through NullPixels without taking a lock.
class NullDevice;

// Where a rectangle of a pitched surface starts, or null when the rectangle is not inside it.
u8* RectStart(std::vector<u8>& bytes, u32 format, u32 width, u32 height, const GfxRect* rect);

// A surface whose bytes the device reads and writes directly: texture levels and the back
// buffer, packed rows, top row first.
class NullPixels {
 public:
  // Returns the live storage and not a copy, so writing through it changes the surface.
  virtual std::vector<u8>& PixelBytes() = 0;
  virtual GfxSurfaceDesc PixelDesc() = 0;

 protected:
  // Protected and not virtual, so nothing can be deleted through a NullPixels pointer; a surface's
  // life is governed by its reference count.
  ~NullPixels() = default;
};

// What every resource of a device shares: its device reference, bytes and pool.
class NullResource : public CountedObject {
 public:
  NullResource(NullDevice* device, u32 pool, u64 bytes);
  ~NullResource() override;
  NullSystem& System() const;
  u32 Serial() const { return serial_; }

 protected:
  // Counted, and released at the very end of this class's destructor, so derived destructors may
  // still call the device.
  NullDevice* device_;
  u32 pool_;

 private:
  // The amount returned to the system's budget on destruction, so it must equal what was charged
  // for this resource.
  u64 bytes_;
  u32 serial_;
};

class NullTexture final : public IGfxTexture, public NullResource {
 public:
  // The byte count serves the accounting alone; the storage is sized from the dimensions. The
  // level count is taken as given, so it must be settled before this call.
  NullTexture(NullDevice* device, u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool, u64 bytes)
      : NullResource(device, pool, bytes), width_(width), height_(height), usage_(usage), format_(format) {
    for (u32 level = 0; level < levels; ++level) {
      // Widened before the multiplication, so a large level does not overflow 32 bits.
      levels_.emplace_back(static_cast<size_t>(SurfacePitch(format, MipLevelSide(width, level))) *
                           MipLevelSide(height, level));
    }
    locked_.assign(levels, false);
  }
  ORVANTA_GFX_COUNTED

  static u64 Bytes(u32 width, u32 height, u32 levels, u32 format) {
    // Adds up the same products as the constructor allocates, in 64 bits, so the budget can be
    // checked before anything is built. A 4 by 4 texture of 32-bit pixels with three levels takes
    // 64 + 16 + 4 = 84 bytes.
    u64 bytes = 0;
    for (u32 level = 0; level < levels; ++level) {
      bytes += static_cast<u64>(SurfacePitch(format, MipLevelSide(width, level))) * MipLevelSide(height, level);
    }
    return bytes;
  }

  u32 GetLevelCount() override { return static_cast<u32>(levels_.size()); }
  GfxResult GetLevelDesc(u32 level, GfxSurfaceDesc* desc) override {
    if (System().Refused("GetLevelDesc")) return kGfxInvalidCall;
    if (level >= levels_.size() || desc == nullptr) return System().Note("GetLevelDesc", kGfxInvalidCall, Serial(), level);
    *desc = {format_, kResourceSurface, usage_, pool_, static_cast<u32>(levels_[level].size()),
             MipLevelSide(width_, level), MipLevelSide(height_, level)};
    return System().Note("GetLevelDesc", kGfxOk, Serial(), level);
  }
  GfxResult LockRect(u32 level, GfxLockedRect* locked, const GfxRect* rect, u32 flags) override {
    if (System().Refused("LockRect")) return kGfxInvalidCall;
    // The level is tested first because locked_[level] would otherwise read past the end. Locks
    // are kept per level, so two levels can be locked at once but one level cannot be locked
    // twice.
    if (level >= levels_.size() || locked == nullptr || locked_[level]) {
      return System().Note("LockRect", kGfxInvalidCall, Serial(), level, flags);
    }
    u8* start = RectStart(levels_[level], format_, MipLevelSide(width_, level), MipLevelSide(height_, level), rect);
    if (start == nullptr) return System().Note("LockRect", kGfxInvalidCall, Serial(), level, flags);
    // Marked after the rectangle check, so a refused rectangle does not leave the level locked.
    locked_[level] = true;
    locked->bits = start;
    // The distance between rows of the whole level, whatever the size of the locked rectangle.
    locked->pitch = static_cast<i32>(SurfacePitch(format_, MipLevelSide(width_, level)));
    return System().Note("LockRect", kGfxOk, Serial(), level, flags);
  }
  GfxResult UnlockRect(u32 level) override {
    if (System().Refused("UnlockRect")) return kGfxInvalidCall;
    if (level >= levels_.size() || !locked_[level]) return System().Note("UnlockRect", kGfxInvalidCall, Serial(), level);
    locked_[level] = false;
    return System().Note("UnlockRect", kGfxOk, Serial(), level);
  }
  GfxResult GetSurfaceLevel(u32 level, IGfxSurface** surface) override;
  ~NullTexture() override;

  bool IsRenderTarget() const { return (usage_ & kUsageRenderTarget) != 0; }
  // Does not check the level; surfaces made by GetSurfaceLevel pass one that was checked there.
  std::vector<u8>& LevelBytes(u32 level) { return levels_[level]; }
  GfxSurfaceDesc LevelDesc(u32 level) const {
    return {format_, kResourceSurface, usage_, pool_, static_cast<u32>(levels_[level].size()), MipLevelSide(width_, level),
            MipLevelSide(height_, level)};
  }

 private:
  u32 width_, height_, usage_, format_;
  // One vector per level, sized in the constructor. No method of this class resizes them
  // afterwards, so a locked pointer stays valid while the texture lives.
  std::vector<std::vector<u8>> levels_;
  std::vector<bool> locked_;
};

// Six faces of levels, each with real bytes.
class NullCubeTexture final : public IGfxCubeTexture, public NullResource {
 public:
  NullCubeTexture(NullDevice* device, u32 edge, u32 levels, u32 usage, u32 format, u32 pool, u64 bytes)
      : NullResource(device, pool, bytes), edge_(edge), usage_(usage), format_(format) {
    for (u32 face = 0; face < kCubeFaceCount; ++face) {
      for (u32 level = 0; level < levels; ++level) {
        const u32 side = MipLevelSide(edge, level);
        // Faces are square, so the one side gives both the row pitch and the row count.
        faces_[face].emplace_back(static_cast<size_t>(SurfacePitch(format, side)) * side);
      }
      locked_[face].assign(levels, false);
    }
  }
  ORVANTA_GFX_COUNTED

  static u64 Bytes(u32 edge, u32 levels, u32 format) { return NullTexture::Bytes(edge, edge, levels, format) * kCubeFaceCount; }

  u32 GetLevelCount() override { return static_cast<u32>(faces_[0].size()); }
  // Face 0 answers for all six, because the constructor gives every face the same level sizes.
  GfxResult GetLevelDesc(u32 level, GfxSurfaceDesc* desc) override {
    if (level >= GetLevelCount() || desc == nullptr) return kGfxInvalidCall;
    const u32 side = MipLevelSide(edge_, level);
    *desc = {format_, kResourceSurface, usage_, pool_, static_cast<u32>(faces_[0][level].size()), side, side};
    return kGfxOk;
  }
  GfxResult LockRect(u32 face, u32 level, GfxLockedRect* locked, const GfxRect* rect, u32 flags) override {
    if (System().Refused("LockRect")) return kGfxInvalidCall;
    // Face and level are both checked before they index locked_; each pair has its own lock.
    if (face >= kCubeFaceCount || level >= GetLevelCount() || locked == nullptr || locked_[face][level]) {
      // The face goes in the fourth slot, so serial, level and flags stay where a plain texture's
      // log entry has them.
      return System().Note("LockRect", kGfxInvalidCall, Serial(), level, flags, face);
    }
    const u32 side = MipLevelSide(edge_, level);
    u8* start = RectStart(faces_[face][level], format_, side, side, rect);
    if (start == nullptr) return System().Note("LockRect", kGfxInvalidCall, Serial(), level, flags, face);
    locked_[face][level] = true;
    locked->bits = start;
    locked->pitch = static_cast<i32>(SurfacePitch(format_, side));
    return System().Note("LockRect", kGfxOk, Serial(), level, flags, face);
  }
  GfxResult UnlockRect(u32 face, u32 level) override {
    if (System().Refused("UnlockRect")) return kGfxInvalidCall;
    if (face >= kCubeFaceCount || level >= GetLevelCount() || !locked_[face][level]) {
      // The 0 fills the flags slot, which keeps the face in the fourth place as in LockRect.
      return System().Note("UnlockRect", kGfxInvalidCall, Serial(), level, 0, face);
    }
    locked_[face][level] = false;
    return System().Note("UnlockRect", kGfxOk, Serial(), level, 0, face);
  }

 private:
  u32 edge_, usage_, format_;
  std::vector<std::vector<u8>> faces_[kCubeFaceCount];
  std::vector<bool> locked_[kCubeFaceCount];
};

// Vertex and index buffers differ only in their descriptions.
template <typename Interface>
class NullBuffer final : public Interface, public NullResource {
 public:
  NullBuffer(NullDevice* device, const GfxBufferDesc& desc)
      : NullResource(device, desc.pool, desc.size), desc_(desc), bytes_(desc.size) {}
  ~NullBuffer() override;
  ORVANTA_GFX_COUNTED

  u32 Size() const { return desc_.size; }
  const u8* Bytes() const { return bytes_.data(); }
  // Every format other than kFormatIndex32 counts as 2 bytes, so the answer has meaning for index
  // buffers alone.
  u32 IndexBytes() const { return desc_.format == kFormatIndex32 ? 4 : 2; }

  GfxResult GetDesc(GfxBufferDesc* desc) override {
    if (desc == nullptr) return kGfxInvalidCall;
    *desc = desc_;
    return kGfxOk;
  }
  GfxResult Lock(u32 offset, u32 size, u8** data, u32 flags) override {
    if (System().Refused("Lock")) return kGfxInvalidCall;
    // Size 0 asks for the rest of the buffer: with 100 bytes and offset 40 the length is 60. An
    // offset past the end skips the subtraction, which would wrap, and is refused below.
    const u32 length = size == 0 && offset <= desc_.size ? desc_.size - offset : size;
    // The offset is tested before the subtraction, and the length is compared with what remains
    // and not added to the offset, so neither step can wrap. An offset equal to the size with size
    // 0 passes with a length of 0.
    if (data == nullptr || locked_ || offset > desc_.size || length > desc_.size - offset) {
      // Logs the size as it was asked for, so a 0 stays 0 and not the length worked out from it.
      return System().Note("Lock", kGfxInvalidCall, Serial(), offset, size, flags);
    }
    locked_ = true;
    *data = bytes_.data() + offset;
    return System().Note("Lock", kGfxOk, Serial(), offset, size, flags);
  }
  GfxResult Unlock() override {
    if (System().Refused("Unlock")) return kGfxInvalidCall;
    if (!locked_) return System().Note("Unlock", kGfxInvalidCall, Serial());
    locked_ = false;
    return System().Note("Unlock", kGfxOk, Serial());
  }

 private:
  GfxBufferDesc desc_;
  // The buffer's storage; the base class has a private member of the same name that is merely a
  // count.
  std::vector<u8> bytes_;
  bool locked_ = false;
};
using NullVertexBuffer = NullBuffer<IGfxVertexBuffer>;
using NullIndexBuffer = NullBuffer<IGfxIndexBuffer>;

// Has no state of its own beyond the device link, so every back-buffer surface sees the same bytes
// and the same lock.
class NullBackBuffer final : public BackBufferSurface<NullDevice>, public NullPixels {
 public:
  using BackBufferSurface::BackBufferSurface;
  GfxResult LockRect(GfxLockedRect* locked, const GfxRect* rect, u32 flags) override;
  GfxResult UnlockRect() override;
  std::vector<u8>& PixelBytes() override;
  GfxSurfaceDesc PixelDesc() override;
};

// One level of a texture; it holds the texture.
class NullTextureSurface final : public TextureLevelSurface<NullTexture>, public NullPixels {
 public:
  using TextureLevelSurface::TextureLevelSurface;
  // The level is used unchecked; GetSurfaceLevel refuses one out of range before it makes a
  // surface.
  std::vector<u8>& PixelBytes() override { return texture_->LevelBytes(level_); }
  GfxSurfaceDesc PixelDesc() override { return texture_->LevelDesc(level_); }
};

}  // namespace platform::gfx::null_gfx
