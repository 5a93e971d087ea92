// Inside the graphics layer: what both back ends share. The adapters built from the display
// list, the format answers and capabilities of the GL back end (which the null fixture starts
// from), the object counting and the main-thread rule.
#pragma once

#include <atomic>
#include <vector>

#include "platform/display_devices.h"
#include "platform/gfx_device.h"

namespace platform::gfx {

struct GfxAdapter {
  GfxAdapterIdentifier identifier;
  GfxDisplayMode desktop;
  std::vector<GfxDisplayMode> modes;
};

// One adapter per display, named as the display list names it; modes from 640x480 up to the
// desktop at 16 and 32 bits with refresh 0, then the display's own modes, without repeats.
std::vector<GfxAdapter> AdaptersFromDisplays(const std::vector<DisplayDevice>& displays);
u32 DisplayFormatOfBits(u32 bitsPerPixel);

bool StandardBackBufferFormat(u32 format);
bool StandardDepthFormat(u32 format);
bool StandardTextureFormat(u32 format);
// CheckDeviceFormat of the GL back end: textures, depth surfaces and buffers it can make.
GfxResult StandardFormatAnswer(u32 usage, u32 resourceType, u32 format);
GfxCaps StandardCaps(bool fullScreenGamma);

// Bytes of a row of a texture level or surface: the format's packed pixels.
u32 SurfacePitch(u32 format, u32 width);
u32 MipLevelSide(u32 side, u32 level);
u32 FullMipChain(u32 width, u32 height);
// Null stands for the whole surface; right and bottom are exclusive.
bool RectInside(const GfxRect* rect, u32 width, u32 height);
// CopyRects' rectangles with their destinations; false when the formats differ or a
// rectangle falls outside the source or its destination outside dest.
struct GfxCopy {
  GfxRect source;
  GfxPoint to;
};
bool PlanCopyRects(const GfxSurfaceDesc& source, const GfxRect* rects, u32 count, const GfxSurfaceDesc& dest,
                   const GfxPoint* points, std::vector<GfxCopy>* copies);
// Whether every index of the list plus base falls in [low, high).
bool IndicesInRange(const u8* indices, u32 indexBytes, u64 count, u64 base, u64 low, u64 high);
// An indexed draw from buffers: every index within minIndex .. minIndex + vertexCount - 1, which
// count from the base vertex, and with the base vertex added inside the stream's vertices.
bool IndexedDrawInRange(const u8* indices, u32 indexBytes, u64 count, u64 base, u64 minIndex, u64 vertexCount,
                        u64 streamVertices);

// Counted base of every object of both back ends.
class CountedObject {
 public:
  CountedObject();
  virtual ~CountedObject();
  u32 AddReference() { return ++references_; }
  // Deletes the object at zero.
  u32 DropReference();

 private:
  u32 references_ = 1;
};

#define ORVANTA_GFX_COUNTED                                    \
  u32 AddRef() override { return AddReference(); }            \
  u32 Release() override { return DropReference(); }

// The back buffer as a surface: it holds its device; the back end locks it.
template <typename Device>
class BackBufferSurface : public IGfxSurface, public CountedObject {
 public:
  explicit BackBufferSurface(Device* device) : device_(device) { device_->AddRef(); }
  ~BackBufferSurface() override { device_->Release(); }
  ORVANTA_GFX_COUNTED
  GfxResult GetDesc(GfxSurfaceDesc* desc) override {
    if (desc == nullptr) return kGfxInvalidCall;
    const GfxPresentParameters& parameters = device_->Parameters();
    *desc = {parameters.backBufferFormat, kResourceSurface, kUsageRenderTarget, kPoolDefault,
             SurfacePitch(parameters.backBufferFormat, parameters.backBufferWidth) * parameters.backBufferHeight,
             parameters.backBufferWidth, parameters.backBufferHeight};
    return kGfxOk;
  }

 protected:
  Device* device_;
};

// One level of a texture as a surface: it holds the texture, which locks the level.
template <typename LevelTexture>
class TextureLevelSurface : public IGfxSurface, public CountedObject {
 public:
  TextureLevelSurface(LevelTexture* texture, u32 level) : texture_(texture), level_(level) { texture_->AddRef(); }
  ~TextureLevelSurface() override { texture_->Release(); }
  ORVANTA_GFX_COUNTED
  LevelTexture* Texture() const { return texture_; }
  u32 Level() const { return level_; }
  GfxResult GetDesc(GfxSurfaceDesc* desc) override {
    if (desc == nullptr) return kGfxInvalidCall;
    *desc = texture_->LevelDesc(level_);
    return kGfxOk;
  }
  GfxResult LockRect(GfxLockedRect* locked, const GfxRect* rect, u32 flags) override {
    return texture_->LockRect(level_, locked, rect, flags);
  }
  GfxResult UnlockRect() override { return texture_->UnlockRect(level_); }

 protected:
  LevelTexture* texture_;
  u32 level_;
};

// The device's depth buffer as a surface: described, never locked; it holds its device.
class DepthSurface final : public IGfxSurface, public CountedObject {
 public:
  DepthSurface(IGfxDevice* device, const GfxPresentParameters& parameters)
      : device_(device),
        desc_{parameters.autoDepthStencilFormat, kResourceSurface, kUsageDepthStencil, kPoolDefault, 0,
              parameters.backBufferWidth, parameters.backBufferHeight} {
    device_->AddRef();
  }
  ~DepthSurface() override { device_->Release(); }
  ORVANTA_GFX_COUNTED
  GfxResult GetDesc(GfxSurfaceDesc* desc) override {
    if (desc == nullptr) return kGfxInvalidCall;
    *desc = desc_;
    return kGfxOk;
  }
  GfxResult LockRect(GfxLockedRect*, const GfxRect*, u32) override { return kGfxInvalidCall; }
  GfxResult UnlockRect() override { return kGfxInvalidCall; }

 private:
  IGfxDevice* device_;
  GfxSurfaceDesc desc_;
};

}  // namespace platform::gfx
