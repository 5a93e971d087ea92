// The OpenGL 3.3 core back end: the back buffer is a framebuffer object of the mode's size
// and format, drawn with generated programs in place of the fixed-function stages, and blitted
// to the window (with the one y flip) by Present. Lockable resources keep a copy of their bytes
// that unlocking uploads. State changes are compared below the interface, and UP triangle
// lists of one state are merged into one draw.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/gfx_gl_context.h"
#include "platform/gfx_gl_programs.h"
#include "platform/gfx_gl_state.h"
#include "platform/gfx_standard.h"
#include "platform/video_backend.h"

namespace platform::gfx {
namespace {

std::string gUnavailable;

struct GlPixelFormat {
  GLenum internal = 0, format = 0, type = 0;
  bool opaque = false;  // the X formats: alpha reads as one
};

bool PixelFormatOf(u32 format, GlPixelFormat* out) {
  switch (format) {
    case kFormatA8R8G8B8: *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false}; return true;
    case kFormatX8R8G8B8: *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true}; return true;
    case kFormatR5G6B5: *out = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true}; return true;
    case kFormatX1R5G5B5: *out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true}; return true;
    case kFormatA1R5G5B5: *out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false}; return true;
    case kFormatX4R4G4B4: *out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true}; return true;
    case kFormatA4R4G4B4: *out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false}; return true;
    default: return false;
  }
}

u32 LevelSide(u32 side, u32 level) { return std::max<u32>(1, side >> level); }

u32 FullChainLevels(u32 width, u32 height) {
  u32 levels = 1;
  while ((width >> levels) > 0 || (height >> levels) > 0) ++levels;
  return levels;
}

bool RectInside(const GfxRect* rect, u32 width, u32 height) {
  return rect == nullptr || (rect->left >= 0 && rect->top >= 0 && rect->left < rect->right &&
                             rect->top < rect->bottom && static_cast<u32>(rect->right) <= width &&
                             static_cast<u32>(rect->bottom) <= height);
}

GfxRect WholeOr(const GfxRect* rect, u32 width, u32 height) {
  return rect != nullptr ? *rect : GfxRect{0, 0, static_cast<i32>(width), static_cast<i32>(height)};
}

GfxMatrix Multiply(const GfxMatrix& a, const GfxMatrix& b) {
  GfxMatrix out;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a.m[row][k] * b.m[k][column];
      out.m[row][column] = sum;
    }
  }
  return out;
}

GLenum BlendFactor(u32 blend) {
  switch (blend) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum BlendEquation(u32 op) {
  switch (op) {
    case kBlendOpSubtract: return GL_FUNC_SUBTRACT;
    case kBlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case kBlendOpMin: return GL_MIN;
    case kBlendOpMax: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum CompareFunction(u32 compare) {
  switch (compare) {
    case kCmpNever: return GL_NEVER;
    case kCmpLess: return GL_LESS;
    case kCmpEqual: return GL_EQUAL;
    case kCmpLessEqual: return GL_LEQUAL;
    case kCmpGreater: return GL_GREATER;
    case kCmpNotEqual: return GL_NOTEQUAL;
    case kCmpGreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLenum AddressMode(u32 address) {
  switch (address) {
    case kAddressMirror: return GL_MIRRORED_REPEAT;
    case kAddressClamp: return GL_CLAMP_TO_EDGE;
    case kAddressBorder: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

GLenum MinFilter(u32 minFilter, u32 mipFilter) {
  const bool linear = minFilter >= kFilterLinear;
  switch (mipFilter) {
    case kFilterPoint: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case kFilterLinear:
    case kFilterAnisotropic: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default: return linear ? GL_LINEAR : GL_NEAREST;
  }
}

GLenum PrimitiveMode(u32 primitive) {
  switch (primitive) {
    case kPrimitivePointList: return GL_POINTS;
    case kPrimitiveLineList: return GL_LINES;
    case kPrimitiveLineStrip: return GL_LINE_STRIP;
    case kPrimitiveTriangleStrip: return GL_TRIANGLE_STRIP;
    case kPrimitiveTriangleFan: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

bool IndicesInRange(const u8* bytes, u32 indexBytes, u64 count, u64 base, u64 low, u64 high) {
  for (u64 i = 0; i < count; ++i) {
    u32 index = 0;
    std::memcpy(&index, bytes + i * indexBytes, indexBytes);
    const u64 vertex = index + base;
    if (vertex < low || vertex >= high) return false;
  }
  return true;
}

class GlDevice;

class GlSystem final : public IGfxSystem, public CountedObject {
 public:
  GlSystem() : adapters_(AdaptersFromDisplays(EnumerateDisplayDevices())) {}
  ORVANTA_GFX_COUNTED

  void NoteGamma(bool possible) { gamma_ = possible; }

  u32 GetAdapterCount() override { return IsMainThread() ? static_cast<u32>(adapters_.size()) : 0; }
  GfxResult GetAdapterIdentifier(u32 adapter, u32, GfxAdapterIdentifier* identifier) override {
    if (!IsMainThread() || adapter >= adapters_.size() || identifier == nullptr) return kGfxInvalidCall;
    *identifier = adapters_[adapter].identifier;
    return kGfxOk;
  }
  u32 GetAdapterModeCount(u32 adapter) override {
    return IsMainThread() && adapter < adapters_.size() ? static_cast<u32>(adapters_[adapter].modes.size()) : 0;
  }
  GfxResult EnumAdapterModes(u32 adapter, u32 mode, GfxDisplayMode* out) override {
    if (!IsMainThread() || adapter >= adapters_.size() || mode >= adapters_[adapter].modes.size() || out == nullptr) {
      return kGfxInvalidCall;
    }
    *out = adapters_[adapter].modes[mode];
    return kGfxOk;
  }
  GfxResult GetAdapterDisplayMode(u32 adapter, GfxDisplayMode* out) override {
    if (!IsMainThread() || adapter >= adapters_.size() || out == nullptr) return kGfxInvalidCall;
    *out = adapters_[adapter].desktop;
    return kGfxOk;
  }
  GfxResult CheckDeviceType(u32 adapter, u32 deviceType, u32, u32 backBufferFormat, bool) override {
    if (!IsMainThread() || adapter >= adapters_.size()) return kGfxInvalidCall;
    return deviceType == kDeviceHal && StandardBackBufferFormat(backBufferFormat) ? kGfxOk : kGfxNotAvailable;
  }
  GfxResult CheckDeviceFormat(u32 adapter, u32 deviceType, u32, u32 usage, u32 resourceType, u32 format) override {
    if (!IsMainThread() || adapter >= adapters_.size()) return kGfxInvalidCall;
    return deviceType == kDeviceHal ? StandardFormatAnswer(usage, resourceType, format) : kGfxNotAvailable;
  }
  GfxResult GetDeviceCaps(u32 adapter, u32 deviceType, GfxCaps* caps) override {
    if (!IsMainThread() || adapter >= adapters_.size() || caps == nullptr) return kGfxInvalidCall;
    if (deviceType != kDeviceHal) return kGfxNotAvailable;
    *caps = StandardCaps(gamma_);
    caps->adapterOrdinal = adapter;
    return kGfxOk;
  }
  GfxResult CreateDevice(u32 adapter, u32 deviceType, WindowHandle focusWindow, u32 behaviorFlags,
                         GfxPresentParameters* parameters, IGfxDevice** device) override;

 private:
  std::vector<GfxAdapter> adapters_;
  bool gamma_ = false;
};

// What every resource shares: a device reference, the pool and the main-thread rule.
class GlResource : public CountedObject {
 public:
  GlResource(GlDevice* device, u32 pool);
  ~GlResource() override;

 protected:
  GlDevice* device_;
  u32 pool_;
};

class GlTexture final : public IGfxTexture, public GlResource {
 public:
  GlTexture(GlDevice* device, u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool,
            const GlPixelFormat& pixel);
  ~GlTexture() override;
  ORVANTA_GFX_COUNTED

  GLuint Name() const { return name_; }
  u32 GetLevelCount() override { return static_cast<u32>(levels_.size()); }
  GfxResult GetLevelDesc(u32 level, GfxSurfaceDesc* desc) override {
    if (level >= levels_.size() || desc == nullptr) return kGfxInvalidCall;
    *desc = {format_, kResourceSurface, usage_, pool_, static_cast<u32>(levels_[level].bytes.size()),
             LevelSide(width_, level), LevelSide(height_, level)};
    return kGfxOk;
  }
  GfxResult LockRect(u32 level, GfxLockedRect* locked, const GfxRect* rect, u32 flags) override;
  GfxResult UnlockRect(u32 level) override;

 private:
  struct Level {
    std::vector<u8> bytes;
    bool locked = false;
    bool readOnly = false;
  };
  u32 width_, height_, usage_, format_;
  GlPixelFormat pixel_;
  GLuint name_ = 0;
  std::vector<Level> levels_;
};

template <typename Interface, GLenum kTarget>
class GlBuffer final : public Interface, public GlResource {
 public:
  GlBuffer(GlDevice* device, const GfxBufferDesc& desc);
  ~GlBuffer() override;
  ORVANTA_GFX_COUNTED

  GLuint Name() const { return name_; }
  u32 Size() const { return desc_.size; }
  const u8* Bytes() const { return bytes_.data(); }
  u32 IndexBytes() const { return desc_.format == kFormatIndex32 ? 4 : 2; }
  GfxResult GetDesc(GfxBufferDesc* desc) override {
    if (desc == nullptr) return kGfxInvalidCall;
    *desc = desc_;
    return kGfxOk;
  }
  GfxResult Lock(u32 offset, u32 size, u8** data, u32 flags) override;
  GfxResult Unlock() override;

 private:
  GfxBufferDesc desc_;
  std::vector<u8> bytes_;
  GLuint name_ = 0;
  bool locked_ = false;
  u32 lockOffset_ = 0, lockSize_ = 0, lockFlags_ = 0;
};
using GlVertexBuffer = GlBuffer<IGfxVertexBuffer, GL_ARRAY_BUFFER>;
using GlIndexBuffer = GlBuffer<IGfxIndexBuffer, GL_ELEMENT_ARRAY_BUFFER>;

class GlBackBuffer final : public IGfxSurface, public CountedObject {
 public:
  explicit GlBackBuffer(GlDevice* device);
  ~GlBackBuffer() override;
  ORVANTA_GFX_COUNTED
  GfxResult GetDesc(GfxSurfaceDesc* desc) override;
  GfxResult LockRect(GfxLockedRect* locked, const GfxRect* rect, u32 flags) override;
  GfxResult UnlockRect() override;

 private:
  GlDevice* device_;
  bool readOnly_ = false;
  GfxRect area_;
};

// The merged UP triangle lists waiting for one draw.
struct PendingBatch {
  std::vector<u8> vertices;
  std::vector<u32> indices;
  u32 vertexCount = 0;
  u32 fvf = 0;
  u32 stride = 0;
  bool Empty() const { return indices.empty(); }
  void Clear() {
    vertices.clear();
    indices.clear();
    vertexCount = 0;
  }
};

class GlDevice final : public IGfxDevice, public CountedObject {
 public:
  GlDevice(GlSystem* system, std::unique_ptr<GlContext> context, WindowHandle window)
      : system_(system), context_(std::move(context)), window_(window), owner_(std::this_thread::get_id()) {
    system_->AddRef();
  }
  ~GlDevice() override {
    context_->MakeCurrent();
    programs_.reset();
    DestroyTargets();
    GLuint buffers[] = {streamVertices_, streamIndices_};
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vao_);
    glDeleteTextures(1, &white_);
    glDeleteSamplers(kGlStages, samplers_);
    if (video::BackEnd* backEnd = video::ActiveBackEnd()) backEnd->SetOwnedByDevice(window_, false);
    context_.reset();
    system_->Release();
  }
  ORVANTA_GFX_COUNTED

  bool Start(const GfxPresentParameters& parameters, std::string* reason);
  bool OnOwnerThread() const { return std::this_thread::get_id() == owner_; }
  bool MakeCurrent() { return context_->MakeCurrent(); }
  GlState& State() { return gl_; }
  void Track(u32 pool, int step) {
    if (pool == kPoolDefault) defaultPoolLive_ += step;
  }
  // A released resource unbinds itself, so no draw reaches a freed one.
  void Forget(const void* resource) {
    if (resource == stream_) stream_ = nullptr;
    if (resource == indices_) indices_ = nullptr;
    for (auto& texture : textures_) {
      if (texture == resource) texture = nullptr;
    }
    if (resource == attributesBuffer_) attributesBuffer_ = nullptr;
  }
  void FlushPending();
  std::vector<u8>& BackBufferBytes() { return backBytes_; }
  const GfxPresentParameters& Parameters() const { return parameters_; }
  const GlPixelFormat& BackPixel() const { return backPixel_; }
  GLuint Framebuffer() const { return framebuffer_; }
  GLuint ColorTexture() const { return colorTexture_; }
  bool backBufferLocked = false;

  GfxResult TestCooperativeLevel() override {
    if (!OnOwnerThread()) return kGfxInvalidCall;
    // A minimised full-screen window cannot be shown: lost, then reset once it is back.
    if (!parameters_.windowed && window_ != 0 && IsWindowMinimized(window_)) {
      lost_ = true;
      return kGfxDeviceLost;
    }
    return lost_ ? kGfxDeviceNotReset : kGfxOk;
  }
  GfxResult Reset(GfxPresentParameters* parameters) override;
  GfxResult GetDeviceCaps(GfxCaps* caps) override {
    if (!OnOwnerThread() || caps == nullptr) return kGfxInvalidCall;
    *caps = StandardCaps(gamma_);
    return kGfxOk;
  }
  GfxResult BeginScene() override {
    if (!OnOwnerThread() || inScene_ || !MakeCurrent()) return kGfxInvalidCall;
    inScene_ = true;
    return kGfxOk;
  }
  GfxResult EndScene() override {
    if (!OnOwnerThread() || !inScene_) return kGfxInvalidCall;
    FlushPending();
    inScene_ = false;
    return kGfxOk;
  }
  GfxResult Clear(u32 count, const GfxRect* rects, u32 flags, u32 color, float z, u32 stencil) override;
  GfxResult Present(const GfxRect* source, const GfxRect* dest, WindowHandle window, const void* dirty) override;
  GfxResult GetBackBuffer(u32 index, u32, IGfxSurface** surface) override {
    if (!OnOwnerThread() || index != 0 || surface == nullptr) return kGfxInvalidCall;
    *surface = new GlBackBuffer(this);
    return kGfxOk;
  }

  GfxResult SetViewport(const GfxViewport* viewport) override {
    if (!OnOwnerThread() || viewport == nullptr) return kGfxInvalidCall;
    if (*viewport == viewport_) return kGfxOk;
    FlushPending();
    viewport_ = *viewport;
    ++uniformSerial_;
    return kGfxOk;
  }
  GfxResult GetViewport(GfxViewport* viewport) override {
    if (!OnOwnerThread() || viewport == nullptr) return kGfxInvalidCall;
    *viewport = viewport_;
    return kGfxOk;
  }
  GfxResult SetTransform(u32 state, const GfxMatrix* matrix) override {
    if (!OnOwnerThread() || matrix == nullptr) return kGfxInvalidCall;
    GfxMatrix& kept = transforms_[state];
    if (std::memcmp(&kept, matrix, sizeof kept) == 0) return kGfxOk;
    FlushPending();
    kept = *matrix;
    if (state == kTransformWorld || state == kTransformView || state == kTransformProjection) ++uniformSerial_;
    return kGfxOk;
  }
  GfxResult GetTransform(u32 state, GfxMatrix* matrix) override {
    if (!OnOwnerThread() || matrix == nullptr) return kGfxInvalidCall;
    *matrix = transforms_[state];
    return kGfxOk;
  }
  GfxResult SetRenderState(u32 state, u32 value) override {
    if (!OnOwnerThread() || state >= kRsStateCount) return kGfxInvalidCall;
    if (renderStates_[state] == value) return kGfxOk;
    FlushPending();
    renderStates_[state] = value;
    ++uniformSerial_;
    return kGfxOk;
  }
  GfxResult GetRenderState(u32 state, u32* value) override {
    if (!OnOwnerThread() || state >= kRsStateCount || value == nullptr) return kGfxInvalidCall;
    *value = renderStates_[state];
    return kGfxOk;
  }
  GfxResult SetTextureStageState(u32 stage, u32 type, u32 value) override {
    if (!OnOwnerThread() || stage >= kMaxTextureStages || type >= kTssStateCount) return kGfxInvalidCall;
    if (stageStates_[stage][type] == value) return kGfxOk;
    FlushPending();
    stageStates_[stage][type] = value;
    return kGfxOk;
  }
  GfxResult GetTextureStageState(u32 stage, u32 type, u32* value) override {
    if (!OnOwnerThread() || stage >= kMaxTextureStages || type >= kTssStateCount || value == nullptr) {
      return kGfxInvalidCall;
    }
    *value = stageStates_[stage][type];
    return kGfxOk;
  }
  GfxResult SetTexture(u32 stage, IGfxTexture* texture) override {
    if (!OnOwnerThread() || stage >= kMaxTextureStages) return kGfxInvalidCall;
    GlTexture* ours = static_cast<GlTexture*>(texture);
    if (textures_[stage] == ours) return kGfxOk;
    FlushPending();
    textures_[stage] = ours;
    return kGfxOk;
  }

  GfxResult CreateTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool,
                          IGfxTexture** texture) override {
    GlPixelFormat pixel;
    if (!OnOwnerThread() || texture == nullptr || width == 0 || height == 0 || width > 4096 || height > 4096 ||
        pool > kPoolScratch || usage != 0 || !PixelFormatOf(format, &pixel) || !MakeCurrent()) {
      return kGfxInvalidCall;
    }
    const u32 chain = FullChainLevels(width, height);
    if (levels == 0 || levels > chain) levels = chain;
    *texture = new GlTexture(this, width, height, levels, usage, format, pool, pixel);
    return kGfxOk;
  }
  GfxResult CreateVertexBuffer(u32 length, u32 usage, u32 fvf, u32 pool, IGfxVertexBuffer** buffer) override {
    if (!OnOwnerThread() || buffer == nullptr || length == 0 || pool > kPoolScratch || !MakeCurrent()) {
      return kGfxInvalidCall;
    }
    *buffer = new GlVertexBuffer(this, {kFormatUnknown, kResourceVertexBuffer, usage, pool, length, fvf});
    return kGfxOk;
  }
  GfxResult CreateIndexBuffer(u32 length, u32 usage, u32 format, u32 pool, IGfxIndexBuffer** buffer) override {
    if (!OnOwnerThread() || buffer == nullptr || length == 0 || pool > kPoolScratch ||
        (format != kFormatIndex16 && format != kFormatIndex32) || !MakeCurrent()) {
      return kGfxInvalidCall;
    }
    *buffer = new GlIndexBuffer(this, {format, kResourceIndexBuffer, usage, pool, length, 0});
    return kGfxOk;
  }

  GfxResult SetVertexShader(u32 handle) override {
    if (!OnOwnerThread()) return kGfxInvalidCall;
    // Shader programs arrive with the effects; until then a handle stands for its declaration.
    if ((handle & 1) != 0 && shaders_.find(handle) == shaders_.end()) return kGfxInvalidCall;
    if (handle == vertexShader_) return kGfxOk;
    FlushPending();
    vertexShader_ = handle;
    ++uniformSerial_;
    return kGfxOk;
  }
  GfxResult GetVertexShader(u32* handle) override {
    if (!OnOwnerThread() || handle == nullptr) return kGfxInvalidCall;
    *handle = vertexShader_;
    return kGfxOk;
  }
  GfxResult CreateVertexShader(const u32* declaration, const u32* function, u32* handle, u32) override {
    // Vertex programs need the shader assembler of the effects; declarations alone are kept.
    if (!OnOwnerThread() || declaration == nullptr || handle == nullptr || function != nullptr) return kGfxInvalidCall;
    *handle = (++shaderSerial_ << 1) | 1;
    shaders_[*handle] = 1;
    return kGfxOk;
  }
  GfxResult DeleteVertexShader(u32 handle) override {
    if (!OnOwnerThread() || shaders_.erase(handle) == 0) return kGfxInvalidCall;
    if (vertexShader_ == handle) vertexShader_ = 0;
    return kGfxOk;
  }
  GfxResult SetVertexShaderConstant(u32 reg, const void* data, u32 count) override {
    if (!OnOwnerThread() || data == nullptr || reg + count > kShaderConstants) return kGfxInvalidCall;
    std::memcpy(&constants_[reg * 4], data, count * 4 * sizeof(float));
    return kGfxOk;
  }
  GfxResult SetPixelShader(u32 handle) override {
    if (!OnOwnerThread()) return kGfxInvalidCall;
    pixelShader_ = handle;
    return kGfxOk;
  }

  GfxResult SetStreamSource(u32 stream, IGfxVertexBuffer* buffer, u32 stride) override {
    if (!OnOwnerThread() || stream != 0) return kGfxInvalidCall;
    stream_ = static_cast<GlVertexBuffer*>(buffer);
    stride_ = stride;
    return kGfxOk;
  }
  GfxResult SetIndices(IGfxIndexBuffer* buffer, u32 baseVertexIndex) override {
    if (!OnOwnerThread()) return kGfxInvalidCall;
    indices_ = static_cast<GlIndexBuffer*>(buffer);
    baseVertex_ = baseVertexIndex;
    return kGfxOk;
  }
  GfxResult DrawPrimitive(u32 primitive, u32 startVertex, u32 primitiveCount) override;
  GfxResult DrawIndexedPrimitive(u32 primitive, u32 minIndex, u32 vertexCount, u32 startIndex,
                                 u32 primitiveCount) override;
  GfxResult DrawPrimitiveUP(u32 primitive, u32 primitiveCount, const void* vertices, u32 stride) override;
  GfxResult DrawIndexedPrimitiveUP(u32 primitive, u32 minIndex, u32 vertexCount, u32 primitiveCount,
                                   const void* indices, u32 indexFormat, const void* vertices, u32 stride) override;

  // Lights and materials belong to the fixed-function lighting below VS 1.1: kept, not drawn.
  GfxResult SetLight(u32 index, const GfxLight* light) override {
    if (!OnOwnerThread() || light == nullptr) return kGfxInvalidCall;
    lights_[index] = *light;
    return kGfxOk;
  }
  GfxResult LightEnable(u32, bool) override { return OnOwnerThread() ? kGfxOk : kGfxInvalidCall; }
  GfxResult SetMaterial(const GfxMaterial* material) override {
    if (!OnOwnerThread() || material == nullptr) return kGfxInvalidCall;
    material_ = *material;
    return kGfxOk;
  }
  void SetGammaRamp(u32, const GfxGammaRamp* ramp) override {
    if (!OnOwnerThread() || ramp == nullptr) return;
    gammaRamp_ = *ramp;
    if (gamma_) context_->SetGammaRamp(*ramp);
  }
  void GetGammaRamp(GfxGammaRamp* ramp) override {
    if (OnOwnerThread() && ramp != nullptr) *ramp = gammaRamp_;
  }
  void SetCursorPosition(i32 x, i32 y, u32) override {
    if (!OnOwnerThread()) return;
    cursorX_ = x;
    cursorY_ = y;
  }
  bool ShowCursor(bool show) override {
    if (!OnOwnerThread()) return false;
    const bool before = cursorShown_;
    cursorShown_ = show;
    return before;
  }

 private:
  static constexpr u32 kShaderConstants = 96;

  bool CreateTargets(std::string* reason);
  void DestroyTargets();
  void ResetStates();
  bool DrawReady() const { return inScene_ && (vertexShader_ & 1) == 0; }
  bool ApplyDrawState();
  void BindAttributes(GLuint buffer, const void* owner, size_t offset, u32 fvf, u32 stride);
  GLuint UploadStream(GLuint buffer, GLenum target, const void* data, size_t bytes);
  void AppendPending(const u8* vertices, u32 vertexCount, u32 stride, const u8* indices, u32 indexBytes,
                     u32 indexCount, u32 minIndex);

  GlSystem* system_;
  std::unique_ptr<GlContext> context_;
  WindowHandle window_;
  std::thread::id owner_;
  GfxPresentParameters parameters_;
  GlPixelFormat backPixel_;
  GLuint framebuffer_ = 0, colorTexture_ = 0, depthBuffer_ = 0;
  GLuint vao_ = 0, white_ = 0, streamVertices_ = 0, streamIndices_ = 0;
  GLuint samplers_[kGlStages] = {};
  GlState gl_;
  std::unique_ptr<GlProgramCache> programs_;
  size_t programCount_ = 0;
  const GlProgram* program_ = nullptr;
  u64 uniformSerial_ = 1, programSerial_ = 0;
  std::vector<u8> backBytes_;
  bool inScene_ = false;
  bool lost_ = false;
  bool gamma_ = false;
  u32 defaultPoolLive_ = 0;
  u32 renderStates_[kRsStateCount] = {};
  u32 stageStates_[kMaxTextureStages][kTssStateCount] = {};
  std::map<u32, GfxMatrix> transforms_;
  GfxViewport viewport_;
  GlTexture* textures_[kMaxTextureStages] = {};
  u32 vertexShader_ = 0, pixelShader_ = 0, shaderSerial_ = 0;
  std::map<u32, u32> shaders_;
  float constants_[kShaderConstants * 4] = {};
  GlVertexBuffer* stream_ = nullptr;
  u32 stride_ = 0;
  GlIndexBuffer* indices_ = nullptr;
  u32 baseVertex_ = 0;
  const void* attributesBuffer_ = nullptr;
  GLuint attributesName_ = 0;
  size_t attributesOffset_ = 0;
  u32 attributesFvf_ = 0, attributesStride_ = 0;
  PendingBatch pending_;
  std::map<u32, GfxLight> lights_;
  GfxMaterial material_;
  GfxGammaRamp gammaRamp_;
  i32 cursorX_ = 0, cursorY_ = 0;
  bool cursorShown_ = false;
};

GlResource::GlResource(GlDevice* device, u32 pool) : device_(device), pool_(pool) {
  device_->AddRef();
  device_->Track(pool_, 1);
}

GlResource::~GlResource() {
  device_->Track(pool_, -1);
  device_->Release();
}

GlTexture::GlTexture(GlDevice* device, u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool,
                     const GlPixelFormat& pixel)
    : GlResource(device, pool), width_(width), height_(height), usage_(usage), format_(format), pixel_(pixel) {
  levels_.resize(levels);
  GlState& gl = device_->State();
  glGenTextures(1, &name_);
  gl.BindTexture(0, name_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
  if (pixel.opaque) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  for (u32 level = 0; level < levels; ++level) {
    const u32 w = LevelSide(width, level), h = LevelSide(height, level);
    levels_[level].bytes.assign(static_cast<size_t>(SurfacePitch(format, w)) * h, 0);
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(pixel.internal), static_cast<GLsizei>(w),
                 static_cast<GLsizei>(h), 0, pixel.format, pixel.type, levels_[level].bytes.data());
  }
}

GlTexture::~GlTexture() {
  device_->Forget(this);
  device_->MakeCurrent();
  device_->State().ForgetTexture(name_);
  glDeleteTextures(1, &name_);
}

GfxResult GlTexture::LockRect(u32 level, GfxLockedRect* locked, const GfxRect* rect, u32 flags) {
  if (!device_->OnOwnerThread() || level >= levels_.size() || locked == nullptr || levels_[level].locked) {
    return kGfxInvalidCall;
  }
  const u32 w = LevelSide(width_, level), h = LevelSide(height_, level);
  if (!RectInside(rect, w, h)) return kGfxInvalidCall;
  const GfxRect area = WholeOr(rect, w, h);
  const u32 pitch = SurfacePitch(format_, w);
  Level& kept = levels_[level];
  kept.locked = true;
  kept.readOnly = (flags & kLockReadOnly) != 0;
  locked->pitch = static_cast<i32>(pitch);
  locked->bits = kept.bytes.data() + static_cast<size_t>(area.top) * pitch + area.left * (GetFormatBitsPerPixel(format_) / 8);
  return kGfxOk;
}

GfxResult GlTexture::UnlockRect(u32 level) {
  if (!device_->OnOwnerThread() || level >= levels_.size() || !levels_[level].locked) return kGfxInvalidCall;
  Level& kept = levels_[level];
  kept.locked = false;
  if (kept.readOnly || !device_->MakeCurrent()) return kGfxOk;
  // Draws already merged read the old texels.
  device_->FlushPending();
  device_->State().BindTexture(0, name_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(LevelSide(width_, level)),
                  static_cast<GLsizei>(LevelSide(height_, level)), pixel_.format, pixel_.type, kept.bytes.data());
  return kGfxOk;
}

template <typename Interface, GLenum kTarget>
GlBuffer<Interface, kTarget>::GlBuffer(GlDevice* device, const GfxBufferDesc& desc)
    : GlResource(device, desc.pool), desc_(desc), bytes_(desc.size) {
  glGenBuffers(1, &name_);
  device_->State().BindBuffer(kTarget, name_);
  glBufferData(kTarget, desc.size, bytes_.data(), (desc.usage & kUsageDynamic) != 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

template <typename Interface, GLenum kTarget>
GlBuffer<Interface, kTarget>::~GlBuffer() {
  device_->Forget(this);
  device_->MakeCurrent();
  device_->State().ForgetBuffer(name_);
  glDeleteBuffers(1, &name_);
}

template <typename Interface, GLenum kTarget>
GfxResult GlBuffer<Interface, kTarget>::Lock(u32 offset, u32 size, u8** data, u32 flags) {
  if (!device_->OnOwnerThread()) return kGfxInvalidCall;
  const u32 length = size == 0 && offset <= desc_.size ? desc_.size - offset : size;
  if (data == nullptr || locked_ || offset > desc_.size || length > desc_.size - offset) return kGfxInvalidCall;
  locked_ = true;
  lockOffset_ = offset;
  lockSize_ = length;
  lockFlags_ = flags;
  *data = bytes_.data() + offset;
  return kGfxOk;
}

template <typename Interface, GLenum kTarget>
GfxResult GlBuffer<Interface, kTarget>::Unlock() {
  if (!device_->OnOwnerThread() || !locked_) return kGfxInvalidCall;
  locked_ = false;
  if ((lockFlags_ & kLockReadOnly) != 0 || lockSize_ == 0 || !device_->MakeCurrent()) return kGfxOk;
  device_->FlushPending();
  GlState& gl = device_->State();
  gl.BindBuffer(kTarget, name_);
  if ((lockFlags_ & kLockDiscard) != 0) {
    glBufferData(kTarget, desc_.size, bytes_.data(), GL_DYNAMIC_DRAW);
  } else {
    glBufferSubData(kTarget, lockOffset_, lockSize_, bytes_.data() + lockOffset_);
  }
  return kGfxOk;
}

GlBackBuffer::GlBackBuffer(GlDevice* device) : device_(device) { device_->AddRef(); }
GlBackBuffer::~GlBackBuffer() { device_->Release(); }

GfxResult GlBackBuffer::GetDesc(GfxSurfaceDesc* desc) {
  if (desc == nullptr) return kGfxInvalidCall;
  const GfxPresentParameters& parameters = device_->Parameters();
  *desc = {parameters.backBufferFormat, kResourceSurface, kUsageRenderTarget, kPoolDefault,
           static_cast<u32>(device_->BackBufferBytes().size()), parameters.backBufferWidth,
           parameters.backBufferHeight};
  return kGfxOk;
}

GfxResult GlBackBuffer::LockRect(GfxLockedRect* locked, const GfxRect* rect, u32 flags) {
  const GfxPresentParameters& parameters = device_->Parameters();
  if (!device_->OnOwnerThread() || locked == nullptr || device_->backBufferLocked ||
      (parameters.flags & kPresentFlagLockableBackBuffer) == 0 ||
      !RectInside(rect, parameters.backBufferWidth, parameters.backBufferHeight) || !device_->MakeCurrent()) {
    return kGfxInvalidCall;
  }
  device_->FlushPending();
  const GfxRect area = WholeOr(rect, parameters.backBufferWidth, parameters.backBufferHeight);
  const u32 bytesPerPixel = GetFormatBitsPerPixel(parameters.backBufferFormat) / 8;
  const u32 pitch = parameters.backBufferWidth * bytesPerPixel;
  u8* start = device_->BackBufferBytes().data() + static_cast<size_t>(area.top) * pitch + area.left * bytesPerPixel;
  // The framebuffer's row 0 is the top row, so the rows come out top first.
  GlState& gl = device_->State();
  gl.BindFramebuffer(device_->Framebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(parameters.backBufferWidth));
  glReadPixels(area.left, area.top, area.right - area.left, area.bottom - area.top, device_->BackPixel().format,
               device_->BackPixel().type, start);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  device_->backBufferLocked = true;
  readOnly_ = (flags & kLockReadOnly) != 0;
  area_ = area;
  locked->bits = start;
  locked->pitch = static_cast<i32>(pitch);
  return kGfxOk;
}

GfxResult GlBackBuffer::UnlockRect() {
  if (!device_->OnOwnerThread() || !device_->backBufferLocked) return kGfxInvalidCall;
  device_->backBufferLocked = false;
  if (readOnly_ || !device_->MakeCurrent()) return kGfxOk;
  const GfxPresentParameters& parameters = device_->Parameters();
  const u32 bytesPerPixel = GetFormatBitsPerPixel(parameters.backBufferFormat) / 8;
  const u8* start = device_->BackBufferBytes().data() +
                    (static_cast<size_t>(area_.top) * parameters.backBufferWidth + area_.left) * bytesPerPixel;
  device_->State().BindTexture(0, device_->ColorTexture());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(parameters.backBufferWidth));
  glTexSubImage2D(GL_TEXTURE_2D, 0, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top,
                  device_->BackPixel().format, device_->BackPixel().type, start);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  return kGfxOk;
}

bool GlDevice::Start(const GfxPresentParameters& parameters, std::string* reason) {
  parameters_ = parameters;
  gamma_ = context_->CanSetGamma() && !parameters.windowed;
  system_->NoteGamma(gamma_);
  for (u32 i = 0; i < 256; ++i) gammaRamp_.red[i] = gammaRamp_.green[i] = gammaRamp_.blue[i] = static_cast<u16>(i * 257);
  programs_ = std::make_unique<GlProgramCache>();
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &streamVertices_);
  glGenBuffers(1, &streamIndices_);
  glGenSamplers(kGlStages, samplers_);
  for (u32 stage = 0; stage < kGlStages; ++stage) glBindSampler(stage, samplers_[stage]);
  glGenTextures(1, &white_);
  gl_.BindTexture(0, white_);
  const u32 white = 0xFFFFFFFF;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glDisable(GL_DITHER);
  glEnable(GL_PROGRAM_POINT_SIZE);
  if (!CreateTargets(reason)) return false;
  ResetStates();
  if (video::BackEnd* backEnd = video::ActiveBackEnd(); backEnd != nullptr && context_->HasWindow()) {
    backEnd->SetOwnedByDevice(window_, true);
  }
  return true;
}

bool GlDevice::CreateTargets(std::string* reason) {
  if (parameters_.windowed) {
    Rect client;
    const bool known = window_ != 0 && GetClientRect(window_, &client);
    if (parameters_.backBufferWidth == 0) parameters_.backBufferWidth = known && client.Width() > 0 ? client.Width() : 640;
    if (parameters_.backBufferHeight == 0) parameters_.backBufferHeight = known && client.Height() > 0 ? client.Height() : 480;
  }
  if (!StandardBackBufferFormat(parameters_.backBufferFormat) || !PixelFormatOf(parameters_.backBufferFormat, &backPixel_) ||
      parameters_.backBufferWidth > 8192 || parameters_.backBufferHeight > 8192) {
    *reason = "the back-buffer format or size is refused";
    return false;
  }
  if (parameters_.enableAutoDepthStencil && !StandardDepthFormat(parameters_.autoDepthStencilFormat)) {
    *reason = "the depth format is refused";
    return false;
  }
  const GLsizei width = static_cast<GLsizei>(parameters_.backBufferWidth);
  const GLsizei height = static_cast<GLsizei>(parameters_.backBufferHeight);
  glGenTextures(1, &colorTexture_);
  gl_.BindTexture(0, colorTexture_);
  // The X formats as render targets: draws leave alpha alone and clears write one.
  const GLenum internal = parameters_.backBufferFormat == kFormatX8R8G8B8 ? GL_RGB8 : backPixel_.internal;
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), width, height, 0, backPixel_.format, backPixel_.type, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glGenFramebuffers(1, &framebuffer_);
  gl_.BindFramebuffer(framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
  if (parameters_.enableAutoDepthStencil) {
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    *reason = "the back-buffer framebuffer is incomplete";
    return false;
  }
  backBytes_.assign(static_cast<size_t>(SurfacePitch(parameters_.backBufferFormat, parameters_.backBufferWidth)) *
                        parameters_.backBufferHeight, 0);
  viewport_ = {0, 0, parameters_.backBufferWidth, parameters_.backBufferHeight, 0.0f, 1.0f};
  return true;
}

void GlDevice::DestroyTargets() {
  gl_.ForgetFramebuffer(framebuffer_);
  gl_.ForgetTexture(colorTexture_);
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &colorTexture_);
  glDeleteRenderbuffers(1, &depthBuffer_);
  framebuffer_ = colorTexture_ = depthBuffer_ = 0;
}

// The device's documented start values.
void GlDevice::ResetStates() {
  std::fill(std::begin(renderStates_), std::end(renderStates_), 0u);
  renderStates_[kRsZEnable] = parameters_.enableAutoDepthStencil ? kZTrue : kZFalse;
  renderStates_[kRsFillMode] = 3;
  renderStates_[kRsShadeMode] = 2;
  renderStates_[kRsZWriteEnable] = 1;
  renderStates_[kRsLastPixel] = 1;
  renderStates_[kRsSrcBlend] = kBlendOne;
  renderStates_[kRsDestBlend] = kBlendZero;
  renderStates_[kRsCullMode] = kCullCounterClockwise;
  renderStates_[kRsZFunc] = kCmpLessEqual;
  renderStates_[kRsAlphaFunc] = kCmpAlways;
  renderStates_[kRsFogDensity] = 0x3F800000;  // 1.0f
  renderStates_[kRsFogEnd] = 0x3F800000;
  renderStates_[kRsTextureFactor] = 0xFFFFFFFF;
  renderStates_[kRsClipping] = 1;
  renderStates_[kRsLighting] = 1;
  renderStates_[kRsColorVertex] = 1;
  renderStates_[kRsLocalViewer] = 1;
  renderStates_[kRsDiffuseMaterialSource] = 1;
  renderStates_[kRsSpecularMaterialSource] = 2;
  renderStates_[kRsPointSize] = 0x3F800000;
  renderStates_[kRsColorWriteEnable] = 0xF;
  renderStates_[kRsBlendOp] = kBlendOpAdd;
  for (u32 stage = 0; stage < kMaxTextureStages; ++stage) {
    u32* s = stageStates_[stage];
    std::fill(s, s + kTssStateCount, 0u);
    s[kTssColorOp] = stage == 0 ? kTopModulate : kTopDisable;
    s[kTssAlphaOp] = stage == 0 ? kTopSelectArg1 : kTopDisable;
    s[kTssColorArg1] = s[kTssAlphaArg1] = kTaTexture;
    s[kTssColorArg2] = s[kTssAlphaArg2] = kTaCurrent;
    s[kTssTexCoordIndex] = stage;
    s[kTssAddressU] = s[kTssAddressV] = s[kTssAddressW] = kAddressWrap;
    s[kTssMagFilter] = s[kTssMinFilter] = kFilterPoint;
    s[kTssMipFilter] = kFilterNone;
    s[kTssMaxAnisotropy] = 1;
  }
  transforms_.clear();
  vertexShader_ = 0;
  ++uniformSerial_;
}

GfxResult GlDevice::Reset(GfxPresentParameters* parameters) {
  if (!OnOwnerThread() || parameters == nullptr || inScene_ || defaultPoolLive_ > 0 || backBufferLocked ||
      !MakeCurrent()) {
    return kGfxInvalidCall;
  }
  if (!parameters->windowed && window_ != 0 && IsWindowMinimized(window_)) return kGfxDeviceLost;
  FlushPending();
  const GfxPresentParameters kept = parameters_;
  DestroyTargets();
  parameters_ = *parameters;
  std::string reason;
  if (!CreateTargets(&reason)) {
    ReportProblem("GL device reset fails: %s", reason.c_str());
    DestroyTargets();
    parameters_ = kept;
    CreateTargets(&reason);
    return kGfxInvalidCall;
  }
  *parameters = parameters_;
  gamma_ = context_->CanSetGamma() && !parameters_.windowed;
  ResetStates();
  lost_ = false;
  return kGfxOk;
}

GfxResult GlDevice::Clear(u32 count, const GfxRect* rects, u32 flags, u32 color, float z, u32) {
  if (!OnOwnerThread() || (count > 0 && rects == nullptr) || !MakeCurrent()) return kGfxInvalidCall;
  FlushPending();
  gl_.BindFramebuffer(framebuffer_);
  // The X formats' unused bits read as set: clears write them, draws leave them.
  const bool opaque = backPixel_.opaque;
  gl_.SetColorMask(0xF);
  gl_.SetDepthMask(true);
  const float scale = 1.0f / 255.0f;
  glClearColor(((color >> 16) & 0xFF) * scale, ((color >> 8) & 0xFF) * scale, (color & 0xFF) * scale,
               opaque ? 1.0f : (color >> 24) * scale);
  glClearDepth(z);
  GLbitfield mask = 0;
  if ((flags & kClearTarget) != 0) mask |= GL_COLOR_BUFFER_BIT;
  if ((flags & kClearZBuffer) != 0 && depthBuffer_ != 0) mask |= GL_DEPTH_BUFFER_BIT;
  if ((flags & kClearStencil) != 0 && depthBuffer_ != 0) mask |= GL_STENCIL_BUFFER_BIT;
  const GfxRect whole{static_cast<i32>(viewport_.x), static_cast<i32>(viewport_.y),
                      static_cast<i32>(viewport_.x + viewport_.width), static_cast<i32>(viewport_.y + viewport_.height)};
  const u32 areas = count > 0 ? count : 1;
  for (u32 i = 0; i < areas; ++i) {
    const GfxRect& asked = count > 0 ? rects[i] : whole;
    const i32 left = std::max(asked.left, whole.left), right = std::min(asked.right, whole.right);
    const i32 top = std::max(asked.top, whole.top), bottom = std::min(asked.bottom, whole.bottom);
    if (left >= right || top >= bottom) continue;
    gl_.SetScissor(true, left, top, right - left, bottom - top);
    glClear(mask);
  }
  // The next draw sets the masks and the scissor from the states again.
  ++uniformSerial_;
  return kGfxOk;
}

GfxResult GlDevice::Present(const GfxRect*, const GfxRect*, WindowHandle, const void*) {
  if (!OnOwnerThread() || !MakeCurrent()) return kGfxInvalidCall;
  if (lost_) return kGfxDeviceLost;
  FlushPending();
  if (context_->HasWindow()) {
    i32 width = 0, height = 0;
    context_->DrawableSize(&width, &height);
    gl_.SetScissor(false, 0, 0, 0, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The framebuffer holds the top row first; the window wants it last.
    glBlitFramebuffer(0, 0, static_cast<GLint>(parameters_.backBufferWidth), static_cast<GLint>(parameters_.backBufferHeight),
                      0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    context_->Swap();
    gl_.ForgetFramebuffer(framebuffer_);
    gl_.BindFramebuffer(framebuffer_);
  } else {
    glFlush();
  }
  return kGfxOk;
}

bool GlDevice::ApplyDrawState() {
  GlProgramKey key;
  for (u32 stage = 0; stage < kGlStages; ++stage) {
    const u32* s = stageStates_[stage];
    GlStageKey& k = key.stages[stage];
    k.colorOp = static_cast<u8>(s[kTssColorOp]);
    k.colorArg1 = static_cast<u8>(s[kTssColorArg1]);
    k.colorArg2 = static_cast<u8>(s[kTssColorArg2]);
    k.alphaOp = static_cast<u8>(s[kTssAlphaOp]);
    k.alphaArg1 = static_cast<u8>(s[kTssAlphaArg1]);
    k.alphaArg2 = static_cast<u8>(s[kTssAlphaArg2]);
    k.texCoord = static_cast<u8>((s[kTssTexCoordIndex] & 0xFFFF) == 1 ? 1 : 0);
    GlTexture* texture = textures_[stage];
    gl_.BindTexture(stage, texture != nullptr ? texture->Name() : white_);
    gl_.SetSampler(samplers_[stage], stage, AddressMode(s[kTssAddressU]), AddressMode(s[kTssAddressV]),
                   MinFilter(s[kTssMinFilter], s[kTssMipFilter]),
                   s[kTssMagFilter] >= kFilterLinear ? GL_LINEAR : GL_NEAREST);
  }
  const u32* rs = renderStates_;
  key.alphaFunc = rs[kRsAlphaTestEnable] != 0 ? static_cast<u8>(rs[kRsAlphaFunc]) : 0;
  key.fog = rs[kRsFogEnable] != 0 ? 1 : 0;
  key.specular = rs[kRsSpecularEnable] != 0 ? 1 : 0;
  const GlProgram* program = programs_->Get(key);
  if (program == nullptr) return false;
  if (programs_->Size() != programCount_) {
    programCount_ = programs_->Size();
    gl_.ForgetProgram();
  }
  gl_.UseProgram(program->program);
  if (program != program_ || programSerial_ != uniformSerial_) {
    program_ = program;
    programSerial_ = uniformSerial_;
    const GfxMatrix matrix = Multiply(Multiply(transforms_[kTransformWorld], transforms_[kTransformView]),
                                      transforms_[kTransformProjection]);
    glUniformMatrix4fv(program->matrix, 1, GL_FALSE, &matrix.m[0][0]);
    glUniform4f(program->viewport, static_cast<float>(viewport_.x), static_cast<float>(viewport_.y),
                static_cast<float>(std::max<u32>(1, viewport_.width)), static_cast<float>(std::max<u32>(1, viewport_.height)));
    glUniform2f(program->depthRange, viewport_.minZ, viewport_.maxZ);
    glUniform1i(program->rhw, (vertexShader_ & kFvfPositionMask) == kFvfXyzRhw ? 1 : 0);
    const u32 factor = rs[kRsTextureFactor], fog = rs[kRsFogColor];
    const float scale = 1.0f / 255.0f;
    glUniform4f(program->textureFactor, ((factor >> 16) & 0xFF) * scale, ((factor >> 8) & 0xFF) * scale,
                (factor & 0xFF) * scale, (factor >> 24) * scale);
    glUniform3f(program->fogColor, ((fog >> 16) & 0xFF) * scale, ((fog >> 8) & 0xFF) * scale, (fog & 0xFF) * scale);
    glUniform1f(program->alphaRef, static_cast<float>(rs[kRsAlphaRef] & 0xFF));
  }
  gl_.BindFramebuffer(framebuffer_);
  gl_.SetViewport(static_cast<GLint>(viewport_.x), static_cast<GLint>(viewport_.y),
                  static_cast<GLsizei>(viewport_.width), static_cast<GLsizei>(viewport_.height), viewport_.minZ,
                  viewport_.maxZ);
  gl_.SetScissor(false, 0, 0, 0, 0);
  gl_.SetBlend(rs[kRsAlphaBlendEnable] != 0, BlendFactor(rs[kRsSrcBlend]), BlendFactor(rs[kRsDestBlend]),
               BlendEquation(rs[kRsBlendOp]));
  const bool depth = rs[kRsZEnable] != kZFalse && depthBuffer_ != 0;
  gl_.SetDepth(depth, CompareFunction(rs[kRsZFunc]));
  gl_.SetDepthMask(depth && rs[kRsZWriteEnable] != 0);
  // On the y-down screen a clockwise triangle is counter-clockwise in GL's window terms.
  switch (rs[kRsCullMode]) {
    case kCullClockwise: gl_.SetCull(true, GL_FRONT); break;
    case kCullCounterClockwise: gl_.SetCull(true, GL_BACK); break;
    default: gl_.SetCull(false, GL_BACK); break;
  }
  gl_.SetColorMask(rs[kRsColorWriteEnable] & (backPixel_.opaque ? 0x7u : 0xFu));
  gl_.SetPolygonMode(rs[kRsFillMode] == 1 ? GL_POINT : rs[kRsFillMode] == 2 ? GL_LINE : GL_FILL);
  return true;
}

void GlDevice::BindAttributes(GLuint buffer, const void* owner, size_t offset, u32 fvf, u32 stride) {
  if (attributesBuffer_ == owner && attributesName_ == buffer && attributesOffset_ == offset &&
      attributesFvf_ == fvf && attributesStride_ == stride && owner != nullptr) {
    return;
  }
  attributesBuffer_ = owner;
  attributesName_ = buffer;
  attributesOffset_ = offset;
  attributesFvf_ = fvf;
  attributesStride_ = stride;
  gl_.BindBuffer(GL_ARRAY_BUFFER, buffer);
  const GLsizei step = static_cast<GLsizei>(stride);
  auto at = [](size_t bytes) { return reinterpret_cast<const void*>(bytes); };
  size_t cursor = offset;
  const u32 position = fvf & kFvfPositionMask;
  glEnableVertexAttribArray(kAttribPosition);
  glVertexAttribPointer(kAttribPosition, position == kFvfXyzRhw ? 4 : 3, GL_FLOAT, GL_FALSE, step, at(cursor));
  cursor += FvfStride(position);
  if ((fvf & kFvfNormal) != 0) cursor += 12;
  if ((fvf & kFvfPSize) != 0) cursor += 4;
  auto colour = [&](GLuint location, u32 bit, float r, float g, float b, float a) {
    if ((fvf & bit) != 0) {
      glEnableVertexAttribArray(location);
      glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, step, at(cursor));
      cursor += 4;
    } else {
      glDisableVertexAttribArray(location);
      glVertexAttrib4f(location, r, g, b, a);
    }
  };
  colour(kAttribDiffuse, kFvfDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
  colour(kAttribSpecular, kFvfSpecular, 0.0f, 0.0f, 0.0f, 1.0f);
  const u32 sets = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
  for (u32 set = 0; set < 2; ++set) {
    const GLuint location = set == 0 ? kAttribTex0 : kAttribTex1;
    if (set < sets) {
      glEnableVertexAttribArray(location);
      glVertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, step, at(cursor + set * 8));
    } else {
      glDisableVertexAttribArray(location);
      glVertexAttrib4f(location, 0.0f, 0.0f, 0.0f, 1.0f);
    }
  }
}

GLuint GlDevice::UploadStream(GLuint buffer, GLenum target, const void* data, size_t bytes) {
  gl_.BindBuffer(target, buffer);
  glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
  if (target == GL_ARRAY_BUFFER) attributesBuffer_ = nullptr;
  return buffer;
}

void GlDevice::AppendPending(const u8* vertices, u32 vertexCount, u32 stride, const u8* indices, u32 indexBytes,
                             u32 indexCount, u32 minIndex) {
  if (!pending_.Empty() && (pending_.fvf != vertexShader_ || pending_.stride != stride)) FlushPending();
  pending_.fvf = vertexShader_;
  pending_.stride = stride;
  const u32 base = pending_.vertexCount;
  pending_.vertices.insert(pending_.vertices.end(), vertices + static_cast<size_t>(minIndex) * stride,
                           vertices + static_cast<size_t>(minIndex + vertexCount) * stride);
  pending_.vertexCount += vertexCount;
  const size_t first = pending_.indices.size();
  pending_.indices.resize(first + indexCount);
  u32* out = pending_.indices.data() + first;
  for (u32 i = 0; i < indexCount; ++i) {
    u32 index = i + minIndex;
    if (indices != nullptr) {
      index = 0;
      std::memcpy(&index, indices + static_cast<size_t>(i) * indexBytes, indexBytes);
    }
    out[i] = index - minIndex + base;
  }
}

void GlDevice::FlushPending() {
  if (pending_.Empty()) return;
  if (ApplyDrawState()) {
    UploadStream(streamVertices_, GL_ARRAY_BUFFER, pending_.vertices.data(), pending_.vertices.size());
    BindAttributes(streamVertices_, nullptr, 0, pending_.fvf, pending_.stride);
    UploadStream(streamIndices_, GL_ELEMENT_ARRAY_BUFFER, pending_.indices.data(), pending_.indices.size() * 4);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(pending_.indices.size()), GL_UNSIGNED_INT, nullptr);
  }
  pending_.Clear();
}

GfxResult GlDevice::DrawPrimitive(u32 primitive, u32 startVertex, u32 primitiveCount) {
  if (!OnOwnerThread() || !DrawReady() || stream_ == nullptr || stride_ == 0 || primitiveCount == 0) return kGfxInvalidCall;
  const u64 count = PrimitiveVertexCount(primitive, primitiveCount);
  if (count == 0 || startVertex + count > stream_->Size() / stride_) return kGfxInvalidCall;
  FlushPending();
  if (!ApplyDrawState()) return kGfxInvalidCall;
  BindAttributes(stream_->Name(), stream_, 0, vertexShader_, stride_);
  glDrawArrays(PrimitiveMode(primitive), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
  return kGfxOk;
}

GfxResult GlDevice::DrawIndexedPrimitive(u32 primitive, u32 minIndex, u32 vertexCount, u32 startIndex,
                                         u32 primitiveCount) {
  if (!OnOwnerThread() || !DrawReady() || stream_ == nullptr || indices_ == nullptr || stride_ == 0 ||
      primitiveCount == 0) {
    return kGfxInvalidCall;
  }
  const u32 indexBytes = indices_->IndexBytes();
  const u64 count = PrimitiveVertexCount(primitive, primitiveCount);
  const u64 vertices = std::min<u64>(static_cast<u64>(minIndex) + vertexCount, stream_->Size() / stride_);
  if (count == 0 || (startIndex + count) * indexBytes > indices_->Size() ||
      !IndicesInRange(indices_->Bytes() + static_cast<size_t>(startIndex) * indexBytes, indexBytes, count, baseVertex_,
                      minIndex, vertices)) {
    return kGfxInvalidCall;
  }
  FlushPending();
  if (!ApplyDrawState()) return kGfxInvalidCall;
  BindAttributes(stream_->Name(), stream_, 0, vertexShader_, stride_);
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->Name());
  glDrawElementsBaseVertex(PrimitiveMode(primitive), static_cast<GLsizei>(count),
                           indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<size_t>(startIndex) * indexBytes),
                           static_cast<GLint>(baseVertex_));
  return kGfxOk;
}

GfxResult GlDevice::DrawPrimitiveUP(u32 primitive, u32 primitiveCount, const void* vertices, u32 stride) {
  const u32 count = PrimitiveVertexCount(primitive, primitiveCount);
  if (!OnOwnerThread() || !DrawReady() || vertices == nullptr || stride == 0 || count == 0) return kGfxInvalidCall;
  if (primitive == kPrimitiveTriangleList) {
    AppendPending(static_cast<const u8*>(vertices), count, stride, nullptr, 0, count, 0);
    return kGfxOk;
  }
  FlushPending();
  if (!ApplyDrawState()) return kGfxInvalidCall;
  UploadStream(streamVertices_, GL_ARRAY_BUFFER, vertices, static_cast<size_t>(count) * stride);
  BindAttributes(streamVertices_, nullptr, 0, vertexShader_, stride);
  glDrawArrays(PrimitiveMode(primitive), 0, static_cast<GLsizei>(count));
  return kGfxOk;
}

GfxResult GlDevice::DrawIndexedPrimitiveUP(u32 primitive, u32 minIndex, u32 vertexCount, u32 primitiveCount,
                                           const void* indices, u32 indexFormat, const void* vertices, u32 stride) {
  const u32 count = PrimitiveVertexCount(primitive, primitiveCount);
  const u32 indexBytes = indexFormat == kFormatIndex32 ? 4 : 2;
  if (!OnOwnerThread() || !DrawReady() || indices == nullptr || vertices == nullptr || stride == 0 || count == 0 ||
      vertexCount == 0 || (indexFormat != kFormatIndex16 && indexFormat != kFormatIndex32) ||
      !IndicesInRange(static_cast<const u8*>(indices), indexBytes, count, 0, minIndex,
                      static_cast<u64>(minIndex) + vertexCount)) {
    return kGfxInvalidCall;
  }
  if (primitive == kPrimitiveTriangleList) {
    AppendPending(static_cast<const u8*>(vertices), vertexCount, stride, static_cast<const u8*>(indices), indexBytes,
                  count, minIndex);
    return kGfxOk;
  }
  FlushPending();
  if (!ApplyDrawState()) return kGfxInvalidCall;
  UploadStream(streamVertices_, GL_ARRAY_BUFFER, vertices, static_cast<size_t>(minIndex + vertexCount) * stride);
  BindAttributes(streamVertices_, nullptr, 0, vertexShader_, stride);
  UploadStream(streamIndices_, GL_ELEMENT_ARRAY_BUFFER, indices, static_cast<size_t>(count) * indexBytes);
  glDrawElements(PrimitiveMode(primitive), static_cast<GLsizei>(count),
                 indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
  return kGfxOk;
}

GfxResult GlSystem::CreateDevice(u32 adapter, u32 deviceType, WindowHandle focusWindow, u32,
                                 GfxPresentParameters* parameters, IGfxDevice** device) {
  if (!IsMainThread() || adapter >= adapters_.size() || parameters == nullptr || device == nullptr) {
    return kGfxInvalidCall;
  }
  if (deviceType != kDeviceHal) return kGfxNotAvailable;
  const WindowHandle window = parameters->deviceWindow != 0 ? parameters->deviceWindow : focusWindow;
  std::string reason;
  std::unique_ptr<GlContext> context;
  video::BackEnd* backEnd = video::ActiveBackEnd();
  void* native = backEnd != nullptr && window != 0 ? backEnd->NativeWindow(window) : nullptr;
#if ORVANTA_HAVE_SDL2
  if (native != nullptr) context = CreateSdlGlContext(native, &reason);
#endif
  if (native == nullptr) context = CreateEglContext(&reason);
  if (!context) {
    gUnavailable = reason;
    ReportProblem("No OpenGL device: %s", reason.c_str());
    return kGfxNotAvailable;
  }
  auto* made = new GlDevice(this, std::move(context), window);
  if (!made->Start(*parameters, &reason)) {
    gUnavailable = reason;
    ReportProblem("No OpenGL device: %s", reason.c_str());
    made->Release();
    return kGfxNotAvailable;
  }
  *parameters = made->Parameters();
  *device = made;
  return kGfxOk;
}

}  // namespace

IGfxSystem* CreateGlGfxSystem() {
  if (!IsMainThread()) return nullptr;
  // Without a window system the device draws offscreen, so EGL must give a context now.
  if (ActiveVideoBackEnd() != VideoBackEndKind::Sdl) {
    std::string reason;
    if (!CreateEglContext(&reason)) {
      gUnavailable = reason;
      return nullptr;
    }
  }
  return new GlSystem();
}

std::string GlUnavailableReason() { return gUnavailable; }

}  // namespace platform::gfx
