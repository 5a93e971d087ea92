// Inside the GL back end: the device and its resources. The device owns the context, the
// back-buffer framebuffer, the program cache, the merged UP batch and the texel staging; buffers
// keep their bytes for locks, textures once a lock needs them, and resources unbind themselves
// from the device when released.
#pragma once

#include <GL/glcorearb.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx_gl_context.h"
#include "platform/gfx_gl_programs.h"
#include "platform/gfx_gl_shaders.h"
#include "platform/gfx_gl_staging.h"
#include "platform/gfx_gl_state.h"
#include "platform/gfx_shader_check.h"
#include "platform/gfx_standard.h"

namespace platform::gfx {

struct GlPixelFormat {
  GLenum internal = 0, format = 0, type = 0;
  bool opaque = false;  // the X formats: alpha reads as one
};

// False for the formats the back end refuses (R8G8B8, R3G3B2, A8R3G3B2 and the rest).
bool PixelFormatOf(u32 format, GlPixelFormat* out);

class GlDevice;
class GlSystem;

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
  // Before a draw samples it: levels no unlock has filled get their zeros.
  void StoreUnfilledLevels();
  u32 GetLevelCount() override { return static_cast<u32>(levels_.size()); }
  GfxResult GetLevelDesc(u32 level, GfxSurfaceDesc* desc) override {
    if (level >= levels_.size() || desc == nullptr) return kGfxInvalidCall;
    *desc = {format_, kResourceSurface, usage_, pool_, LevelBytes(level), MipLevelSide(width_, level),
             MipLevelSide(height_, level)};
    return kGfxOk;
  }
  GfxResult LockRect(u32 level, GfxLockedRect* locked, const GfxRect* rect, u32 flags) override;
  GfxResult UnlockRect(u32 level) override;
  GfxResult GetSurfaceLevel(u32 level, IGfxSurface** surface) override;

  bool IsRenderTarget() const { return (usage_ & kUsageRenderTarget) != 0; }
  const GlPixelFormat& Pixel() const { return pixel_; }
  GfxSurfaceDesc LevelDesc(u32 level) const {
    return {format_, kResourceSurface, usage_, pool_, LevelBytes(level), MipLevelSide(width_, level),
            MipLevelSide(height_, level)};
  }
  // A framebuffer drawing into that level, made on first use; a render target's has the
  // device's depth buffer (when it has one).
  GLuint Framebuffer(u32 level, GLuint depthBuffer);
  // The GL level changed without a lock (a copy into it): what a lock kept is stale.
  void WrittenOnDevice(u32 level);

 private:
  // A level keeps its texels only once a lock has had to read them back; until then a lock
  // fills a staging buffer, which goes back to the device's pool on unlock.
  struct Level {
    std::vector<u8> bytes;
    std::vector<u8> staging;
    bool locked = false;
    bool readOnly = false;
    bool written = false;  // unlocked for writing at least once: no longer all zeros
    bool stored = false;   // the GL level holds its texels (until then its storage is undefined)
  };
  u32 LevelBytes(u32 level) const { return SurfacePitch(format_, MipLevelSide(width_, level)) * MipLevelSide(height_, level); }
  u8* LockedTexels(u32 level, u32 flags);
  u32 width_, height_, usage_, format_;
  GlPixelFormat pixel_;
  GLuint name_ = 0;
  std::vector<Level> levels_;
  std::vector<GLuint> framebuffers_;  // per level, 0 until used
  bool allStored_ = false;
};

// One level of a texture; it holds the texture.
class GlTextureSurface final : public TextureLevelSurface<GlTexture> {
 public:
  using TextureLevelSurface::TextureLevelSurface;
};

// Six faces of levels; each face level keeps its bytes and uploads them on unlock.
class GlCubeTexture final : public IGfxCubeTexture, public GlResource {
 public:
  GlCubeTexture(GlDevice* device, u32 edge, u32 levels, u32 usage, u32 format, u32 pool, const GlPixelFormat& pixel);
  ~GlCubeTexture() override;
  ORVANTA_GFX_COUNTED

  GLuint Name() const { return name_; }
  u32 GetLevelCount() override { return levels_; }
  GfxResult GetLevelDesc(u32 level, GfxSurfaceDesc* desc) override {
    if (level >= levels_ || desc == nullptr) return kGfxInvalidCall;
    const u32 side = MipLevelSide(edge_, level);
    *desc = {format_, kResourceSurface, usage_, pool_, SurfacePitch(format_, side) * side, side, side};
    return kGfxOk;
  }
  GfxResult LockRect(u32 face, u32 level, GfxLockedRect* locked, const GfxRect* rect, u32 flags) override;
  GfxResult UnlockRect(u32 face, u32 level) override;

 private:
  struct FaceLevel {
    std::vector<u8> bytes;
    bool locked = false;
    bool readOnly = false;
  };
  FaceLevel& At(u32 face, u32 level) { return faces_[face * levels_ + level]; }
  u32 edge_, levels_, usage_, format_;
  GlPixelFormat pixel_;
  GLuint name_ = 0;
  std::vector<FaceLevel> faces_;
};

template <typename Interface, GLenum kTarget>
class GlBuffer final : public Interface, public GlResource {
 public:
  GlBuffer(GlDevice* device, const GfxBufferDesc& desc);
  ~GlBuffer() override;
  ORVANTA_GFX_COUNTED

  GLuint Name() const { return name_; }
  u32 Size() const { return desc_.size; }
  // An index buffer's bytes (a vertex buffer keeps none).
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
  // Index buffers keep their bytes, which the draws check the indices against, and upload
  // them on unlock; a vertex buffer's lock maps the GL buffer, so that its bytes are copied
  // once, straight into the driver's storage.
  static constexpr bool kKeepsBytes = kTarget == GL_ELEMENT_ARRAY_BUFFER;

  // A buffer made static but written again is refilled by its owner over and over: GL is told
  // once (drivers place such buffers apart, and Mesa formats a warning on every update of a
  // static one).
  bool TurnsDynamic(u32 flags) const;
  void RespecifyDynamic(bool keepBytes);

  GfxBufferDesc desc_;
  std::vector<u8> bytes_;
  GLuint name_ = 0;
  bool dynamic_ = false;  // the GL usage is GL_DYNAMIC_DRAW
  bool written_ = false;  // a lock has written it since it was made
  bool locked_ = false;
  bool mapped_ = false;
  u8 emptyLock_ = 0;  // what a lock of no bytes hands out
  u32 lockOffset_ = 0, lockSize_ = 0, lockFlags_ = 0;
};
using GlVertexBuffer = GlBuffer<IGfxVertexBuffer, GL_ARRAY_BUFFER>;
using GlIndexBuffer = GlBuffer<IGfxIndexBuffer, GL_ELEMENT_ARRAY_BUFFER>;

class GlBackBuffer final : public BackBufferSurface<GlDevice> {
 public:
  using BackBufferSurface::BackBufferSurface;
  GfxResult LockRect(GfxLockedRect* locked, const GfxRect* rect, u32 flags) override;
  GfxResult UnlockRect() override;

 private:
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
  GlDevice(GlSystem* system, std::unique_ptr<GlContext> context, WindowHandle window);
  ~GlDevice() override;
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
    for (auto& cube : cubes_) {
      if (cube == resource) cube = nullptr;
    }
    if (resource == attributesBuffer_) attributesBuffer_ = nullptr;
    if (resource == target_) target_ = nullptr;
  }
  void FlushPending();
  std::vector<u8>& BackBufferBytes() { return backBytes_; }
  GlStagingPool& Staging() { return staging_; }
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
  GfxResult GetRenderTarget(IGfxSurface** surface) override {
    if (!OnOwnerThread() || surface == nullptr) return kGfxInvalidCall;
    if (target_ != nullptr)
      *surface = new GlTextureSurface(target_, 0);
    else
      *surface = new GlBackBuffer(this);
    return kGfxOk;
  }
  GfxResult GetDepthStencilSurface(IGfxSurface** surface) override;
  GfxResult SetRenderTarget(IGfxSurface* target, IGfxSurface* depth) override;
  GfxResult CopyRects(IGfxSurface* source, const GfxRect* rects, u32 count, IGfxSurface* dest,
                      const GfxPoint* points) override;
  GLuint DepthBuffer() const { return depthBuffer_; }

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
    // Every transform feeds a uniform: the blend matrices and the texture matrices as much as
    // world, view and projection.
    ++uniformSerial_;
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
    ++uniformSerial_;
    return kGfxOk;
  }
  GfxResult GetTextureStageState(u32 stage, u32 type, u32* value) override {
    if (!OnOwnerThread() || stage >= kMaxTextureStages || type >= kTssStateCount || value == nullptr) {
      return kGfxInvalidCall;
    }
    *value = stageStates_[stage][type];
    return kGfxOk;
  }
  GfxResult SetTexture(u32 stage, IGfxBaseTexture* texture) override {
    if (!OnOwnerThread() || stage >= kMaxTextureStages) return kGfxInvalidCall;
    // Most binds repeat the stage's texture: answered before the casts.
    const IGfxBaseTexture* bound = textures_[stage] != nullptr ? static_cast<const IGfxBaseTexture*>(textures_[stage])
                                                               : static_cast<const IGfxBaseTexture*>(cubes_[stage]);
    if (texture == bound) return kGfxOk;
    GlTexture* flat = dynamic_cast<GlTexture*>(texture);
    GlCubeTexture* cube = dynamic_cast<GlCubeTexture*>(texture);
    if (texture != nullptr && flat == nullptr && cube == nullptr) return kGfxInvalidCall;
    if (textures_[stage] == flat && cubes_[stage] == cube) return kGfxOk;
    FlushPending();
    textures_[stage] = flat;
    cubes_[stage] = cube;
    return kGfxOk;
  }

  GfxResult CreateTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool,
                          IGfxTexture** texture) override {
    GlPixelFormat pixel;
    const bool target = (usage & kUsageRenderTarget) != 0;
    if (!OnOwnerThread() || texture == nullptr || width == 0 || height == 0 || width > 4096 || height > 4096 ||
        pool > kPoolScratch || (usage & kUsageDepthStencil) != 0 || !PixelFormatOf(format, &pixel) ||
        (target && (pool != kPoolDefault || levels > 1 || StandardFormatAnswer(usage, kResourceTexture, format) != kGfxOk)) ||
        !MakeCurrent()) {
      return kGfxInvalidCall;
    }
    const u32 chain = FullMipChain(width, height);
    if (levels == 0 || levels > chain) levels = target ? 1 : chain;
    *texture = new GlTexture(this, width, height, levels, usage, format, pool, pixel);
    return kGfxOk;
  }
  GfxResult CreateCubeTexture(u32 edge, u32 levels, u32 usage, u32 format, u32 pool,
                              IGfxCubeTexture** texture) override {
    GlPixelFormat pixel;
    if (!OnOwnerThread() || texture == nullptr || edge == 0 || edge > 2048 || pool > kPoolScratch ||
        (usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0 || !PixelFormatOf(format, &pixel) || !MakeCurrent()) {
      return kGfxInvalidCall;
    }
    const u32 chain = FullMipChain(edge, edge);
    if (levels == 0 || levels > chain) levels = chain;
    FlushPending();
    *texture = new GlCubeTexture(this, edge, levels, usage, format, pool, pixel);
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
  GfxResult CreateVertexShader(const u32* declaration, const u32* function, u32* handle, u32) override;
  GfxResult DeleteVertexShader(u32 handle) override;
  GfxResult SetVertexShaderConstant(u32 reg, const void* data, u32 count) override {
    if (!OnOwnerThread() || data == nullptr || reg + count > kShaderConstants) return kGfxInvalidCall;
    FlushPending();
    std::memcpy(&constants_[reg * 4], data, count * 4 * sizeof(float));
    ++constantSerial_;
    return kGfxOk;
  }
  GfxResult CreatePixelShader(const u32* function, u32* handle) override;
  GfxResult DeletePixelShader(u32 handle) override;
  GfxResult SetPixelShader(u32 handle) override {
    if (!OnOwnerThread() || (handle != 0 && pixelShaders_.find(handle) == pixelShaders_.end())) return kGfxInvalidCall;
    if (handle == pixelShader_) return kGfxOk;
    FlushPending();
    pixelShader_ = handle;
    return kGfxOk;
  }
  GfxResult SetPixelShaderConstant(u32 reg, const void* data, u32 count) override {
    if (!OnOwnerThread() || data == nullptr || reg + count > kGlslPixelConstants) return kGfxInvalidCall;
    FlushPending();
    std::memcpy(&pixelConstants_[reg * 4], data, count * 4 * sizeof(float));
    ++pixelConstantSerial_;
    return kGfxOk;
  }
  GfxResult ValidateShaders(u32 vertexShader, u32 pixelShader) override;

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

  // Lights and the material light the fixed-function vertex processing.
  GfxResult SetLight(u32 index, const GfxLight* light) override {
    if (!OnOwnerThread() || light == nullptr) return kGfxInvalidCall;
    FlushPending();
    lights_[index] = *light;
    ++uniformSerial_;
    return kGfxOk;
  }
  GfxResult LightEnable(u32 index, bool enable) override {
    if (!OnOwnerThread()) return kGfxInvalidCall;
    FlushPending();
    // A light enabled before it was set is the white one shining along +z.
    if (enable && lights_.find(index) == lights_.end()) {
      GfxLight light;
      light.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
      light.direction = {0.0f, 0.0f, 1.0f};
      lights_[index] = light;
    }
    lightEnabled_[index] = enable;
    ++uniformSerial_;
    return kGfxOk;
  }
  GfxResult SetMaterial(const GfxMaterial* material) override {
    if (!OnOwnerThread() || material == nullptr) return kGfxInvalidCall;
    FlushPending();
    material_ = *material;
    ++uniformSerial_;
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

  // What draws and clears go to now.
  GLuint TargetFramebuffer() { return target_ != nullptr ? target_->Framebuffer(0, depthBuffer_) : framebuffer_; }
  bool TargetOpaque() const { return target_ != nullptr ? target_->Pixel().opaque : backPixel_.opaque; }
  bool TargetDepth() const { return depthBuffer_ != 0 && depthOn_; }
  bool CreateTargets(std::string* reason);
  void DestroyTargets();
  void ResetStates();
  // A vertex shader handle draws only when it was made with a function.
  bool DrawReady() const {
    if (!inScene_) return false;
    if ((vertexShader_ & 1) == 0) return true;
    auto found = shaders_.find(vertexShader_);
    return found != shaders_.end() && found->second.shader != 0;
  }
  bool ApplyDrawState();
  GlProgramKey StageKey();
  // The vertex processing the states ask of the bound vertex format.
  GlVertexKey VertexKey() const;
  // The enabled lights in index order, as many as a program lights.
  std::vector<u32> LitLights() const;
  void SetVertexProcessingUniforms(const GlVertexUniforms& at, const GlVertexKey& key);
  bool ApplyShaderProgram(const GlProgramKey& key);
  void SetFixedVertexUniforms(GLint matrix, GLint viewport, GLint depthRange, GLint rhw);
  void SetFragmentUniforms(GLint textureFactor, GLint fogColor, GLint alphaRef);
  GlShaderProgram* ShaderProgram(u32 vertexShader, u32 pixelShader, const GlProgramKey& key);
  GlShaderProgram* FindShaderProgram(u32 vertexShader, u32 pixelShader, const GlProgramKey& key);
  bool ForgetPrograms(u32 handle);
  u32 DeclarationLayout(const std::vector<GfxVertexElement>& elements);
  // What the bound attributes are kept for: the vertex format, or the declaration's layout.
  u32 AttributeKey(u32 fvf) const;
  void BindDeclaration(const void* owner, size_t offset, u32 handle, u32 stride);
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
  GLuint samplers_[kGlTextureUnits] = {};
  GlState gl_;
  std::unique_ptr<GlProgramCache> programs_;
  size_t programCount_ = 0;
  const GlProgram* program_ = nullptr;
  u64 uniformSerial_ = 1, programSerial_ = 0;
  std::vector<u8> backBytes_;
  GlStagingPool staging_;
  bool inScene_ = false;
  bool lost_ = false;
  bool gamma_ = false;
  u32 defaultPoolLive_ = 0;
  u32 renderStates_[kRsStateCount] = {};
  u32 stageStates_[kMaxTextureStages][kTssStateCount] = {};
  std::map<u32, GfxMatrix> transforms_;
  GfxViewport viewport_;
  GlTexture* textures_[kMaxTextureStages] = {};
  GlCubeTexture* cubes_[kMaxTextureStages] = {};  // a stage holds a 2-D texture or a cube
  // Not held: a texture that goes away while it is the target forgets itself here.
  GlTexture* target_ = nullptr;
  bool depthOn_ = true;
  u32 vertexShader_ = 0, pixelShader_ = 0, shaderSerial_ = 0;
  // A vertex shader made from a declaration alone draws nothing: it has no shader object.
  struct GlVertexShader {
    GLuint shader = 0;
    std::vector<GfxVertexElement> elements;
    u32 layout = 0;  // shared by every shader declaring the same elements
  };
  std::map<u32, GlVertexShader> shaders_;
  // A pixel shader is compiled once per set of stages that hold cubes when it draws.
  struct GlPixelShader {
    std::vector<u32> tokens;
    std::map<u32, GLuint> compiled;  // by cube stage mask
  };
  GLuint PixelShaderFor(u32 handle, u32 cubeStages);
  u32 CubeStages() const;
  std::map<u32, GlPixelShader> pixelShaders_;
  std::unique_ptr<GlShaderPrograms> shaderPrograms_;
  float constants_[kShaderConstants * 4] = {};
  float pixelConstants_[kGlslPixelConstants * 4] = {};
  u64 constantSerial_ = 1, pixelConstantSerial_ = 1;
  bool declarationAttributes_ = false;  // locations past the vertex format's may be enabled
  GlVertexBuffer* stream_ = nullptr;
  u32 stride_ = 0;
  GlIndexBuffer* indices_ = nullptr;
  u32 baseVertex_ = 0;
  const void* attributesBuffer_ = nullptr;
  GLuint attributesName_ = 0;
  size_t attributesOffset_ = 0;
  u32 attributesFvf_ = 0, attributesStride_ = 0;  // a vertex format, or a declaration's layout key
  u32 layoutSerial_ = 0;
  struct ProgramChoice {
    u32 vertexShader = 0, pixelShader = 0, cubeStages = 0;
    GlProgramKey key;
    GlShaderProgram* program = nullptr;
  };
  ProgramChoice lastProgram_;  // the program the last draw found; emptied when programs go
  PendingBatch pending_;
  std::map<u32, GfxLight> lights_;
  std::map<u32, bool> lightEnabled_;
  GfxMaterial material_;
  GfxGammaRamp gammaRamp_;
  i32 cursorX_ = 0, cursorY_ = 0;
  bool cursorShown_ = false;
};


}  // namespace platform::gfx
