// The null graphics back end: records each call with its result, keeps no state beyond what
// locks need (real bytes) and what its refusals check (scene, locks, live default-pool
// resources, the memory budget), and plays the fixture's faults.
#include "platform/gfx_null.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx_shader_check.h"
#include "platform/window.h"

namespace platform::gfx {
namespace {

class NullSystem;
class NullDevice;

// Where a rectangle of a pitched surface starts, or null when the rectangle is not inside it.
u8* RectStart(std::vector<u8>& bytes, u32 format, u32 width, u32 height, const GfxRect* rect) {
  const u32 pitch = SurfacePitch(format, width);
  if (!RectInside(rect, width, height)) return nullptr;
  if (rect == nullptr) return bytes.data();
  return bytes.data() + static_cast<size_t>(rect->top) * pitch + rect->left * (GetFormatBitsPerPixel(format) / 8);
}

// A surface whose bytes the device reads and writes directly: texture levels and the back
// buffer, packed rows, top row first.
class NullPixels {
 public:
  virtual std::vector<u8>& PixelBytes() = 0;
  virtual GfxSurfaceDesc PixelDesc() = 0;

 protected:
  ~NullPixels() = default;
};

class NullSystem final : public IGfxSystem, public CountedObject {
 public:
  explicit NullSystem(const NullGfxFixture& fixture) : fixture_(fixture) {}
  ORVANTA_GFX_COUNTED

  bool ShowsBackBuffer() const override { return fixture_.showsBackBuffer; }

  GfxResult Note(const char* name, GfxResult result, u32 a = 0, u32 b = 0, u32 c = 0, u32 d = 0) {
    if (fixture_.log != nullptr) fixture_.log->push_back({name, {a, b, c, d}, result});
    return result;
  }
  // Another thread's call is refused: the device belongs to the main thread.
  bool Refused(const char* name) {
    if (IsMainThread()) return false;
    Note(name, kGfxInvalidCall, 0xFFFFFFFF);
    return true;
  }
  void KeepDrawn(const void* vertices, u64 vertexBytes, const u16* indices, u64 indexCount) {
    if (fixture_.drawnVertices != nullptr) {
      const u8* bytes = static_cast<const u8*>(vertices);
      fixture_.drawnVertices->assign(bytes, bytes + vertexBytes);
    }
    if (fixture_.drawnIndices != nullptr) fixture_.drawnIndices->assign(indices, indices + indexCount);
  }
  const NullGfxFixture& Fixture() const { return fixture_; }
  u32 NextSerial() { return ++serial_; }
  bool Allocate(u64 bytes) {
    if (bytes > fixture_.memoryBudget || used_ > fixture_.memoryBudget - bytes) return false;
    used_ += bytes;
    return true;
  }
  void Free(u64 bytes) { used_ -= bytes; }
  GfxResult NextCooperativeLevel() {
    if (script_ >= fixture_.cooperativeScript.size()) return kGfxOk;
    return fixture_.cooperativeScript[script_++];
  }
  GfxResult FormatAnswer(u32 usage, u32 resourceType, u32 format) const {
    for (const NullFormatRule& rule : fixture_.formats) {
      if (rule.usage == usage && rule.resourceType == resourceType && rule.format == format) return kGfxOk;
    }
    return kGfxNotAvailable;
  }

  u32 GetAdapterCount() override {
    if (Refused("GetAdapterCount")) return 0;
    const u32 count = static_cast<u32>(fixture_.adapters.size());
    Note("GetAdapterCount", kGfxOk, count);
    return count;
  }
  GfxResult GetAdapterIdentifier(u32 adapter, u32 flags, GfxAdapterIdentifier* identifier) override {
    if (Refused("GetAdapterIdentifier")) return kGfxInvalidCall;
    if (adapter >= fixture_.adapters.size() || identifier == nullptr) {
      return Note("GetAdapterIdentifier", kGfxInvalidCall, adapter, flags);
    }
    *identifier = fixture_.adapters[adapter].identifier;
    return Note("GetAdapterIdentifier", kGfxOk, adapter, flags);
  }
  u32 GetAdapterModeCount(u32 adapter) override {
    if (Refused("GetAdapterModeCount")) return 0;
    const u32 count = adapter < fixture_.adapters.size() ? static_cast<u32>(fixture_.adapters[adapter].modes.size()) : 0;
    Note("GetAdapterModeCount", kGfxOk, adapter, count);
    return count;
  }
  GfxResult EnumAdapterModes(u32 adapter, u32 mode, GfxDisplayMode* out) override {
    if (Refused("EnumAdapterModes")) return kGfxInvalidCall;
    if (adapter >= fixture_.adapters.size() || mode >= fixture_.adapters[adapter].modes.size() || out == nullptr) {
      return Note("EnumAdapterModes", kGfxInvalidCall, adapter, mode);
    }
    *out = fixture_.adapters[adapter].modes[mode];
    return Note("EnumAdapterModes", kGfxOk, adapter, mode);
  }
  GfxResult GetAdapterDisplayMode(u32 adapter, GfxDisplayMode* out) override {
    if (Refused("GetAdapterDisplayMode")) return kGfxInvalidCall;
    if (adapter >= fixture_.adapters.size() || out == nullptr) return Note("GetAdapterDisplayMode", kGfxInvalidCall, adapter);
    *out = fixture_.adapters[adapter].desktop;
    return Note("GetAdapterDisplayMode", kGfxOk, adapter);
  }
  GfxResult CheckDeviceType(u32 adapter, u32 deviceType, u32 displayFormat, u32 backBufferFormat,
                            bool windowed) override {
    if (Refused("CheckDeviceType")) return kGfxInvalidCall;
    GfxResult result = kGfxNotAvailable;
    if (adapter >= fixture_.adapters.size()) {
      result = kGfxInvalidCall;
    } else if (deviceType == kDeviceHal) {
      const auto& formats = fixture_.backBufferFormats;
      if (std::find(formats.begin(), formats.end(), backBufferFormat) != formats.end()) result = kGfxOk;
    }
    return Note("CheckDeviceType", result, adapter, displayFormat, backBufferFormat, windowed ? 1 : 0);
  }
  GfxResult CheckDeviceFormat(u32 adapter, u32 deviceType, u32 adapterFormat, u32 usage, u32 resourceType,
                              u32 format) override {
    if (Refused("CheckDeviceFormat")) return kGfxInvalidCall;
    GfxResult result = kGfxNotAvailable;
    if (adapter >= fixture_.adapters.size()) {
      result = kGfxInvalidCall;
    } else if (deviceType == kDeviceHal) {
      result = FormatAnswer(usage, resourceType, format);
    }
    (void)adapterFormat;
    return Note("CheckDeviceFormat", result, usage, resourceType, format);
  }
  GfxResult GetDeviceCaps(u32 adapter, u32 deviceType, GfxCaps* caps) override {
    if (Refused("GetDeviceCaps")) return kGfxInvalidCall;
    if (adapter >= fixture_.adapters.size() || caps == nullptr) return Note("GetDeviceCaps", kGfxInvalidCall, adapter);
    const bool answered = deviceType == kDeviceHal || (deviceType == kDeviceRef && fixture_.referenceDevice);
    if (!answered || capsAnswered_ >= fixture_.deviceCapsAnswers) {
      return Note("GetDeviceCaps", kGfxNotAvailable, adapter, deviceType);
    }
    ++capsAnswered_;
    *caps = fixture_.caps;
    caps->adapterOrdinal = adapter;
    caps->deviceType = deviceType;
    return Note("GetDeviceCaps", kGfxOk, adapter, deviceType);
  }
  GfxResult CreateDevice(u32 adapter, u32 deviceType, WindowHandle focusWindow, u32 behaviorFlags,
                         GfxPresentParameters* parameters, IGfxDevice** device) override;

 private:
  NullGfxFixture fixture_;
  u32 serial_ = 0;
  u64 used_ = 0;
  size_t script_ = 0;
  u32 capsAnswered_ = 0;
};

// What every resource of a device shares: its device reference, bytes and pool.
class NullResource : public CountedObject {
 public:
  NullResource(NullDevice* device, u32 pool, u64 bytes);
  ~NullResource() override;
  NullSystem& System() const;
  u32 Serial() const { return serial_; }

 protected:
  NullDevice* device_;
  u32 pool_;

 private:
  u64 bytes_;
  u32 serial_;
};

class NullTexture final : public IGfxTexture, public NullResource {
 public:
  NullTexture(NullDevice* device, u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool, u64 bytes)
      : NullResource(device, pool, bytes), width_(width), height_(height), usage_(usage), format_(format) {
    for (u32 level = 0; level < levels; ++level) {
      levels_.emplace_back(static_cast<size_t>(SurfacePitch(format, MipLevelSide(width, level))) *
                           MipLevelSide(height, level));
    }
    locked_.assign(levels, false);
  }
  ORVANTA_GFX_COUNTED

  static u64 Bytes(u32 width, u32 height, u32 levels, u32 format) {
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
    if (level >= levels_.size() || locked == nullptr || locked_[level]) {
      return System().Note("LockRect", kGfxInvalidCall, Serial(), level, flags);
    }
    u8* start = RectStart(levels_[level], format_, MipLevelSide(width_, level), MipLevelSide(height_, level), rect);
    if (start == nullptr) return System().Note("LockRect", kGfxInvalidCall, Serial(), level, flags);
    locked_[level] = true;
    locked->bits = start;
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
  std::vector<u8>& LevelBytes(u32 level) { return levels_[level]; }
  GfxSurfaceDesc LevelDesc(u32 level) const {
    return {format_, kResourceSurface, usage_, pool_, static_cast<u32>(levels_[level].size()), MipLevelSide(width_, level),
            MipLevelSide(height_, level)};
  }

 private:
  u32 width_, height_, usage_, format_;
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
        faces_[face].emplace_back(static_cast<size_t>(SurfacePitch(format, side)) * side);
      }
      locked_[face].assign(levels, false);
    }
  }
  ORVANTA_GFX_COUNTED

  static u64 Bytes(u32 edge, u32 levels, u32 format) { return NullTexture::Bytes(edge, edge, levels, format) * kCubeFaceCount; }

  u32 GetLevelCount() override { return static_cast<u32>(faces_[0].size()); }
  GfxResult GetLevelDesc(u32 level, GfxSurfaceDesc* desc) override {
    if (level >= GetLevelCount() || desc == nullptr) return kGfxInvalidCall;
    const u32 side = MipLevelSide(edge_, level);
    *desc = {format_, kResourceSurface, usage_, pool_, static_cast<u32>(faces_[0][level].size()), side, side};
    return kGfxOk;
  }
  GfxResult LockRect(u32 face, u32 level, GfxLockedRect* locked, const GfxRect* rect, u32 flags) override {
    if (System().Refused("LockRect")) return kGfxInvalidCall;
    if (face >= kCubeFaceCount || level >= GetLevelCount() || locked == nullptr || locked_[face][level]) {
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
  u32 IndexBytes() const { return desc_.format == kFormatIndex32 ? 4 : 2; }

  GfxResult GetDesc(GfxBufferDesc* desc) override {
    if (desc == nullptr) return kGfxInvalidCall;
    *desc = desc_;
    return kGfxOk;
  }
  GfxResult Lock(u32 offset, u32 size, u8** data, u32 flags) override {
    if (System().Refused("Lock")) return kGfxInvalidCall;
    const u32 length = size == 0 && offset <= desc_.size ? desc_.size - offset : size;
    if (data == nullptr || locked_ || offset > desc_.size || length > desc_.size - offset) {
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
  std::vector<u8> bytes_;
  bool locked_ = false;
};
using NullVertexBuffer = NullBuffer<IGfxVertexBuffer>;
using NullIndexBuffer = NullBuffer<IGfxIndexBuffer>;

class NullBackBuffer final : public BackBufferSurface<NullDevice>, public NullPixels {
 public:
  using BackBufferSurface::BackBufferSurface;
  GfxResult LockRect(GfxLockedRect* locked, const GfxRect* rect, u32 flags) override;
  GfxResult UnlockRect() override;
  std::vector<u8>& PixelBytes() override;
  GfxSurfaceDesc PixelDesc() override {
    GfxSurfaceDesc desc;
    GetDesc(&desc);
    return desc;
  }
};

// One level of a texture; it holds the texture.
class NullTextureSurface final : public TextureLevelSurface<NullTexture>, public NullPixels {
 public:
  using TextureLevelSurface::TextureLevelSurface;
  std::vector<u8>& PixelBytes() override { return texture_->LevelBytes(level_); }
  GfxSurfaceDesc PixelDesc() override { return texture_->LevelDesc(level_); }
};

class NullDevice final : public IGfxDevice, public CountedObject {
 public:
  NullDevice(NullSystem* system, u32 adapter, const GfxPresentParameters& parameters)
      : system_(system), adapter_(adapter) {
    system_->AddRef();
    ApplyParameters(parameters);
  }
  ~NullDevice() override { system_->Release(); }
  ORVANTA_GFX_COUNTED

  NullSystem& System() { return *system_; }
  void Track(u32 pool, int step) {
    if (pool == kPoolDefault) defaultPoolLive_ += step;
  }
  std::vector<u8>& BackBufferBytes() { return backBuffer_; }
  const GfxPresentParameters& Parameters() const { return parameters_; }
  bool backBufferLocked = false;

  GfxResult TestCooperativeLevel() override {
    if (system_->Refused("TestCooperativeLevel")) return kGfxInvalidCall;
    return system_->Note("TestCooperativeLevel", system_->NextCooperativeLevel());
  }
  GfxResult Reset(GfxPresentParameters* parameters) override {
    if (system_->Refused("Reset")) return kGfxInvalidCall;
    if (parameters == nullptr || inScene_ || defaultPoolLive_ > 0 || backBufferLocked) {
      return system_->Note("Reset", kGfxInvalidCall, defaultPoolLive_);
    }
    if (system_->Fixture().failReset) return system_->Note("Reset", kGfxDeviceLost);
    target_ = nullptr;
    depthOn_ = true;
    ApplyParameters(*parameters);
    return system_->Note("Reset", kGfxOk, parameters_.backBufferWidth, parameters_.backBufferHeight,
                         parameters_.backBufferFormat);
  }
  GfxResult GetDeviceCaps(GfxCaps* caps) override {
    return system_->GetDeviceCaps(adapter_, kDeviceHal, caps);
  }
  GfxResult BeginScene() override {
    if (system_->Refused("BeginScene")) return kGfxInvalidCall;
    if (inScene_) return system_->Note("BeginScene", kGfxInvalidCall);
    inScene_ = true;
    return system_->Note("BeginScene", kGfxOk);
  }
  GfxResult EndScene() override {
    if (system_->Refused("EndScene")) return kGfxInvalidCall;
    if (!inScene_) return system_->Note("EndScene", kGfxInvalidCall);
    inScene_ = false;
    return system_->Note("EndScene", kGfxOk);
  }
  GfxResult Clear(u32 count, const GfxRect* rects, u32 flags, u32 color, float z, u32 stencil) override {
    if (system_->Refused("Clear")) return kGfxInvalidCall;
    (void)z;
    (void)stencil;
    return system_->Note("Clear", count > 0 && rects == nullptr ? kGfxInvalidCall : kGfxOk, count, flags, color);
  }
  GfxResult Present(const GfxRect*, const GfxRect*, WindowHandle window, const void*) override {
    if (system_->Refused("Present")) return kGfxInvalidCall;
    const GfxResult result = inScene_ ? kGfxInvalidCall : system_->Fixture().failPresent ? kGfxDeviceLost : kGfxOk;
    // The window counts the present, as it counts what any back end shows in it.
    if (result == kGfxOk) PresentWindow(window != 0 ? window : parameters_.deviceWindow);
    return system_->Note("Present", result, window);
  }
  GfxResult GetBackBuffer(u32 index, u32 type, IGfxSurface** surface) override {
    if (system_->Refused("GetBackBuffer")) return kGfxInvalidCall;
    if (index != 0 || surface == nullptr) return system_->Note("GetBackBuffer", kGfxInvalidCall, index, type);
    *surface = new NullBackBuffer(this);
    return system_->Note("GetBackBuffer", kGfxOk, index, type);
  }
  GfxResult GetRenderTarget(IGfxSurface** surface) override {
    if (system_->Refused("GetRenderTarget")) return kGfxInvalidCall;
    if (surface == nullptr) return system_->Note("GetRenderTarget", kGfxInvalidCall);
    if (target_ != nullptr)
      *surface = new NullTextureSurface(target_, 0);
    else
      *surface = new NullBackBuffer(this);
    return system_->Note("GetRenderTarget", kGfxOk, target_ != nullptr ? target_->Serial() : 0);
  }
  GfxResult GetDepthStencilSurface(IGfxSurface** surface) override {
    if (system_->Refused("GetDepthStencilSurface")) return kGfxInvalidCall;
    if (surface == nullptr) return system_->Note("GetDepthStencilSurface", kGfxInvalidCall);
    if (!parameters_.enableAutoDepthStencil) return system_->Note("GetDepthStencilSurface", kGfxNotAvailable);
    *surface = new DepthSurface(this, parameters_);
    return system_->Note("GetDepthStencilSurface", kGfxOk);
  }
  GfxResult SetRenderTarget(IGfxSurface* target, IGfxSurface* depth) override;
  GfxResult CopyRects(IGfxSurface* source, const GfxRect* rects, u32 count, IGfxSurface* dest,
                      const GfxPoint* points) override;

  GfxResult SetViewport(const GfxViewport* viewport) override {
    if (system_->Refused("SetViewport")) return kGfxInvalidCall;
    if (viewport == nullptr) return system_->Note("SetViewport", kGfxInvalidCall);
    return system_->Note("SetViewport", kGfxOk, viewport->x, viewport->y, viewport->width, viewport->height);
  }
  GfxResult GetViewport(GfxViewport*) override { return system_->Note("GetViewport", kGfxInvalidCall); }
  GfxResult SetTransform(u32 state, const GfxMatrix* matrix) override {
    if (system_->Refused("SetTransform")) return kGfxInvalidCall;
    if (matrix != nullptr && system_->Fixture().transforms != nullptr) (*system_->Fixture().transforms)[state] = *matrix;
    return system_->Note("SetTransform", matrix == nullptr ? kGfxInvalidCall : kGfxOk, state);
  }
  GfxResult GetTransform(u32 state, GfxMatrix*) override { return system_->Note("GetTransform", kGfxInvalidCall, state); }
  GfxResult SetRenderState(u32 state, u32 value) override {
    if (system_->Refused("SetRenderState")) return kGfxInvalidCall;
    if (state == kRsSoftwareVertexProcessing) software_ = value != 0;
    return system_->Note("SetRenderState", state < kRsStateCount ? kGfxOk : kGfxInvalidCall, state, value);
  }
  GfxResult GetRenderState(u32 state, u32*) override { return system_->Note("GetRenderState", kGfxInvalidCall, state); }
  GfxResult SetTextureStageState(u32 stage, u32 type, u32 value) override {
    if (system_->Refused("SetTextureStageState")) return kGfxInvalidCall;
    const bool valid = stage < kMaxTextureStages && type < kTssStateCount;
    return system_->Note("SetTextureStageState", valid ? kGfxOk : kGfxInvalidCall, stage, type, value);
  }
  GfxResult GetTextureStageState(u32 stage, u32 type, u32*) override {
    return system_->Note("GetTextureStageState", kGfxInvalidCall, stage, type);
  }
  GfxResult SetTexture(u32 stage, IGfxBaseTexture* texture) override {
    if (system_->Refused("SetTexture")) return kGfxInvalidCall;
    const auto* resource = dynamic_cast<NullResource*>(texture);
    const u32 serial = resource != nullptr ? resource->Serial() : 0;
    const bool valid = stage < kMaxTextureStages && (texture == nullptr || resource != nullptr);
    return system_->Note("SetTexture", valid ? kGfxOk : kGfxInvalidCall, stage, serial,
                         texture != nullptr ? texture->GetType() : 0);
  }

  GfxResult CreateTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool,
                          IGfxTexture** texture) override {
    if (system_->Refused("CreateTexture")) return kGfxInvalidCall;
    const bool target = (usage & kUsageRenderTarget) != 0;
    if (texture == nullptr || width == 0 || height == 0 || pool > kPoolScratch ||
        system_->FormatAnswer(usage, kResourceTexture, format) != kGfxOk ||
        (target && (pool != kPoolDefault || levels > 1))) {
      return system_->Note("CreateTexture", kGfxInvalidCall, width, height, format, pool);
    }
    const u32 chain = FullMipChain(width, height);
    if (levels == 0 || levels > chain) levels = target ? 1 : chain;
    const u64 bytes = NullTexture::Bytes(width, height, levels, format);
    if (!system_->Allocate(bytes)) return system_->Note("CreateTexture", kGfxOutOfVideoMemory, width, height, format, pool);
    *texture = new NullTexture(this, width, height, levels, usage, format, pool, bytes);
    return system_->Note("CreateTexture", kGfxOk, width, height, format, pool);
  }
  GfxResult CreateCubeTexture(u32 edge, u32 levels, u32 usage, u32 format, u32 pool,
                              IGfxCubeTexture** texture) override {
    if (system_->Refused("CreateCubeTexture")) return kGfxInvalidCall;
    if (texture == nullptr || edge == 0 || pool > kPoolScratch || (usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0 ||
        system_->FormatAnswer(usage, kResourceCubeTexture, format) != kGfxOk) {
      return system_->Note("CreateCubeTexture", kGfxInvalidCall, edge, levels, format, pool);
    }
    const u32 chain = FullMipChain(edge, edge);
    if (levels == 0 || levels > chain) levels = chain;
    const u64 bytes = NullCubeTexture::Bytes(edge, levels, format);
    if (!system_->Allocate(bytes)) return system_->Note("CreateCubeTexture", kGfxOutOfVideoMemory, edge, levels, format, pool);
    *texture = new NullCubeTexture(this, edge, levels, usage, format, pool, bytes);
    return system_->Note("CreateCubeTexture", kGfxOk, edge, levels, format, pool);
  }
  GfxResult CreateVertexBuffer(u32 length, u32 usage, u32 fvf, u32 pool, IGfxVertexBuffer** buffer) override {
    if (system_->Refused("CreateVertexBuffer")) return kGfxInvalidCall;
    if (buffer == nullptr || length == 0 || pool > kPoolScratch) {
      return system_->Note("CreateVertexBuffer", kGfxInvalidCall, length, usage, fvf, pool);
    }
    if (!system_->Allocate(length)) return system_->Note("CreateVertexBuffer", kGfxOutOfVideoMemory, length, usage, fvf, pool);
    *buffer = new NullVertexBuffer(this, {kFormatUnknown, kResourceVertexBuffer, usage, pool, length, fvf});
    return system_->Note("CreateVertexBuffer", kGfxOk, length, usage, fvf, pool);
  }
  GfxResult CreateIndexBuffer(u32 length, u32 usage, u32 format, u32 pool, IGfxIndexBuffer** buffer) override {
    if (system_->Refused("CreateIndexBuffer")) return kGfxInvalidCall;
    if (buffer == nullptr || length == 0 || pool > kPoolScratch ||
        (format != kFormatIndex16 && format != kFormatIndex32)) {
      return system_->Note("CreateIndexBuffer", kGfxInvalidCall, length, usage, format, pool);
    }
    if (!system_->Allocate(length)) return system_->Note("CreateIndexBuffer", kGfxOutOfVideoMemory, length, usage, format, pool);
    *buffer = new NullIndexBuffer(this, {format, kResourceIndexBuffer, usage, pool, length, 0});
    return system_->Note("CreateIndexBuffer", kGfxOk, length, usage, format, pool);
  }

  GfxResult SetVertexShader(u32 handle) override {
    if (system_->Refused("SetVertexShader")) return kGfxInvalidCall;
    const bool known = (handle & 1) == 0 || std::find(shaders_.begin(), shaders_.end(), handle) != shaders_.end();
    return system_->Note("SetVertexShader", known ? kGfxOk : kGfxInvalidCall, handle);
  }
  GfxResult GetVertexShader(u32*) override { return system_->Note("GetVertexShader", kGfxInvalidCall); }
  GfxResult CreateVertexShader(const u32* declaration, const u32* function, u32* handle, u32 usage) override {
    if (system_->Refused("CreateVertexShader")) return kGfxInvalidCall;
    std::vector<GfxVertexElement> elements;
    u32 stride = 0;
    if (handle == nullptr || !ReadDeclaration(declaration, &elements, &stride) ||
        (function != nullptr && !ShaderAccepted(function, true))) {
      return system_->Note("CreateVertexShader", kGfxInvalidCall, 0, function != nullptr ? 1 : 0, usage);
    }
    *handle = (system_->NextSerial() << 1) | 1;
    shaders_.push_back(*handle);
    return system_->Note("CreateVertexShader", kGfxOk, *handle, function != nullptr ? 1 : 0, usage);
  }
  GfxResult DeleteVertexShader(u32 handle) override {
    if (system_->Refused("DeleteVertexShader")) return kGfxInvalidCall;
    auto found = std::find(shaders_.begin(), shaders_.end(), handle);
    if (found == shaders_.end()) return system_->Note("DeleteVertexShader", kGfxInvalidCall, handle);
    shaders_.erase(found);
    return system_->Note("DeleteVertexShader", kGfxOk, handle);
  }
  GfxResult SetVertexShaderConstant(u32 reg, const void* data, u32 count) override {
    if (system_->Refused("SetVertexShaderConstant")) return kGfxInvalidCall;
    const bool valid = data != nullptr && reg + count <= system_->Fixture().caps.maxVertexShaderConst;
    if (valid) KeepConstants(system_->Fixture().vertexConstants, kGlslVertexConstants, reg, data, count);
    return system_->Note("SetVertexShaderConstant", valid ? kGfxOk : kGfxInvalidCall, reg, count);
  }
  GfxResult CreatePixelShader(const u32* function, u32* handle) override {
    if (system_->Refused("CreatePixelShader")) return kGfxInvalidCall;
    if (handle == nullptr || function == nullptr || !ShaderAccepted(function, false)) {
      return system_->Note("CreatePixelShader", kGfxInvalidCall);
    }
    // Pixel handles are even serials, so they never pass for vertex shader handles.
    *handle = system_->NextSerial() << 1;
    pixelShaders_.push_back(*handle);
    return system_->Note("CreatePixelShader", kGfxOk, *handle);
  }
  GfxResult DeletePixelShader(u32 handle) override {
    if (system_->Refused("DeletePixelShader")) return kGfxInvalidCall;
    auto found = std::find(pixelShaders_.begin(), pixelShaders_.end(), handle);
    if (found == pixelShaders_.end()) return system_->Note("DeletePixelShader", kGfxInvalidCall, handle);
    pixelShaders_.erase(found);
    return system_->Note("DeletePixelShader", kGfxOk, handle);
  }
  GfxResult SetPixelShader(u32 handle) override {
    if (system_->Refused("SetPixelShader")) return kGfxInvalidCall;
    return system_->Note("SetPixelShader", KnownPixelShader(handle) ? kGfxOk : kGfxInvalidCall, handle);
  }
  GfxResult SetPixelShaderConstant(u32 reg, const void* data, u32 count) override {
    if (system_->Refused("SetPixelShaderConstant")) return kGfxInvalidCall;
    const bool valid = data != nullptr && reg + count <= kGlslPixelConstants;
    if (valid) KeepConstants(system_->Fixture().pixelConstants, kGlslPixelConstants, reg, data, count);
    return system_->Note("SetPixelShaderConstant", valid ? kGfxOk : kGfxInvalidCall, reg, count);
  }
  GfxResult ValidateShaders(u32 vertexShader, u32 pixelShader) override {
    if (system_->Refused("ValidateShaders")) return kGfxInvalidCall;
    const bool known = ((vertexShader & 1) == 0 ||
                        std::find(shaders_.begin(), shaders_.end(), vertexShader) != shaders_.end()) &&
                       KnownPixelShader(pixelShader);
    return system_->Note("ValidateShaders", known ? kGfxOk : kGfxInvalidCall, vertexShader, pixelShader);
  }

  GfxResult SetStreamSource(u32 stream, IGfxVertexBuffer* buffer, u32 stride) override {
    if (system_->Refused("SetStreamSource")) return kGfxInvalidCall;
    if (stream != 0) return system_->Note("SetStreamSource", kGfxInvalidCall, stream);
    stream_ = static_cast<NullVertexBuffer*>(buffer);
    stride_ = stride;
    return system_->Note("SetStreamSource", kGfxOk, stream, stream_ != nullptr ? stream_->Serial() : 0, stride);
  }
  GfxResult SetIndices(IGfxIndexBuffer* buffer, u32 baseVertexIndex) override {
    if (system_->Refused("SetIndices")) return kGfxInvalidCall;
    indices_ = static_cast<NullIndexBuffer*>(buffer);
    baseVertex_ = baseVertexIndex;
    return system_->Note("SetIndices", kGfxOk, indices_ != nullptr ? indices_->Serial() : 0, baseVertexIndex);
  }
  GfxResult DrawPrimitive(u32 primitive, u32 startVertex, u32 primitiveCount) override {
    if (system_->Refused("DrawPrimitive")) return kGfxInvalidCall;
    const u64 end = static_cast<u64>(startVertex) + PrimitiveVertexCount(primitive, primitiveCount);
    const bool valid = inScene_ && stream_ != nullptr && stride_ > 0 && primitiveCount > 0 &&
                       end <= stream_->Size() / stride_;
    return system_->Note("DrawPrimitive", valid ? kGfxOk : kGfxInvalidCall, primitive, startVertex, primitiveCount);
  }
  GfxResult DrawIndexedPrimitive(u32 primitive, u32 minIndex, u32 vertexCount, u32 startIndex,
                                 u32 primitiveCount) override {
    if (system_->Refused("DrawIndexedPrimitive")) return kGfxInvalidCall;
    bool valid = inScene_ && stream_ != nullptr && indices_ != nullptr && stride_ > 0 && primitiveCount > 0;
    if (valid) {
      const u32 indexBytes = indices_->IndexBytes();
      const u64 count = PrimitiveVertexCount(primitive, primitiveCount);
      valid = (static_cast<u64>(startIndex) + count) * indexBytes <= indices_->Size() &&
              IndexedDrawInRange(indices_->Bytes() + static_cast<size_t>(startIndex) * indexBytes, indexBytes, count,
                                 baseVertex_, minIndex, vertexCount, stream_->Size() / stride_);
    }
    return system_->Note("DrawIndexedPrimitive", valid ? kGfxOk : kGfxInvalidCall, primitive, vertexCount,
                         startIndex, primitiveCount);
  }
  GfxResult DrawPrimitiveUP(u32 primitive, u32 primitiveCount, const void* vertices, u32 stride) override {
    if (system_->Refused("DrawPrimitiveUP")) return kGfxInvalidCall;
    const bool valid = inScene_ && vertices != nullptr && stride > 0 && primitiveCount > 0 &&
                       PrimitiveVertexCount(primitive, primitiveCount) > 0;
    if (valid) system_->KeepDrawn(vertices, PrimitiveVertexCount(primitive, primitiveCount) * stride, nullptr, 0);
    return system_->Note("DrawPrimitiveUP", valid ? kGfxOk : kGfxInvalidCall, primitive, primitiveCount, stride);
  }
  GfxResult DrawIndexedPrimitiveUP(u32 primitive, u32 minIndex, u32 vertexCount, u32 primitiveCount,
                                   const void* indices, u32 indexFormat, const void* vertices, u32 stride) override {
    if (system_->Refused("DrawIndexedPrimitiveUP")) return kGfxInvalidCall;
    const u32 indexBytes = indexFormat == kFormatIndex32 ? 4 : 2;
    const u64 count = PrimitiveVertexCount(primitive, primitiveCount);
    const bool valid = inScene_ && indices != nullptr && vertices != nullptr && stride > 0 && count > 0 &&
                       (indexFormat == kFormatIndex16 || indexFormat == kFormatIndex32) &&
                       IndicesInRange(static_cast<const u8*>(indices), indexBytes, count, 0, minIndex,
                                    static_cast<u64>(minIndex) + vertexCount);
    if (valid && indexFormat == kFormatIndex16)
      system_->KeepDrawn(vertices, u64(vertexCount) * stride, static_cast<const u16*>(indices), count);
    return system_->Note("DrawIndexedPrimitiveUP", valid ? kGfxOk : kGfxInvalidCall, primitive, vertexCount,
                         primitiveCount, stride);
  }

  GfxResult SetLight(u32 index, const GfxLight* light) override {
    if (system_->Refused("SetLight")) return kGfxInvalidCall;
    if (light != nullptr && system_->Fixture().lights != nullptr) (*system_->Fixture().lights)[index] = *light;
    return system_->Note("SetLight", light != nullptr ? kGfxOk : kGfxInvalidCall, index,
                         light != nullptr ? light->type : 0);
  }
  GfxResult LightEnable(u32 index, bool enable) override {
    if (system_->Refused("LightEnable")) return kGfxInvalidCall;
    return system_->Note("LightEnable", kGfxOk, index, enable ? 1 : 0);
  }
  GfxResult SetMaterial(const GfxMaterial* material) override {
    if (system_->Refused("SetMaterial")) return kGfxInvalidCall;
    if (material != nullptr && system_->Fixture().material != nullptr) *system_->Fixture().material = *material;
    return system_->Note("SetMaterial", material != nullptr ? kGfxOk : kGfxInvalidCall);
  }
  void SetGammaRamp(u32 flags, const GfxGammaRamp* ramp) override {
    if (system_->Refused("SetGammaRamp")) return;
    system_->Note("SetGammaRamp", ramp != nullptr ? kGfxOk : kGfxInvalidCall, flags,
                  ramp != nullptr ? ramp->red[255] : 0, ramp != nullptr ? ramp->green[255] : 0,
                  ramp != nullptr ? ramp->blue[255] : 0);
  }
  void GetGammaRamp(GfxGammaRamp* ramp) override {
    if (system_->Refused("GetGammaRamp")) return;
    // The identity ramp: no state is kept, so the device always reads as uncalibrated.
    if (ramp != nullptr) {
      for (u32 i = 0; i < 256; ++i) ramp->red[i] = ramp->green[i] = ramp->blue[i] = static_cast<u16>(i * 257);
    }
    system_->Note("GetGammaRamp", ramp != nullptr ? kGfxOk : kGfxInvalidCall);
  }
  void SetCursorPosition(i32 x, i32 y, u32 flags) override {
    if (system_->Refused("SetCursorPosition")) return;
    system_->Note("SetCursorPosition", kGfxOk, static_cast<u32>(x), static_cast<u32>(y), flags);
  }
  bool ShowCursor(bool show) override {
    if (system_->Refused("ShowCursor")) return false;
    system_->Note("ShowCursor", kGfxOk, show ? 1 : 0);
    return false;
  }

  // A released buffer unbinds itself, so the device never draws from a freed one; a released
  // target gives the back buffer back.
  void Forget(const void* resource) {
    if (resource == stream_) stream_ = nullptr;
    if (resource == indices_) indices_ = nullptr;
    if (resource == target_) target_ = nullptr;
  }

 private:
  void ApplyParameters(const GfxPresentParameters& parameters) {
    parameters_ = parameters;
    if (parameters_.windowed) {
      Rect client;
      const bool known = parameters_.deviceWindow != 0 && GetClientRect(parameters_.deviceWindow, &client);
      if (parameters_.backBufferWidth == 0) parameters_.backBufferWidth = known && client.Width() > 0 ? client.Width() : 640;
      if (parameters_.backBufferHeight == 0) parameters_.backBufferHeight = known && client.Height() > 0 ? client.Height() : 480;
    }
    backBuffer_.assign(static_cast<size_t>(SurfacePitch(parameters_.backBufferFormat, parameters_.backBufferWidth)) *
                           parameters_.backBufferHeight, 0);
    const std::vector<u8>& fill = system_->Fixture().backBufferBytes;
    std::copy_n(fill.begin(), std::min(fill.size(), backBuffer_.size()), backBuffer_.begin());
  }

  NullSystem* system_;
  u32 adapter_;
  GfxPresentParameters parameters_;
  std::vector<u8> backBuffer_;
  bool inScene_ = false;
  u32 defaultPoolLive_ = 0;
  // Parsing, translation and the caps are all a null device checks of a shader.
  bool ShaderAccepted(const u32* function, bool vertex) {
    const GfxCaps& caps = system_->Fixture().caps;
    ShaderGlsl glsl;
    std::string reason;
    return CheckShaderFunction(function, vertex, vertex ? caps.vertexShaderVersion : caps.pixelShaderVersion,
                               software_, &glsl, &reason);
  }
  static void KeepConstants(std::vector<float>* kept, u32 registers, u32 reg, const void* data, u32 count) {
    if (kept == nullptr || reg + count > registers) return;
    kept->resize(registers * 4);
    std::memcpy(kept->data() + reg * 4, data, count * 4 * sizeof(float));
  }
  bool KnownPixelShader(u32 handle) const {
    return handle == 0 || std::find(pixelShaders_.begin(), pixelShaders_.end(), handle) != pixelShaders_.end();
  }

  std::vector<u32> shaders_;
  std::vector<u32> pixelShaders_;
  bool software_ = false;
  NullVertexBuffer* stream_ = nullptr;
  u32 stride_ = 0;
  NullIndexBuffer* indices_ = nullptr;
  u32 baseVertex_ = 0;
  // Not held: a texture that goes away while it is the target forgets itself here.
  NullTexture* target_ = nullptr;
  bool depthOn_ = true;
};

NullTexture::~NullTexture() { device_->Forget(this); }

GfxResult NullTexture::GetSurfaceLevel(u32 level, IGfxSurface** surface) {
  if (System().Refused("GetSurfaceLevel")) return kGfxInvalidCall;
  if (level >= levels_.size() || surface == nullptr) return System().Note("GetSurfaceLevel", kGfxInvalidCall, Serial(), level);
  *surface = new NullTextureSurface(this, level);
  return System().Note("GetSurfaceLevel", kGfxOk, Serial(), level);
}

GfxResult NullDevice::SetRenderTarget(IGfxSurface* target, IGfxSurface* depth) {
  if (system_->Refused("SetRenderTarget")) return kGfxInvalidCall;
  auto* level = dynamic_cast<NullTextureSurface*>(target);
  const bool backBuffer = dynamic_cast<NullBackBuffer*>(target) != nullptr;
  const bool validTarget = target == nullptr || backBuffer ||
                           (level != nullptr && level->Level() == 0 && level->Texture()->IsRenderTarget());
  const bool validDepth = depth == nullptr || dynamic_cast<DepthSurface*>(depth) != nullptr;
  if (!validTarget || !validDepth || backBufferLocked) {
    return system_->Note("SetRenderTarget", kGfxInvalidCall, level != nullptr ? level->Texture()->Serial() : 0);
  }
  if (backBuffer) target_ = nullptr;
  if (level != nullptr) target_ = level->Texture();
  depthOn_ = depth != nullptr;
  const GfxSurfaceDesc desc =
      target_ != nullptr ? target_->LevelDesc(0)
                         : GfxSurfaceDesc{parameters_.backBufferFormat, kResourceSurface, kUsageRenderTarget, kPoolDefault, 0,
                                          parameters_.backBufferWidth, parameters_.backBufferHeight};
  return system_->Note("SetRenderTarget", kGfxOk, target_ != nullptr ? target_->Serial() : 0, depthOn_ ? 1 : 0,
                       desc.width, desc.height);
}

GfxResult NullDevice::CopyRects(IGfxSurface* source, const GfxRect* rects, u32 count, IGfxSurface* dest,
                                const GfxPoint* points) {
  if (system_->Refused("CopyRects")) return kGfxInvalidCall;
  auto* from = dynamic_cast<NullPixels*>(source);
  auto* to = dynamic_cast<NullPixels*>(dest);
  std::vector<GfxCopy> copies;
  if (from == nullptr || to == nullptr || !PlanCopyRects(from->PixelDesc(), rects, count, to->PixelDesc(), points, &copies)) {
    return system_->Note("CopyRects", kGfxInvalidCall, count);
  }
  const GfxSurfaceDesc fromDesc = from->PixelDesc(), toDesc = to->PixelDesc();
  const u32 pixelBytes = GetFormatBitsPerPixel(fromDesc.format) / 8;
  const u32 fromPitch = SurfacePitch(fromDesc.format, fromDesc.width), toPitch = SurfacePitch(toDesc.format, toDesc.width);
  std::vector<u8>& fromBytes = from->PixelBytes();
  std::vector<u8>& toBytes = to->PixelBytes();
  for (const GfxCopy& copy : copies) {
    const u32 rowBytes = static_cast<u32>(copy.source.right - copy.source.left) * pixelBytes;
    for (i32 row = 0; row < copy.source.bottom - copy.source.top; ++row) {
      // memmove: a surface may be copied onto itself.
      std::memmove(toBytes.data() + static_cast<size_t>(copy.to.y + row) * toPitch + copy.to.x * pixelBytes,
                   fromBytes.data() + static_cast<size_t>(copy.source.top + row) * fromPitch + copy.source.left * pixelBytes,
                   rowBytes);
    }
  }
  return system_->Note("CopyRects", kGfxOk, static_cast<u32>(copies.size()));
}

template <typename Interface>
NullBuffer<Interface>::~NullBuffer() {
  device_->Forget(this);
}

NullResource::NullResource(NullDevice* device, u32 pool, u64 bytes)
    : device_(device), pool_(pool), bytes_(bytes), serial_(device->System().NextSerial()) {
  device_->AddRef();
  device_->Track(pool_, 1);
}

NullResource::~NullResource() {
  device_->Track(pool_, -1);
  device_->System().Free(bytes_);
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
  device_->backBufferLocked = true;
  locked->bits = start;
  locked->pitch = static_cast<i32>(SurfacePitch(parameters.backBufferFormat, parameters.backBufferWidth));
  return system.Note("LockRect", kGfxOk, 0, 0, flags);
}

std::vector<u8>& NullBackBuffer::PixelBytes() { return device_->BackBufferBytes(); }

GfxResult NullBackBuffer::UnlockRect() {
  NullSystem& system = device_->System();
  if (system.Refused("UnlockRect")) return kGfxInvalidCall;
  if (!device_->backBufferLocked) return system.Note("UnlockRect", kGfxInvalidCall);
  device_->backBufferLocked = false;
  return system.Note("UnlockRect", kGfxOk);
}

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

}  // namespace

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

IGfxSystem* CreateNullGfxSystem(const NullGfxFixture& fixture) { return new NullSystem(fixture); }

}  // namespace platform::gfx
