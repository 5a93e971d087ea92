// Inside the null graphics back end: the device, which checks what a real device would refuse
// (scene, locks, live default-pool resources, shaders, draws out of range) and keeps no other
// state than the bound resources.
#pragma once

#include <vector>

#include "platform/gfx_null_resources.h"
#include "platform/gfx_null_system.h"

namespace platform::gfx::null_gfx {

// Answers graphics calls from memory and ties the null back end's lifetimes together. The device
// holds a counted reference on the system and each resource holds one on the device, so the system
// outlives both. Resources report their birth and death through Track, while buffers and textures
// also call Forget from their destructors, so that the plain pointers kept for the stream, the
// indices and the target can be cleared. Back-buffer surfaces keep no pixels or lock themselves
// and reach both here.
class NullDevice final : public IGfxDevice, public CountedObject {
 public:
  // The reference taken on the system is given back in the destructor, so system_ can be used for
  // the device's whole life.
  NullDevice(NullSystem* system, u32 adapter, const GfxPresentParameters& parameters)
      : system_(system), adapter_(adapter) {
    system_->AddRef();
    // Called from the constructor's body, once the members have their initial values; the
    // initialiser list leaves parameters_ to this call.
    ApplyParameters(parameters);
  }
  // No resource can still be alive here, since each holds a counted reference on the device until
  // its own destructor has finished its accounting.
  ~NullDevice() override { system_->Release(); }
  ORVANTA_GFX_COUNTED

  NullSystem& System() { return *system_; }
  // A resource passes 1 when it is constructed and -1 when it is destroyed, with the pool it was
  // created in, so the two steps cancel out.
  void Track(u32 pool, int step);
  std::vector<u8>& BackBufferBytes() { return backBuffer_; }
  const GfxPresentParameters& Parameters() const { return parameters_; }
  // Taken and dropped by NullBackBuffer's LockRect and UnlockRect. It lives on the device because
  // there may be several surface objects for the one back buffer, and they must share a single
  // lock.
  bool backBufferLocked = false;

  GfxResult TestCooperativeLevel() override;
  GfxResult Reset(GfxPresentParameters* parameters) override;
  GfxResult GetDeviceCaps(GfxCaps* caps) override;
  GfxResult BeginScene() override;
  GfxResult EndScene() override;
  GfxResult Clear(u32 count, const GfxRect* rects, u32 flags, u32 color, float z, u32 stencil) override;
  GfxResult Present(const GfxRect*, const GfxRect*, WindowHandle window, const void*) override;
  GfxResult GetBackBuffer(u32 index, u32 type, IGfxSurface** surface) override;
  GfxResult GetRenderTarget(IGfxSurface** surface) override;
  GfxResult GetDepthStencilSurface(IGfxSurface** surface) override;
  GfxResult SetRenderTarget(IGfxSurface* target, IGfxSurface* depth) override;
  GfxResult CopyRects(IGfxSurface* source, const GfxRect* rects, u32 count, IGfxSurface* dest,
                      const GfxPoint* points) override;

  GfxResult SetViewport(const GfxViewport* viewport) override;
  // The getters written inline here log the call and fail without touching the output, so a caller
  // must not read it afterwards and has to remember what it set.
  GfxResult GetViewport(GfxViewport*) override { return system_->Note("GetViewport", kGfxInvalidCall); }
  GfxResult SetTransform(u32 state, const GfxMatrix* matrix) override;
  GfxResult GetTransform(u32 state, GfxMatrix*) override { return system_->Note("GetTransform", kGfxInvalidCall, state); }
  GfxResult SetRenderState(u32 state, u32 value) override;
  GfxResult GetRenderState(u32 state, u32*) override { return system_->Note("GetRenderState", kGfxInvalidCall, state); }
  GfxResult SetTextureStageState(u32 stage, u32 type, u32 value) override;
  GfxResult GetTextureStageState(u32 stage, u32 type, u32*) override;
  GfxResult SetTexture(u32 stage, IGfxBaseTexture* texture) override;

  GfxResult CreateTexture(u32 width, u32 height, u32 levels, u32 usage, u32 format, u32 pool,
                          IGfxTexture** texture) override;
  GfxResult CreateCubeTexture(u32 edge, u32 levels, u32 usage, u32 format, u32 pool,
                              IGfxCubeTexture** texture) override;
  GfxResult CreateVertexBuffer(u32 length, u32 usage, u32 fvf, u32 pool, IGfxVertexBuffer** buffer) override;
  GfxResult CreateIndexBuffer(u32 length, u32 usage, u32 format, u32 pool, IGfxIndexBuffer** buffer) override;

  GfxResult SetVertexShader(u32 handle) override;
  GfxResult GetVertexShader(u32*) override { return system_->Note("GetVertexShader", kGfxInvalidCall); }
  GfxResult CreateVertexShader(const u32* declaration, const u32* function, u32* handle, u32 usage) override;
  GfxResult DeleteVertexShader(u32 handle) override;
  GfxResult SetVertexShaderConstant(u32 reg, const void* data, u32 count) override;
  GfxResult CreatePixelShader(const u32* function, u32* handle) override;
  GfxResult DeletePixelShader(u32 handle) override;
  GfxResult SetPixelShader(u32 handle) override;
  GfxResult SetPixelShaderConstant(u32 reg, const void* data, u32 count) override;
  GfxResult ValidateShaders(u32 vertexShader, u32 pixelShader) override;

  GfxResult SetStreamSource(u32 stream, IGfxVertexBuffer* buffer, u32 stride) override;
  GfxResult SetIndices(IGfxIndexBuffer* buffer, u32 baseVertexIndex) override;
  GfxResult DrawPrimitive(u32 primitive, u32 startVertex, u32 primitiveCount) override;
  GfxResult DrawIndexedPrimitive(u32 primitive, u32 minIndex, u32 vertexCount, u32 startIndex,
                                 u32 primitiveCount) override;
  GfxResult DrawPrimitiveUP(u32 primitive, u32 primitiveCount, const void* vertices, u32 stride) override;
  GfxResult DrawIndexedPrimitiveUP(u32 primitive, u32 minIndex, u32 vertexCount, u32 primitiveCount,
                                   const void* indices, u32 indexFormat, const void* vertices, u32 stride) override;

  GfxResult SetLight(u32 index, const GfxLight* light) override;
  GfxResult LightEnable(u32 index, bool enable) override;
  GfxResult SetMaterial(const GfxMaterial* material) override;
  void SetGammaRamp(u32 flags, const GfxGammaRamp* ramp) override;
  void GetGammaRamp(GfxGammaRamp* ramp) override;
  void SetCursorPosition(i32 x, i32 y, u32 flags) override;
  bool ShowCursor(bool show) override;

  // A released buffer unbinds itself, so the device never draws from a freed one; a released
  // target gives the back buffer back.
  void Forget(const void* resource);

 private:
  void ApplyParameters(const GfxPresentParameters& parameters);

  // Counted: the constructor adds the reference and the destructor releases it.
  NullSystem* system_;
  u32 adapter_;
  // NullBackBuffer::LockRect works out row pitch and rectangle bounds from these values, so they
  // must keep describing the bytes in backBuffer_.
  GfxPresentParameters parameters_;
  // A back-buffer lock hands out a pointer into this vector, so changing its size while
  // backBufferLocked is set would leave the caller with a dangling pointer.
  std::vector<u8> backBuffer_;
  bool inScene_ = false;
  u32 defaultPoolLive_ = 0;
  // Parsing, translation and the caps are all a null device checks of a shader.
  bool ShaderAccepted(const u32* function, bool vertex);
  static void KeepConstants(std::vector<float>* kept, u32 registers, u32 reg, const void* data, u32 count);
  bool KnownPixelShader(u32 handle) const;

  std::vector<u32> shaders_;
  std::vector<u32> pixelShaders_;
  bool software_ = false;
  // A plain pointer, because the buffer already holds a reference on the device: a counted one
  // back would make a cycle that keeps both alive.
  NullVertexBuffer* stream_ = nullptr;
  u32 stride_ = 0;
  NullIndexBuffer* indices_ = nullptr;
  u32 baseVertex_ = 0;
  // Not held: a texture that goes away while it is the target forgets itself here.
  NullTexture* target_ = nullptr;
  bool depthOn_ = true;
};

// Defined here and not beside the class because it needs the full NullDevice, and being a template
// it must stay in a header.
template <typename Interface>
NullBuffer<Interface>::~NullBuffer() {
  // Runs before the NullResource destructor releases the device, so device_ is still valid. The
  // address passed is the NullBuffer's own, the same type that stream_ and indices_ hold; a
  // NullResource pointer to the same object could give another address.
  device_->Forget(this);
}

}  // namespace platform::gfx::null_gfx
